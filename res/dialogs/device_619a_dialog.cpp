// Template 223: the window of the console 619A.

#include "res/dialogs/device_619a_dialog.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k619AMicGroup, L"Headset Mic Input", 7, 7, 110, 112, S::None},
    {K::CheckBox, k619APower, L"Electret Power", 16, 22, 90, 10, S::Group},
    {K::Label, k619AGainLabel, L"Gain", 16, 40, 40, 8, S::None},
    {K::RadioButton, k619AGainRadios[0], L"60 dB", 26, 54, 60, 10, S::Group},
    {K::RadioButton, k619AGainRadios[1], L"54 dB", 26, 66, 60, 10, S::None},
    {K::RadioButton, k619AGainRadios[2], L"48 dB", 26, 78, 60, 10, S::None},
    {K::RadioButton, k619AGainRadios[3], L"42 dB", 26, 90, 60, 10, S::None},
    {K::RadioButton, k619AGainRadios[4], L"36 dB", 26, 102, 60, 10, S::None},

    {K::GroupBox, k619ALineGroup, L"Stereo Line Input", 7, 125, 110, 34, S::None},
    {K::Label, k619ALineGainLabel, L"Gain", 16, 142, 26, 8, S::VCenter},
    {K::ComboBox, k619ALineGain, L"", 44, 140, 66, 12, S::Group},

    {K::GroupBox, k619AHeadphoneGroup, L"Headset/Phones Outputs", 124, 7, 251, 47, S::None},
    {K::Label, k619AHeadphoneLabels[0], L"Sidetone Mode", 131, 22, 100, 8, S::VCenter},
    {K::ComboBox, k619AHeadphone[0], L"", 234, 20, 134, 12, S::Group},
    {K::Label, k619AHeadphoneLabels[1], L"Noise Level", 131, 38, 100, 8, S::VCenter},
    {K::ComboBox, k619AHeadphone[1], L"", 234, 36, 134, 12, S::Group},

    {K::GroupBox, k619AButtonGroup, L"Button Operation", 124, 60, 251, 47, S::None},
    {K::Label, k619AButtonLabels[0], L"Main", 131, 75, 100, 8, S::VCenter},
    {K::ComboBox, k619AButtons[0], L"", 234, 73, 134, 12, S::Group},
    {K::Label, k619AButtonLabels[1], L"Talkback", 131, 91, 100, 8, S::VCenter},
    {K::ComboBox, k619AButtons[1], L"", 234, 89, 134, 12, S::Group},

    {K::GroupBox, k619ASystemGroup, L"System", 124, 113, 251, 79, S::None},
    {K::Label, k619ASystemLabels[0], L"Operating Mode", 131, 128, 100, 8, S::VCenter},
    {K::ComboBox, k619ASystem[0], L"", 234, 126, 134, 12, S::Group},
    {K::Label, k619ASystemLabels[1], L"Button Backlight Intensity", 131, 144, 100, 8, S::VCenter},
    {K::ComboBox, k619ASystem[1], L"", 234, 142, 134, 12, S::Group},
    {K::Label, k619ASystemLabels[2], L"Underglow Intensity", 131, 160, 100, 8, S::VCenter},
    {K::ComboBox, k619ASystem[2], L"", 234, 158, 134, 12, S::Group},
    {K::Label, k619ASystemLabels[3], L"Underglow Color", 131, 176, 100, 8, S::VCenter},
    {K::ComboBox, k619ASystem[3], L"", 234, 174, 134, 12, S::Group},

    {K::Label, k619ARoutingLabels[0], L"Game Audio Source", 382, 22, 100, 8, S::VCenter},
    {K::ComboBox, k619ARouting[0], L"", 485, 20, 130, 12, S::Group},
    {K::Label, k619ARoutingLabels[1], L"Comms Source", 382, 38, 100, 8, S::VCenter},
    {K::ComboBox, k619ARouting[1], L"", 485, 36, 130, 12, S::Group},
    {K::Label, k619ARoutingLabels[2], L"Sidetone Source", 382, 54, 100, 8, S::VCenter},
    {K::ComboBox, k619ARouting[2], L"", 485, 52, 130, 12, S::Group},
    {K::Label, k619ARoutingLabels[3], L"Noise Source", 382, 70, 100, 8, S::VCenter},
    {K::ComboBox, k619ARouting[3], L"", 485, 68, 130, 12, S::Group},
    {K::Label, k619ARoutingLabels[4], L"Game Audio Destination", 382, 86, 100, 8, S::VCenter},
    {K::ComboBox, k619ARouting[4], L"", 485, 84, 130, 12, S::Group},
    {K::Label, k619ARoutingLabels[5], L"Comms Destination", 382, 102, 100, 8, S::VCenter},
    {K::ComboBox, k619ARouting[5], L"", 485, 100, 130, 12, S::Group},
    {K::Label, k619ARoutingLabels[6], L"Sidetone Destination", 382, 118, 100, 8, S::VCenter},
    {K::ComboBox, k619ARouting[6], L"", 485, 116, 130, 12, S::Group},
    {K::Label, k619ARoutingLabels[7], L"Noise Destination", 382, 134, 100, 8, S::VCenter},
    {K::ComboBox, k619ARouting[7], L"", 485, 132, 130, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice619ATemplate, L"Dialog", 622, 199, kControls};

}  // namespace

// Registers the window and returns its id, as registerDevice619Dialog() does for the 619. The two
// templates share many control ids, but not always for the same list row: combo 1260 is the
// sidetone mode in both, yet it is headphone row 2 on the 619 and row 0 here. Code shared between
// the two windows therefore has to take rows from each header's arrays and not from the ids.
int registerDevice619ADialog() {
    // The routing controls stand right of the frames and set the width: 485 + 130 + 7 = 622. The
    // System frame sets the height: 113 + 79 + 7 = 199. Routing rows 0 to 3 are sources and rows 4
    // to 7 the destinations in the same order, so the source in row r belongs to the destination
    // in row r + 4: comms is row 1 (1266) and row 5 (1284). The sidetone source in row 2 is an
    // ordinary combo box in the template, with the same style as its neighbours, so holding it
    // unchanged is up to the code behind the window.
    registerDialogTemplate(kTemplate);
    // Returned on every call, including repeated ones, because it does not depend on what the
    // registry did.
    return kDevice619ATemplate;
}
