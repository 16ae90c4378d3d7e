/*
 * Describes a placeholder page with a single fixed caption and registers it; the caption uses
 * IDC_STATIC, so it has no id of its own to address it by.
 */
#include "res/dialogs/routing_page_template.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::Label, IDC_STATIC, L"Routing", 7, 7, 100, 8, S::None},
};
// clang-format on

constexpr DialogTemplate kTemplate = {kRoutingPage, L"Routing", 200, 100, kControls};

}  // namespace

int registerRoutingPageTemplate() {
    registerDialogTemplate(kTemplate);
    return kTemplate.id;
}
