// Template 262: the window of the headset beltpack 8515.

#include "res/dialogs/device_8515_dialog.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k8515MicGroup, L"Headset Mic Input", 7, 7, 110, 100, S::None},
    {K::CheckBox, k8515Power, L"Mic Power", 16, 22, 90, 10, S::Group},
    {K::Label, k8515GainLabel, L"Gain", 16, 40, 40, 8, S::None},
    {K::RadioButton, k8515GainRadios[0], L"48 dB", 26, 54, 60, 10, S::Group},
    {K::RadioButton, k8515GainRadios[1], L"42 dB", 26, 66, 60, 10, S::None},
    {K::RadioButton, k8515GainRadios[2], L"30 dB", 26, 78, 60, 10, S::None},
    {K::RadioButton, k8515GainRadios[3], L"22 dB", 26, 90, 60, 10, S::None},

    {K::GroupBox, k8515HeadphoneGroup, L"Headset Phones Output", 124, 7, 251, 63, S::None},
    {K::Label, k8515HeadphoneLabels[0], L"Channel 1 Input Routes to", 131, 22, 100, 8, S::VCenter},
    {K::ComboBox, k8515Headphone[0], L"", 234, 20, 134, 12, S::Group},
    {K::Label, k8515HeadphoneLabels[1], L"Channel 2 Input Routes to", 131, 38, 100, 8, S::VCenter},
    {K::ComboBox, k8515Headphone[1], L"", 234, 36, 134, 12, S::Group},
    {K::Label, k8515HeadphoneLabels[2], L"Sidetone Level", 131, 54, 100, 8, S::VCenter},
    {K::ComboBox, k8515Headphone[2], L"", 234, 52, 134, 12, S::Group},

    {K::GroupBox, k8515ButtonGroup, L"Button Operation", 124, 76, 251, 47, S::None},
    {K::Label, k8515ButtonLabels[0], L"Channel 1", 131, 91, 100, 8, S::VCenter},
    {K::ComboBox, k8515Buttons[0], L"", 234, 89, 134, 12, S::Group},
    {K::Label, k8515ButtonLabels[1], L"Channel 2", 131, 107, 100, 8, S::VCenter},
    {K::ComboBox, k8515Buttons[1], L"", 234, 105, 134, 12, S::Group},

    {K::GroupBox, k8515SystemGroup, L"System", 124, 129, 251, 47, S::None},
    {K::Label, k8515SystemLabels[0], L"Mic Kill", 131, 144, 100, 8, S::VCenter},
    {K::ComboBox, k8515System[0], L"", 234, 142, 134, 12, S::Group},
    {K::CheckBox, k8515AuxPower, L"Aux Power", 131, 160, 100, 10, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice8515Template, L"Dialog", 382, 183, kControls};

}  // namespace

// The layout is fixed at compile time, so the call works nothing out and reports no failure. The
// window size is a literal that must follow the control table: the right-hand boxes start at 124
// and are 251 wide, giving 375, and a margin of 7 makes 382; the System box ends at 129 + 47 =
// 176, and 7 more makes 183. An added row means changing its box height, the positions below it
// and this size together.
int registerDevice8515Dialog() {
    // The template and its control table are namespace-scope constants, so they still exist after
    // the call returns, whether or not the registry keeps a reference to them.
    registerDialogTemplate(kTemplate);
    // The same constant is the first field of kTemplate, so the id handed back matches the
    // registered one, on a repeated call too.
    return kDevice8515Template;
}
