/*
 * Lays out two matching interface blocks, each a selector with an address line and a MAC line
 * below it, and registers them as one dialog. The second block is the first moved down by 42 units
 * (the combo box goes from 7 to 49), so a change to one needs the same change in the other.
 */
#include "res/dialogs/interfaces_template.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::Label, IDC_STATIC, L"Primary Interface:", 7, 9, 70, 8, S::None},
    {K::ComboBox, kPrimaryCombo, L"", 80, 7, 130, 12, S::Group},
    {K::Label, kPrimaryAddress, L"", 80, 23, 130, 8, S::None},
    {K::Label, kPrimaryMac, L"", 80, 33, 130, 8, S::None},
    {K::Label, IDC_STATIC, L"Secondary Interface:", 7, 51, 70, 8, S::None},
    {K::ComboBox, kSecondaryCombo, L"", 80, 49, 130, 12, S::Group},
    {K::Label, kSecondaryAddress, L"", 80, 65, 130, 8, S::None},
    {K::Label, kSecondaryMac, L"", 80, 75, 130, 8, S::None},
    {K::DefPushButton, IDOK, L"OK", 160, 92, 50, 14, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate = {kInterfacesDialog, L"Dante Interfaces", 217, 113, kControls};

}  // namespace

int registerInterfacesTemplate() {
    registerDialogTemplate(kTemplate);
    return kTemplate.id;
}
