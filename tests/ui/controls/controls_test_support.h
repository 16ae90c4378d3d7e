#pragma once

// The fixture of the bound-control tests: a device with a system list holding one setting per
// control kind and two mic-pre channels with the per-source settings, a window (HBBaseDlg)
// built from a test template that holds one control of each kind, and the program's DanteAPI
// whose request queue the tests read.

#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "comm/dante_api.h"
#include "settings/hb_msg_id.h"
#include "settings/mic_pre_settings.h"
#include "tests/ui/framework/gui_test_support.h"
#include "tests/ui/framework/screenshot.h"
#include "ui/controls/dialog_check_box.h"
#include "ui/controls/dialog_color_button.h"
#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/dialog_picture.h"
#include "ui/controls/dialog_radio_group.h"
#include "ui/controls/dialog_slider.h"
#include "ui/controls/dialog_text_boxes.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/controls/momentary_button.h"
#include "ui/controls/vu_meter.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/data_exchange.h"

namespace controlstest {

// System-list settings, one per kind.
inline constexpr int kCheckSetting = 1;
inline constexpr int kComboSetting = 2;
inline constexpr int kDecimalSetting = 3;
inline constexpr int kStatusSetting = 4;
inline constexpr int kRadioSetting = 5;
inline constexpr int kColorSetting = 6;
inline constexpr int kMomentarySetting = 7;
inline constexpr int kPictureSetting = 8;
inline constexpr int kMeterSwitchSetting = 18;

// Control ids of the test window's template.
inline constexpr int kTemplateId = 9500;
inline constexpr int kCheckId = 9501;
inline constexpr int kComboId = 9502;
inline constexpr int kDecimalId = 9503;
inline constexpr int kStatusId = 9504;
inline constexpr int kRadioIds[] = {9505, 9506, 9507};
inline constexpr int kColorId = 9508;
inline constexpr int kMomentaryId = 9509;
inline constexpr int kPictureId = 9510;
inline constexpr int kPictureSecondId = 9511;
inline constexpr int kCheckLabelId = 9512;
inline constexpr int kComboLabelId = 9513;
// The strip of mic-pre channel 0.
inline constexpr int kStripSource = 9520;
inline constexpr int kStripPower = 9521;
inline constexpr int kStripFilter = 9522;
inline constexpr int kStripGain = 9523;  // slider
inline constexpr int kStripGainText = 9524;
inline constexpr int kStripGainUp = 9525;
inline constexpr int kStripGainDown = 9526;
inline constexpr int kStripSliderMax = 9527;
inline constexpr int kStripSliderMin = 9528;
inline constexpr int kStripMeter = 9529;
inline constexpr int kStripLamp = 9530;
inline constexpr int kStripPerSourcePower = 9531;  // 9531 to 9538: sources 0 to 7
inline constexpr int kStripSliderCentre = 9539;
inline constexpr int kStripGroup = 9540;
inline constexpr int kKindsGroup = 9541;

void registerTestTemplates();

// The device: system list (type 5) and two mic-pre channels; verified, not virtual.
class ControlsDevice : public HarbrookDevice {
public:
    explicit ControlsDevice(bool isVirtual = false);
    int getMicPreChannelCount() const override { return 2; }

    HBSettingsList& system() { return *systemList; }
    HBMicPreChanSettings& micPre(int channel) {
        return static_cast<HBMicPreChanSettings&>(
            *micPreLists.at(static_cast<std::size_t>(channel)));
    }
};

// The window: one control of each kind, and the strip of channel 0; every user change of a
// control goes to its commitUserChange, the strip's slider and buttons to the strip.
class ControlsWindow : public HBBaseDlg {
public:
    explicit ControlsWindow(HarbrookDevice* device);
    void doDataExchange(DataExchange& exchange) override;
    bool OnInitDialog() override;

    DialogCheckBox check;
    DialogComboBox combo;
    DialogDecimalBox decimal;
    DialogStatusBox status;
    DialogRadioGroup radio;
    DialogColorButton color;
    DialogMomentaryButton momentary;
    DialogPicture picture;
    DialogMicPreStrip strip;
    int stripFlags = kStripDefaultLayout;
};

// The program's DanteAPI (no transport: requests stay in its queue) and a device and window.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The requests queued so far, in order (without the queue's merging).
    std::vector<DeviceRequest> takeRequests();
    // Makes and shows the window (initialised: every control attached).
    ControlsWindow& openWindow(int stripFlags = kStripDefaultLayout);

    DanteAPI api;
    std::unique_ptr<ControlsDevice> device;
    ControlsWindow* window = nullptr;
};

// Clicks a check box or radio button on its box (an empty caption leaves only the box).
void clickButton(QWidget* button);

// Writes a widget's picture to the build folder's screenshot directory.

}  // namespace controlstest
