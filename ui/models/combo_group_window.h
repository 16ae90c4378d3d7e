#pragma once

// ComboGroupWindow: a TableWindow whose table is given as data (a ComboWindowSpec): at most two
// microphone strips (mic-pre channels 0 and 1), groups of combo boxes bound by row to the rows
// of a settings list, grids, radio groups bound by setting id and check boxes bound by row. The
// small windows of the intercom stations and beltpacks are nothing more; a window with rules
// derives from it and adds them to `table`.

#include <memory>
#include <span>
#include <vector>

#include "ui/controls/dialog_check_box.h"
#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/dialog_radio_group.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/models/table_window.h"

// Combo boxes bound to rows 0 to n-1 of a list, each with its label (IDC_STATIC: the label
// stays the template's), framed by a group box (IDC_STATIC: none) that hides and greys with the
// first control.
struct ComboGroupSpec {
    SettingsListType type;
    std::span<const int> ids;
    std::span<const int> labels;
    int groupBox = IDC_STATIC;
};

// A grid of combo boxes over the per-channel lists of a type: row i shows the list of channel
// i, its column j that list's row j. Ids and labels row by row; a cell with id IDC_STATIC has
// no window but is still bound and refreshed.
struct ComboGridSpec {
    SettingsListType type;
    int rows;
    int columns;
    std::span<const int> ids;
    std::span<const int> labels;
};

// A radio group bound to a setting id, framed by a group box.
struct RadioByIdSpec {
    SettingsListType type;
    int settingId;
    std::span<const int> ids;
    int groupBox = IDC_STATIC;
};

// A check box bound to a row of a list; its caption stays the template's.
struct CheckByRowSpec {
    SettingsListType type;
    int row;
    int id;
};

struct ComboWindowSpec {
    int stripFlags = 0;  // the strip's layout flags; 0: the window has no strip
    MicPreStripIds stripIds;
    int secondStripFlags = 0;  // the strip of mic-pre channel 1; 0: none
    MicPreStripIds secondStripIds;
    std::vector<ComboGroupSpec> groups;
    std::vector<ComboGridSpec> grids;
    std::vector<RadioByIdSpec> radios;
    std::vector<CheckByRowSpec> checks;
};

class ComboGroupWindow : public TableWindow {
public:
    // `templateId` is registered before the call (the register function's result).
    ComboGroupWindow(int templateId, ComboWindowSpec spec, QWidget* parent);

    std::span<DialogComboBox> group(std::size_t index);
    std::span<DialogComboBox> grid(std::size_t index);
    DialogRadioGroup& radioGroup(std::size_t index) { return *radios_.at(index); }
    DialogCheckBox& checkBox(std::size_t index) { return *checks_.at(index); }

    DialogMicPreStrip strip;        // mic-pre channel 0
    DialogMicPreStrip secondStrip;  // mic-pre channel 1

protected:
    const ComboWindowSpec spec_;

private:
    std::vector<std::unique_ptr<DialogComboBox[]>> groups_;
    std::vector<std::unique_ptr<DialogComboBox[]>> grids_;
    std::vector<std::unique_ptr<DialogRadioGroup>> radios_;
    std::vector<std::unique_ptr<DialogCheckBox>> checks_;
};
