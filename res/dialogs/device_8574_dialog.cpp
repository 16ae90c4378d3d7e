// Template 159: the window of the intercom audio engines 8574 and 8574A.

#include "res/dialogs/device_8574_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k8574SystemGroup, L"System", 7, 7, 226, 112, S::None},
    {K::Label, k8574Labels[0], L"Channels Per Group", 14, 22, 96, 8, S::VCenter},
    {K::ComboBox, k8574Combos[0], L"", 114, 20, 112, 12, S::Group},
    {K::Label, k8574Labels[1], L"Auto Mix", 14, 38, 96, 8, S::VCenter},
    {K::ComboBox, k8574Combos[1], L"", 114, 36, 112, 12, S::Group},
    {K::Label, k8574Labels[2], L"Group A Function", 14, 54, 96, 8, S::VCenter},
    {K::ComboBox, k8574Combos[2], L"", 114, 52, 112, 12, S::Group},
    {K::Label, k8574Labels[3], L"Group B Function", 14, 70, 96, 8, S::VCenter},
    {K::ComboBox, k8574Combos[3], L"", 114, 68, 112, 12, S::Group},
    {K::Label, k8574Labels[4], L"Group C Function", 14, 86, 96, 8, S::VCenter},
    {K::ComboBox, k8574Combos[4], L"", 114, 84, 112, 12, S::Group},
    {K::Label, k8574Labels[5], L"Group D Function", 14, 102, 96, 8, S::VCenter},
    {K::ComboBox, k8574Combos[5], L"", 114, 100, 112, 12, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice8574Template, L"Dialog", 240, 126, kControls};

}  // namespace

// The rows follow a step of 16 units: the combo box of row i sits at y 20 + 16 * i and its label 2
// units lower, so row 5 has its combo box at 100 and its label at 102. That combo box ends at 112,
// inside the System box, which ends at 119; the margin of 7 then gives the window height of 126.
int registerDevice8574Dialog() {
    // The combo boxes are registered with empty text and no choices, so their contents have to
    // come from the code that runs the window.
    registerDialogTemplate(kTemplate);
    return kDevice8574Template;
}
