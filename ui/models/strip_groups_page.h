#pragma once

// StripGroupsPage: a "General" page with the microphone strip of mic-pre channel 0 (power as
// a check box; gain as radio buttons, or as a slider with its text and step buttons) and three
// groups of combo boxes, each bound by position to a single settings list (headphone, button,
// system). Every user choice is committed; a refresh of a list refreshes its group up to the
// list's count, a refresh of mic-pre channel 0 the strip. The General pages of the 614, the 616
// and the 8448 are such pages.

#include <array>
#include <span>
#include <vector>

#include "ui/controls/dialog_combo_box.h"
#include "ui/controls/mic_pre_strip.h"
#include "ui/models/table_page.h"

class StripGroupsPage : public TablePage {
public:
    static constexpr int kRadioStripLayout = kStripGainRadio | kStripPowerCheck;
    static constexpr int kSliderStripLayout = kStripGainSlider | kStripPowerCheck;
    struct Group {
        SettingsListType type;
        std::span<const int> combos;
        std::span<const int> labels;
        int groupBox;  // hides and greys with the group's first control; IDC_STATIC: none
    };

    // The strip's controls by `stripIds`, in the kinds of `stripLayout`.
    StripGroupsPage(int templateId, int stripLayout, const MicPreStripIds& stripIds,
                    std::array<Group, 3> groups);

    DialogMicPreStrip strip;
    std::array<std::vector<DialogComboBox>, 3> groups;
};
