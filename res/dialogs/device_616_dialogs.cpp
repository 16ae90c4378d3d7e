// Templates 179 ("General") and 181 ("Tally Outputs") of the talent console 616.

#include "res/dialogs/device_616_dialogs.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kGeneral[] = {
    {K::GroupBox, k616MicGroup, L"Microphone Input", 7, 7, 90, 140, S::None},
    {K::CheckBox, k616Power, L"P48 Phantom", 16, 22, 74, 10, S::Group},
    {K::Slider, k616GainSlider, L"", 24, 40, 18, 76, S::Vertical | S::Group},
    {K::Label, k616SliderMarks[0], L"65", 46, 40, 20, 8, S::None},
    {K::Label, k616SliderMarks[1], L"20", 46, 108, 20, 8, S::None},
    {K::Edit, k616GainText, L"", 14, 124, 36, 12, S::ReadOnly},
    {K::PushButton, k616GainUp, L"+", 54, 124, 16, 12, S::None},
    {K::PushButton, k616GainDown, L"\u2013", 72, 124, 16, 12, S::None},

    {K::GroupBox, k616HeadphoneGroup, L"Headphone Output", 104, 7, 298, 98, S::None},
    {K::Label, k616HeadphoneLabels[0], L"Routing", 111, 22, 150, 8, S::VCenter},
    {K::ComboBox, k616Headphone[0], L"", 265, 20, 130, 12, S::Group},
    {K::Label, k616HeadphoneLabels[1], L"Sidetone Mode", 111, 38, 150, 8, S::VCenter},
    {K::ComboBox, k616Headphone[1], L"", 265, 36, 130, 12, S::Group},
    {K::Label, k616HeadphoneLabels[2], L"Sidetone Level", 111, 54, 150, 8, S::VCenter},
    {K::ComboBox, k616Headphone[2], L"", 265, 52, 130, 12, S::Group},
    {K::Label, k616HeadphoneLabels[3], L"Minimum Level", 111, 70, 150, 8, S::VCenter},
    {K::ComboBox, k616Headphone[3], L"", 265, 68, 130, 12, S::Group},
    {K::Label, k616HeadphoneLabels[4], L"Local Sidetone Level Adjustment", 111, 86, 150, 8, S::VCenter},
    {K::ComboBox, k616Headphone[4], L"", 265, 84, 130, 12, S::Group},

    {K::GroupBox, k616ButtonGroup, L"Talkback Button", 104, 111, 298, 34, S::None},
    {K::Label, k616ButtonLabels[0], L"Operation", 111, 126, 150, 8, S::VCenter},
    {K::ComboBox, k616Buttons[0], L"", 265, 124, 130, 12, S::Group},

    {K::GroupBox, IDC_STATIC, L"System", 104, 151, 298, 66, S::None},
    {K::Label, k616SystemLabels[0], L"Signal Present Display", 111, 166, 150, 8, S::VCenter},
    {K::ComboBox, k616System[0], L"", 265, 164, 130, 12, S::Group},
    {K::Label, k616SystemLabels[1], L"Mic Level Display", 111, 182, 150, 8, S::VCenter},
    {K::ComboBox, k616System[1], L"", 265, 180, 130, 12, S::Group},
    {K::Label, k616SystemLabels[2], L"Remote Control", 111, 198, 150, 8, S::VCenter},
    {K::ComboBox, k616System[2], L"", 265, 196, 130, 12, S::Group},
};

// Each caption starts 2 units below the top of its control, which centres the 8-unit text on a
// 12-unit combo box: 22 against 20 for output 1. Configuration rows are 16 apart, the taller
// on/off buttons 20. Those buttons are check boxes with PushLike, so they carry a checked state
// although they look like push buttons, and "Off" is just the caption they start with. The list
// rows here continue those of the General page's System frame, so array index 0 is system row 3
// for the sources and row 6 for the buttons.
constexpr ControlTemplate kTally[] = {
    {K::GroupBox, k616ConfigurationGroup, L"Configuration", 7, 7, 260, 66, S::None},
    {K::Label, k616TallyConfigurationLabels[0], L"Output 1 Source", 14, 22, 100, 8, S::VCenter},
    {K::ComboBox, k616TallyConfiguration[0], L"", 120, 20, 140, 12, S::Group},
    {K::Label, k616TallyConfigurationLabels[1], L"Output 2 Source", 14, 38, 100, 8, S::VCenter},
    {K::ComboBox, k616TallyConfiguration[1], L"", 120, 36, 140, 12, S::Group},
    {K::Label, k616TallyConfigurationLabels[2], L"Operating Mode", 14, 54, 100, 8, S::VCenter},
    {K::ComboBox, k616TallyConfiguration[2], L"", 120, 52, 140, 12, S::Group},

    {K::GroupBox, k616ButtonsGroup, L"On/Off Buttons", 7, 79, 260, 54, S::None},
    {K::Label, k616TallyButtonLabels[0], L"Output 1", 14, 94, 100, 8, S::VCenter},
    {K::CheckBox, k616TallyButtons[0], L"Off", 120, 92, 50, 14, S::PushLike | S::Group},
    {K::Label, k616TallyButtonLabels[1], L"Output 2", 14, 114, 100, 8, S::VCenter},
    {K::CheckBox, k616TallyButtons[1], L"Off", 120, 112, 50, 14, S::PushLike | S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplates[] = {
    {kDevice616GeneralTemplate, L"General", 409, 224, kGeneral},
    {kDevice616TallyTemplate, L"Tally Outputs", 274, 140, kTally},
};

}  // namespace

// Passes on both pages of the console together. It returns nothing, so a caller takes the ids from
// kDevice616GeneralTemplate and kDevice616TallyTemplate. There is no check for an earlier call
// here; that a second one has no effect depends on the registry.
void registerDevice616Dialogs() {
    // The page sizes in kTemplates are plain numbers that have to be changed along with the
    // frames. General is 104 + 298 + 7 = 409 wide and 151 + 66 + 7 = 224 high; Tally Outputs is 7
    // + 260 + 7 = 274 wide and 79 + 54 + 7 = 140 high. The last 7 in each sum is the margin.
    for (const DialogTemplate& dialogTemplate : kTemplates) {
        // A page added to kTemplates is registered without a change here, since the loop runs over
        // the whole array.
        registerDialogTemplate(dialogTemplate);
    }
}
