#pragma once

// DeviceDlg8425: the sheet window of the measurement microphone interface 8425, with the pages
// "Mic Inputs" (template 256: per microphone its type, gain and manual sensitivity and four
// status read-outs, on the microphone's TEDS-mic list) and "TEDS Mic 1" / "TEDS Mic 2"
// (templates 257, 258: the twelve values the device read from the microphone's transducer data
// sheet, on its TEDS-information list), made with the window. A TEDS page's values are greyed
// while its microphone's TEDS-mic setting 0 is not 1 (no data sheet read).

#include <array>

#include "res/dialogs/device_8425_dialogs.h"
#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/dialog_text_boxes.h"
#include "ui/devicebase/device_base_sheet_dlg.h"
#include "ui/models/table_page.h"

class DevicePage8425Mic : public TablePage {
public:
    static constexpr int kSensitivityRow = 2;  // TEDS-mic rows
    static constexpr int kFirstStatusRow = 3;

    DevicePage8425Mic();

    // Microphone m's "Type" and "Gain" at 2 m and 2 m + 1.
    std::array<DialogComboBox, 2 * k8425Microphones> combos;
    std::array<std::array<DialogStatusBox, 4>, k8425Microphones> status;
    std::array<DialogDecimalBox, k8425Microphones> sensitivity;
};

// The TEDS page of microphone `microphone` (0 or 1).
class DevicePage8425Teds : public TablePage {
public:
    static constexpr int kTedsReadSetting = 0;  // TEDS-mic setting: 1 while a data sheet is read

    explicit DevicePage8425Teds(int microphone);

    bool OnSetActive() override;
    // Every box's enable rule again.
    void afterSettingChanged() override;

    int microphone() const { return microphone_; }

    std::array<DialogStatusBox, k8425TedsRows> values;

protected:
    // The greying of each box the list has while no data sheet is read.
    void bindMore() override;

private:
    int microphone_;
};

class DevicePage8425Teds1 : public DevicePage8425Teds {
public:
    DevicePage8425Teds1() : DevicePage8425Teds(0) {}
};

class DevicePage8425Teds2 : public DevicePage8425Teds {
public:
    DevicePage8425Teds2() : DevicePage8425Teds(1) {}
};

class DeviceDlg8425 : public DeviceBaseSheetDlg {
public:
    explicit DeviceDlg8425(QWidget* parent = nullptr);

    bool OnInitDialog() override;

    DevicePage8425Mic* mic;
    DevicePage8425Teds1* teds1;
    DevicePage8425Teds2* teds2;
};
