/*
 * Describes two fixed dialogs as constant tables and hands them to the template registry on
 * request. Each table lists its controls with kind, id, caption, position, size and style, and a
 * DialogTemplate ties it to a dialog id, title and overall size. Nothing is registered until one
 * of the two functions is called.
 */
#include "res/dialogs/ddm_dialogs_template.h"

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kLoginControls[] = {
    {K::Label, IDC_STATIC, L"Current DDM:", 7, 9, 52, 8, S::None},
    {K::Label, kDdmLoginServer, L"Auto Discover", 62, 9, 150, 8, S::None},
    {K::Label, IDC_STATIC, L"User name:", 7, 26, 52, 8, S::None},
    {K::Edit, kDdmLoginUser, L"", 62, 24, 150, 12, S::Group},
    {K::Label, IDC_STATIC, L"Password:", 7, 43, 52, 8, S::None},
    {K::Edit, kDdmLoginPassword, L"", 62, 41, 150, 12, S::Password},
    {K::Label, IDC_STATIC, L"Status:", 7, 60, 52, 8, S::None},
    {K::Label, kDdmLoginStatus, L"DISCONNECTED", 62, 60, 150, 8, S::None},
    {K::PushButton, kDdmServerButton, L"DDM Server Connection", 7, 78, 90, 14, S::Group},
    {K::DefPushButton, kDdmLoginButton, L"Log In", 112, 78, 48, 14, S::None},
    {K::PushButton, IDCANCEL, L"Cancel", 164, 78, 48, 14, S::None},
};

// The port is a Label, not an Edit, so it can be shown but not typed. The captions in the manual
// box have their own ids, unlike the login dialog's IDC_STATIC captions, so code can address them.
constexpr ControlTemplate kServerControls[] = {
    {K::GroupBox, IDC_STATIC, L"Connection Method", 7, 7, 210, 44, S::None},
    {K::RadioButton, kDdmAutoRadio, L"Auto Discovery", 14, 19, 70, 10, S::Group},
    {K::Label, kDdmDiscoveryStatus, L"Discovering", 88, 20, 124, 8, S::None},
    {K::RadioButton, kDdmManualRadio, L"Manual", 14, 34, 70, 10, S::None},
    {K::GroupBox, IDC_STATIC, L"Manual Connect", 7, 56, 210, 52, S::None},
    {K::Label, kDdmServerLabel, L"DDM Server Name or IP Address:", 14, 70, 113, 8, S::None},
    {K::Edit, kDdmServerEdit, L"", 129, 68, 81, 12, S::Group},
    {K::Label, kDdmPortLabel, L"DDM Server Port Number:", 14, 89, 113, 8, S::None},
    {K::Label, kDdmPortText, L"", 129, 89, 81, 8, S::None},
    {K::DefPushButton, kDdmUseThisServer, L"Use This Server", 99, 115, 66, 14, S::Group},
    {K::PushButton, IDCANCEL, L"Cancel", 169, 115, 48, 14, S::None},
};
// clang-format on

constexpr DialogTemplate kLogin = {kDdmLoginDialog, L"DDM User Login", 219, 99, kLoginControls};
// The size is the furthest edge plus a margin of 7: 7 + 210 + 7 = 224 wide, 115 + 14 + 7 = 136
// high.
constexpr DialogTemplate kServer = {kDdmServerDialog, L"DDM Server Connection", 224, 136,
                                    kServerControls};

}  // namespace

int registerDdmLoginTemplate() {
    registerDialogTemplate(kLogin);
    // Read from the registered template, so the two cannot differ.
    return kLogin.id;
}

int registerDdmServerTemplate() {
    registerDialogTemplate(kServer);
    return kServer.id;
}
