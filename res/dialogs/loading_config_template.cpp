/*
 * Describes a progress dialog with a centred status text above a bar and registers it. There is no
 * OK or Cancel button in the template, so its controls offer the user no way to end it.
 */
#include "res/dialogs/loading_config_template.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::Label, kLoadingConfigStatus, L"", 7, 7, 226, 20, S::AlignCenter | S::VCenter},
    {K::Progress, kLoadingConfigProgress, L"", 7, 32, 226, 12, S::None},
};
// clang-format on

constexpr DialogTemplate kTemplate = {kLoadingConfigDialog, L"Loading Configuration", 240, 52,
                                      kControls};

}  // namespace

int registerLoadingConfigTemplate() {
    registerDialogTemplate(kTemplate);
    return kTemplate.id;
}
