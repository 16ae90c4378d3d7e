/*
 * Describes the device selection for loading a configuration and registers it. The list and the
 * two selection buttons have the same id values as those of dialog 217 (1518, 32801 and 32802),
 * under other names, and the button captioned "Load" is the default one and reports IDOK.
 */
#include "res/dialogs/load_config_template.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::Label, IDC_STATIC, L"Select which devices", 7, 7, 200, 8, S::None},
    {K::ListView, kLoadConfigDeviceList, L"", 7, 18, 290, 140, S::None},
    {K::PushButton, kLoadConfigSelectAll, L"Select All", 7, 165, 60, 14, S::None},
    {K::PushButton, kLoadConfigDeselectAll, L"Deselect All", 71, 165, 60, 14, S::None},
    {K::DefPushButton, IDOK, L"Load", 183, 165, 55, 14, S::Group},
    {K::PushButton, IDCANCEL, L"Cancel", 242, 165, 55, 14, S::None},
};
// clang-format on

constexpr DialogTemplate kTemplate = {kLoadConfigDialog, L"Load Configuration", 304, 186,
                                      kControls};

}  // namespace

int registerLoadConfigTemplate() {
    registerDialogTemplate(kTemplate);
    return kTemplate.id;
}
