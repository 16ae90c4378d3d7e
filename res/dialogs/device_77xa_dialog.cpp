// Template 153: the window of the intercom beltpacks 777A and 771A.

#include "res/dialogs/device_77xa_dialog.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k77XAMicGroup, L"Microphone Input", 7, 7, 110, 112, S::None},
    {K::CheckBox, k77XAPower, L"Electret Power", 16, 22, 90, 10, S::Group},
    {K::Label, k77XAGainLabel, L"Gain", 16, 40, 40, 8, S::None},
    {K::RadioButton, k77XAGainRadios[0], L"60 dB", 26, 54, 60, 10, S::Group},
    {K::RadioButton, k77XAGainRadios[1], L"54 dB", 26, 66, 60, 10, S::None},
    {K::RadioButton, k77XAGainRadios[2], L"48 dB", 26, 78, 60, 10, S::None},
    {K::RadioButton, k77XAGainRadios[3], L"42 dB", 26, 90, 60, 10, S::None},
    {K::RadioButton, k77XAGainRadios[4], L"36 dB", 26, 102, 60, 10, S::None},

    {K::GroupBox, k77XAHeadphoneGroup, L"Headphone Output", 124, 7, 251, 63, S::None},
    {K::Label, k77XAHeadphoneLabels[0], L"Channel 1 Input Routes to", 131, 22, 100, 8, S::VCenter},
    {K::ComboBox, k77XAHeadphone[0], L"", 234, 20, 134, 12, S::Group},
    {K::Label, k77XAHeadphoneLabels[1], L"Channel 2 Input Routes to", 131, 38, 100, 8, S::VCenter},
    {K::ComboBox, k77XAHeadphone[1], L"", 234, 36, 134, 12, S::Group},
    {K::Label, k77XALevelLabel, L"Level", 131, 54, 100, 8, S::VCenter},
    {K::ComboBox, k77XAHeadphone[2], L"", 234, 52, 134, 12, S::Group},

    {K::GroupBox, k77XAButtonGroup, L"Button Operation", 124, 76, 251, 31, S::None},
    {K::Label, k77XAButtonLabels[0], L"Talk", 131, 91, 100, 8, S::VCenter},
    {K::ComboBox, k77XAButtons[0], L"", 234, 89, 134, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice77XATemplate, L"Dialog", 382, 126, kControls};

}  // namespace

// Registers template 153. The labels need care: k77XAHeadphoneLabels[2] is -1, so the row for
// k77XAHeadphone[2] takes its label id from k77XALevelLabel (1263) instead. Code that walks the
// label array has to allow for that entry.
int registerDevice77XADialog() {
    // The five gain buttons set the height: they start at 54 and step by 12, so the last is at 54
    // + 4 * 12 = 102 and ends at 112. The microphone frame closes at 7 + 112 = 119, and a margin
    // of 7 gives 126.
    registerDialogTemplate(kTemplate);
    // The id comes from the header constant, not from the registry, so first and repeated calls
    // return the same 153.
    return kDevice77XATemplate;
}
