#pragma once

// QRT: model "QRT-01" (two catalogue rows, one per Dante model id), a headset "Audio Interface"
// shown under its product name: one headset microphone input, a headphone output with sidetone
// and gain, one talk-back button, the indicator light intensity and an automatic-subscription
// switch (QRTSettings).

#include "settings/harbrook_device.h"

class QRT : public HarbrookDevice {
public:
    explicit QRT(DeviceIdentity identity);

    int getMicPreChannelCount() const override;  // 1
    // 0x2 (OptionProductName) whatever the options field holds.
    std::uint32_t getOptions() const override;
    std::wstring getProductPage() const override;  // products page + "qrt/"
};
