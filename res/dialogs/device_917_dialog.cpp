// Template 259: the window of the stereo level control 917.

#include "res/dialogs/device_917_dialog.h"

#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, k917InputGroup, L"Input Configuration", 7, 7, 256, 62, S::None},
    {K::Label, k917Labels[0], L"Button Routing (Stereo Pairs)", 14, 20, 130, 8, S::VCenter},
    {K::ComboBox, k917Combos[0], L"", 148, 18, 108, 12, S::Group},
    {K::Label, k917Labels[1], L"Button Dim", 14, 36, 130, 8, S::VCenter},
    {K::ComboBox, k917Combos[1], L"", 148, 34, 108, 12, S::Group},
    {K::Label, k917Labels[2], L"Stereo Pair B Mode", 14, 52, 130, 8, S::VCenter},
    {K::ComboBox, k917Combos[2], L"", 148, 50, 108, 12, S::Group},

    {K::GroupBox, k917OutputGroup, L"Output Configuration", 7, 75, 256, 20, S::None},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDevice917Template, L"Dialog", 270, 102, kControls};

}  // namespace

// The height 102 is the output box's end, 75 + 20, plus a margin of 7. The input rows step by 16
// units, each combo box 2 units above its label. A fourth row would put its combo box at 66 to 78,
// past the input box's end at 69 and into the output box at 75, so the output box and the template
// height would have to move with it.
int registerDevice917Dialog() {
    registerDialogTemplate(kTemplate);
    return kDevice917Template;
}
