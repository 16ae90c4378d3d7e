// Template 227: the window of the headset interface 8482.

#include "res/dialogs/device_8482_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k8482MicGroup, L"Microphone Input", 7, 7, 130, 112, S::None},
    {K::CheckBox, k8482Power, L"Electret Power", 16, 22, 100, 10, S::Group},
    {K::Label, k8482GainLabel, L"Gain", 16, 40, 40, 8, S::None},
    {K::RadioButton, k8482GainRadios[0], L"42 dB", 26, 54, 60, 10, S::Group},
    {K::RadioButton, k8482GainRadios[1], L"36 dB", 26, 66, 60, 10, S::None},
    {K::RadioButton, k8482GainRadios[2], L"30 dB", 26, 78, 60, 10, S::None},
    {K::RadioButton, k8482GainRadios[3], L"24 dB", 26, 90, 60, 10, S::None},
    {K::RadioButton, k8482GainRadios[4], L"18 dB", 26, 102, 60, 10, S::None},

    {K::GroupBox, k8482LineInputsBox, L"Analog Line Inputs", 7, 125, 130, 63, S::None},
    {K::Label, k8482GridLabels[10], L"Channel 1 Level", 14, 142, 64, 8, S::VCenter},
    {K::ComboBox, k8482Grid[10], L"", 80, 140, 50, 12, S::Group},
    {K::Label, k8482GridLabels[14], L"Channel 2 Level", 14, 158, 64, 8, S::VCenter},
    {K::ComboBox, k8482Grid[14], L"", 80, 156, 50, 12, S::Group},

    {K::GroupBox, k8482HeadphoneGroup, L"Headphone Output", 144, 7, 260, 181, S::None},
    {K::Label, k8482GridLabels[0], L"Dante Input 1 Routes to", 151, 22, 124, 8, S::VCenter},
    {K::ComboBox, k8482Grid[0], L"", 278, 20, 104, 12, S::Group},
    {K::Label, k8482GridLabels[1], L"Dante Input 1 Level", 151, 38, 124, 8, S::VCenter},
    {K::ComboBox, k8482Grid[1], L"", 278, 36, 104, 12, S::Group},
    {K::Label, k8482HelpMarks[0], L"?", 386, 38, 8, 8, S::None},
    {K::Label, k8482GridLabels[4], L"Dante Input 2 Routes to", 151, 54, 124, 8, S::VCenter},
    {K::ComboBox, k8482Grid[4], L"", 278, 52, 104, 12, S::Group},
    {K::Label, k8482GridLabels[5], L"Dante Input 2 Level", 151, 70, 124, 8, S::VCenter},
    {K::ComboBox, k8482Grid[5], L"", 278, 68, 104, 12, S::Group},
    {K::Label, k8482GridLabels[8], L"Analog Line Input 1 Routes to", 151, 86, 124, 8, S::VCenter},
    {K::ComboBox, k8482Grid[8], L"", 278, 84, 104, 12, S::Group},
    {K::Label, k8482GridLabels[9], L"Analog Line Input 1 Level", 151, 102, 124, 8, S::VCenter},
    {K::ComboBox, k8482Grid[9], L"", 278, 100, 104, 12, S::Group},
    {K::Label, k8482GridLabels[12], L"Analog Line Input 2 Routes to", 151, 118, 124, 8, S::VCenter},
    {K::ComboBox, k8482Grid[12], L"", 278, 116, 104, 12, S::Group},
    {K::Label, k8482GridLabels[13], L"Analog Line Input 2 Level", 151, 134, 124, 8, S::VCenter},
    {K::ComboBox, k8482Grid[13], L"", 278, 132, 104, 12, S::Group},
    {K::Label, k8482HeadphoneLabels[0], L"Sidetone Level", 151, 150, 124, 8, S::VCenter},
    {K::ComboBox, k8482Headphone[0], L"", 278, 148, 104, 12, S::Group},
    {K::Label, k8482HeadphoneLabels[1], L"Overall Level", 151, 166, 124, 8, S::VCenter},
    {K::ComboBox, k8482Headphone[1], L"", 278, 164, 104, 12, S::Group},

    {K::GroupBox, k8482LineOutputsBox, L"Analog Line Outputs", 411, 7, 242, 79, S::None},
    {K::Label, k8482GridLabels[2], L"Dante Input 1 Routes to", 418, 22, 104, 8, S::VCenter},
    {K::ComboBox, k8482Grid[2], L"", 525, 20, 104, 12, S::Group},
    {K::Label, k8482GridLabels[3], L"Dante Input 1 Level", 418, 38, 104, 8, S::VCenter},
    {K::ComboBox, k8482Grid[3], L"", 525, 36, 104, 12, S::Group},
    {K::Label, k8482HelpMarks[1], L"?", 633, 38, 8, 8, S::None},
    {K::Label, k8482GridLabels[6], L"Dante Input 2 Routes to", 418, 54, 104, 8, S::VCenter},
    {K::ComboBox, k8482Grid[6], L"", 525, 52, 104, 12, S::Group},
    {K::Label, k8482GridLabels[7], L"Dante Input 2 Level", 418, 70, 104, 8, S::VCenter},
    {K::ComboBox, k8482Grid[7], L"", 525, 68, 104, 12, S::Group},

    {K::GroupBox, k8482OutputGroup, L"Dante Outputs", 411, 92, 242, 96, S::None},
    {K::Label, k8482OutputLabels[0], L"Channel 1 Status", 418, 107, 104, 8, S::VCenter},
    {K::ComboBox, k8482Output[0], L"", 525, 105, 104, 12, S::Group},
    {K::Label, k8482OutputLabels[1], L"Channel 2 Status", 418, 123, 104, 8, S::VCenter},
    {K::ComboBox, k8482Output[1], L"", 525, 121, 104, 12, S::Group},
    {K::Label, k8482OutputLabels[2], L"Microphone Input Routes to", 418, 139, 104, 8, S::VCenter},
    {K::ComboBox, k8482Output[2], L"", 525, 137, 104, 12, S::Group},
    {K::Label, k8482OutputLabels[3], L"Overall Level", 418, 155, 104, 8, S::VCenter},
    {K::ComboBox, k8482Output[3], L"", 525, 153, 104, 12, S::Group},
    {K::Label, k8482OutputLabels[4], L"Microphone Input Level", 418, 171, 104, 8, S::VCenter},
    {K::ComboBox, k8482Output[4], L"", 525, 169, 104, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice8482Template, L"Dialog", 660, 195, kControls};

}  // namespace

// The input grid is stored flat, so channel r and list row c are at index 4 r + c. Index 14 is
// channel 3, row 2: the level of analog line input 2, combo box 1086. Columns 0 and 1 fill the
// "Headphone Output" frame for all four inputs. Columns 2 and 3 of the Dante inputs go to "Analog
// Line Outputs", and column 2 of the analog inputs goes to "Analog Line Inputs". Indices 11 and 15
// hold -1 and have no entry in the control table, so code that walks the arrays has to skip them.
int registerDevice8482Dialog() {
    // The gain buttons fall in steps of 6 dB from 42 dB, so button i stands for 42 - 6 i, and
    // index 2 for 30 dB. The 8448 uses the same ids, 1112 to 1116, but starts at 48 dB, so an id
    // gives a gain only once the device is known. The window's size follows from the frames: 411 +
    // 242 = 653 and 7 + 181 = 188, each with a margin of 7, give 660 by 195.
    registerDialogTemplate(kTemplate);
    // The id is a constant, so it comes back on a first and on a repeated call alike, and a caller
    // can register the template and name it in one expression.
    return kDevice8482Template;
}
