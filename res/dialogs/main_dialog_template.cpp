/*
 * Holds the main window's static resources as constant tables and registers them together: the
 * window, its device list page, the About box, two menus and the toolbar. The window template has
 * no controls, since its content is the page. Menu and toolbar entries carry the command ids
 * through which a choice reaches the program. All tables have static storage, so they stay valid
 * after registration returns.
 */
#include "res/dialogs/main_dialog_template.h"

#include "ui/framework/bar_templates.h"
#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;
using M = MenuEntryKind;

// The window's client area; the property sheet with the device list page fills it.
constexpr DialogTemplate kMain = {kMainDialog, L"Velmora", 420, 250, {}};

// clang-format off
constexpr ControlTemplate kPageControls[] = {
    {K::ListView, kDeviceList, L"", 4, 4, 404, 206, S::None},
    {K::Label, kDeviceListStatus, L"", 4, 214, 404, 16, S::None},
};

// The version and the years are empty labels with ids of their own, apart from the fixed texts,
// which mostly use IDC_STATIC. The link is the one label here with the Notify style.
constexpr ControlTemplate kAboutControls[] = {
    {K::Picture, kAboutIcon, L"", 10, 10, 24, 24, S::None},
    {K::Label, IDC_STATIC, L"Velmora", 44, 10, 180, 8, S::None},
    {K::Label, kAboutVersion, L"", 44, 22, 180, 8, S::None},
    {K::Label, kAboutYearsLabel, L"Copyright", 44, 34, 40, 8, S::None},
    {K::Label, kAboutYears, L"", 86, 34, 138, 8, S::None},
    {K::Label, IDC_STATIC, L"Harbrook Audio Systems", 44, 46, 180, 8, S::None},
    {K::Label, kAboutLink, L"https://www.harbrook.example/", 44, 58, 180, 8, S::Notify},
    {K::DefPushButton, IDOK, L"OK", 174, 74, 50, 14, S::Group},
};

// The nesting is flat data: a Popup entry opens a level and the next End closes it, so the two
// must stay paired. Order matters as well: kVenueViewPopup is the zero-based position 2 (File 0,
// Devices 1, VenueView 2), and a new pop-up placed before VenueView would shift it.
constexpr MenuEntry kMainMenuEntries[] = {
    {M::Popup, 0, L"&File"},
        {M::Item, kCmdAppLoadConfiguration, L"Load Configuration"},
        {M::Separator, 0, L""},
        {M::Item, kCmdAppExit, L"E&xit"},
    {M::End, 0, L""},
    {M::Popup, 0, L"&Devices"},
        {M::Item, kCmdRefreshDeviceList, L"Refresh Device List"},
        {M::Item, kCmdGlobalMicKill, L"Global Mic Kill"},
        {M::Separator, 0, L""},
        {M::Item, kCmdShowAllDevices, L"Show All Devices"},
        {M::Item, kCmdShowDanteDevices, L"Show Dante Devices"},
        {M::Item, kCmdShowSt2110Devices, L"Show ST 2110 Devices"},
    {M::End, 0, L""},
    {M::Popup, 0, L"VenueView"},
        {M::Item, kCmdCreateView, L"Create View"},
        {M::Item, kCmdDeleteView, L"Delete View"},
    {M::End, 0, L""},
    {M::Popup, 0, L"&Options"},
        {M::Item, kCmdNormalMode, L"&Normal Mode"},
        {M::Item, kCmdDemoMode, L"&Demo Mode"},
        {M::Separator, 0, L""},
        {M::Item, kCmdDdmUserLogin, L"DDM &User Login"},
        {M::Item, kCmdDanteInterfaces, L"Dante &Interfaces"},
    {M::End, 0, L""},
    {M::Popup, 0, L"&Help"},
        {M::Item, kCmdOnlineHelp, L"Online Help"},
        {M::Item, kCmdAbout, L"&About"},
    {M::End, 0, L""},
};

// The command sits inside a pop-up, one level below the top of the menu, and not at the top level
// itself.
constexpr MenuEntry kDeviceListMenuEntries[] = {
    {M::Popup, 0, L"&Identify"},
        {M::Item, kCmdAppIdentify, L"&Identify"},
    {M::End, 0, L""},
};

// One real button comes first, then six slots with command 0 and image -1, which makes seven
// positions in all.
constexpr ToolBarButton kToolBarButtons[] = {
    {kCmdLoginButton, 0},
    {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1}, {0, -1},
};
// clang-format on

constexpr DialogTemplate kPage = {kDeviceInfoPageTemplate, L"Device Info", 412, 234, kPageControls};
constexpr DialogTemplate kAbout = {kAboutDialog, L"About Velmora", 232, 95, kAboutControls};
constexpr MenuTemplate kMenu = {kMainMenu, kMainMenuEntries};
constexpr MenuTemplate kContextMenu = {kDeviceListMenu, kDeviceListMenuEntries};
constexpr ToolBarTemplate kToolBar = {kMainToolBar, kToolBarButtons};

}  // namespace

void registerMainDialogTemplates() {
    registerDialogTemplate(kMain);
    registerDialogTemplate(kPage);
    registerDialogTemplate(kAbout);
    registerMenuTemplate(kMenu);
    registerMenuTemplate(kContextMenu);
    registerToolBarTemplate(kToolBar);
}
