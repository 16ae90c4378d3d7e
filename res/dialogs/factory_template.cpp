/*
 * Lays out the "Factory Mode" dialog, a large multi-line text pane with a column of buttons, a
 * serial number field and four push-like switches to its right, and registers it under its id.
 */
#include "res/dialogs/factory_template.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::Edit, kFactoryPane, L"", 7, 7, 290, 216, S::Multiline},
    {K::PushButton, kFactoryDeviceInfo, L"Device Info", 304, 7, 69, 14, S::None},
    {K::PushButton, kFactoryClear, L"Clear", 304, 25, 69, 14, S::None},
    {K::Label, kFactorySerialLabel, L"Serial Number", 304, 49, 69, 8, S::None},
    {K::Edit, kFactorySerialEdit, L"", 304, 59, 69, 14, S::None},
    {K::PushButton, kFactorySetSerial, L"Set", 304, 77, 32, 14, S::None},
    {K::PushButton, kFactoryGetSerial, L"Get", 341, 77, 32, 14, S::None},
    {K::CheckBox, kFactoryDebug, L"Debug Off", 304, 101, 69, 14, S::PushLike},
    {K::CheckBox, kFactoryParse, L"Parse Off", 304, 119, 69, 14, S::PushLike},
    {K::CheckBox, kFactoryEvents, L"Events Off", 304, 137, 69, 14, S::PushLike},
    {K::CheckBox, kFactoryVenueViewTrace, L"VV Msg", 304, 155, 69, 14, S::PushLike},
    {K::DefPushButton, IDOK, L"OK", 304, 209, 69, 14, S::Group},
};
// clang-format on

constexpr DialogTemplate kTemplate = {kFactoryDialog, L"Factory Mode", 380, 230, kControls};

}  // namespace

// The right column starts at 304, where the pane ends (7 + 290) plus a gap of 7, and is 69 wide;
// "Set" and "Get" share that width as 32 + 5 + 32.
int registerFactoryTemplate() {
    registerDialogTemplate(kTemplate);
    // Reading the id from the template itself keeps the returned value equal to the registered
    // one, even if the table is given another id.
    return kTemplate.id;
}
