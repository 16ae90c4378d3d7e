// Template 177: the capability box.

#include "res/dialogs/device_boxes.h"
#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, kBoxGroupFirst, L"Device Capabilities", 7, 7, 186, 52, S::None},
    {K::Label, kCapabilityLine1, L"", 14, 20, 172, 8, S::None},
    {K::Label, kCapabilityLine2, L"", 14, 32, 172, 8, S::None},
    {K::Label, kCapabilityLine3, L"", 14, 44, 172, 8, S::None},
    {K::DefPushButton, IDOK, L"OK", 143, 66, 50, 14, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDeviceCapabilitiesTemplate, L"Device Capabilities", 200, 87,
                                   kControls};

}  // namespace

// The three lines are declared with empty text, so the box has nothing to show in them until their
// text is set by id. The ids go up in steps of two (1594, 1596, 1598), so line n is 1594 + 2n,
// counting from 0, not 1594 + n.
void registerDeviceCapabilitiesDialog() {
    registerDialogTemplate(kTemplate);
}
