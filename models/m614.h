#pragma once

// M614: model "614", the "Interpreter's Console": one headset microphone input, a headphone
// output with its routes, two interpret buttons, four system settings and two input channels.

#include "settings/harbrook_device.h"

class M614 : public HarbrookDevice {
public:
    explicit M614(DeviceIdentity identity);

    int getInputChannelCount() const override;   // 2
    int getMicPreChannelCount() const override;  // 1
    // 0x1158 (OptionAudioFiles, OptionCapabilitiesMenu, OptionDeviceInfoCommand,
    // OptionTwoDigitMinor, OptionAskCapabilities) whatever the options field holds.
    std::uint32_t getOptions() const override;
    std::wstring getProductPage() const override;  // products page + "m614/"
    int getPhantomPowerValue() const override;     // 5
};
