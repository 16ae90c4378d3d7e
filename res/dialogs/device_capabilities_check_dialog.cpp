// Template 178: the capability check box.

#include "res/dialogs/device_boxes.h"
#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, kBoxGroupFirst, L"Device Capabilities", 7, 7, 186, 44, S::None},
    {K::CheckBox, kCapabilityCheckFirst, L" Last-Mic-Lock-On Bypass", 14, 20, 170, 10, S::None},
    {K::CheckBox, kCapabilityCheckSecond, L" Max Bus Bypass", 14, 34, 170, 10, S::None},
    {K::DefPushButton, IDOK, L"OK", 143, 58, 50, 14, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate{kDeviceCapabilitiesCheckTemplate, L"Device Capabilities", 200,
                                   79, kControls};

}  // namespace

// The switches share the group box id 1080 with the capability box and the version box, so that id
// is unique only within one template and a lookup has to start from the right window. The height
// 79 is the OK button's end, 58 + 14, plus a margin of 7.
void registerDeviceCapabilitiesCheckDialog() {
    registerDialogTemplate(kTemplate);
}
