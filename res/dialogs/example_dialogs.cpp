/*
 * Declares four small dialog templates, a menu and a toolbar as compile-time tables and hands them
 * to the framework's registries in a single call. The dialog tables are gathered in one array so
 * that a loop can register them, while the menu and the toolbar have their own types and register
 * functions. Menu and toolbar are tied together by command ids: refresh, identify and meter appear
 * in both, exit only in the menu. A window built from these templates needs the registration to
 * have run first.
 */
#include "res/dialogs/example_dialogs.h"

#include "ui/framework/bar_templates.h"
#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kExampleDialogControls[] = {
    {K::Label, kExampleNameLabel, L"Name", 7, 9, 40, 8, S::AlignRight},
    {K::Edit, kExampleNameEdit, L"", 50, 7, 90, 14, S::None},
    {K::ComboBox, kExampleModeCombo, L"", 50, 25, 90, 60, S::None},
    {K::CheckBox, kExampleEnableCheck, L"Enable", 7, 44, 60, 10, S::None},
    {K::CheckBox, kExampleLatchCheck, L"Latch", 80, 42, 60, 14, S::PushLike},
    {K::RadioButton, kExampleRadioOne, L"One", 14, 70, 40, 10, S::Group},
    {K::RadioButton, kExampleRadioTwo, L"Two", 14, 82, 40, 10, S::None},
    {K::RadioButton, kExampleRadioThree, L"Three", 14, 94, 40, 10, S::None},
    {K::RadioButton, kExampleRadioOther, L"Other", 80, 70, 40, 10, S::Group},
    {K::Slider, kExampleGainSlider, L"", 150, 7, 20, 100, S::Vertical},
    {K::GroupBox, kExampleFrame, L"Choice", 7, 60, 60, 48, S::Group},
    {K::Label, kExampleStatusLabel, L"Status", 80, 94, 60, 8, S::Notify},
    {K::Label, IDC_STATIC, L"Unnumbered", 80, 110, 60, 8, S::None},
    {K::DefPushButton, IDOK, L"OK", 70, 124, 50, 14, S::Group},
    {K::PushButton, IDCANCEL, L"Cancel", 124, 124, 50, 14, S::None},
};

// Both pages use kExamplePageCheck for their check box, so the id alone does not tell which page a
// control belongs to; the lookup has to go through the page.
constexpr ControlTemplate kExamplePageGeneralControls[] = {
    {K::CheckBox, kExamplePageCheck, L"General", 7, 7, 80, 10, S::None},
};

// The edit field exists on this page only, so a lookup of kExamplePageEdit on the general page has
// nothing to find.
constexpr ControlTemplate kExamplePageLevelsControls[] = {
    {K::CheckBox, kExamplePageCheck, L"Levels", 7, 7, 80, 10, S::None},
    {K::Edit, kExamplePageEdit, L"", 7, 21, 80, 14, S::None},
};

constexpr ControlTemplate kExampleDeviceWindowControls[] = {
    {K::GroupBox, kExampleSystemBox, L"System", 7, 7, 150, 60, S::None},
    {K::Label, kExampleSystemLabel, L"Mode", 14, 21, 50, 8, S::None},
    {K::ComboBox, kExampleSystemCombo, L"", 70, 19, 80, 60, S::None},
};
// clang-format on

constexpr DialogTemplate kExampleTemplates[] = {
    {kExampleDialog, L"Example Dialog", 180, 145, kExampleDialogControls},
    {kExamplePageGeneral, L"General", 120, 60, kExamplePageGeneralControls},
    {kExamplePageLevels, L"Levels", 140, 80, kExamplePageLevelsControls},
    {kExampleDeviceWindow, L"Device View", 170, 80, kExampleDeviceWindowControls},
};

using M = MenuEntryKind;

// clang-format off
constexpr MenuEntry kExampleMenuEntries[] = {
    {M::Popup, 0, L"&File"},
    {M::Item, kExampleCommandExit, L"E&xit"},
    {M::End, 0, nullptr},
    {M::Popup, 0, L"&Device"},
    {M::Item, kExampleCommandIdentify, L"&Identify"},
    {M::Item, kExampleCommandRefresh, L"&Refresh"},
    {M::Separator, 0, nullptr},
    {M::Item, kExampleCommandMeter, L"Audio Meter Enable"},
    {M::End, 0, nullptr},
};

// The entry {0, -1} is the separator: no command and no image. It takes a place in the button
// order but none in the image list, so the meter button is entry 3 and uses image 2.
constexpr ToolBarButton kExampleToolBarButtons[] = {
    {kExampleCommandRefresh, 0},
    {kExampleCommandIdentify, 1},
    {0, -1},
    {kExampleCommandMeter, 2},
};
// clang-format on

constexpr MenuTemplate kExampleMenuTemplate{kExampleMenu, kExampleMenuEntries};
constexpr ToolBarTemplate kExampleToolBarTemplate{kExampleToolBar, kExampleToolBarButtons};

}  // namespace

// A new example dialog needs only a row in kExampleTemplates to be registered here; a further menu
// or toolbar needs its own call below the loop.
void registerExampleDialogs() {
    for (const DialogTemplate& t : kExampleTemplates) {
        registerDialogTemplate(t);
    }
    registerMenuTemplate(kExampleMenuTemplate);
    registerToolBarTemplate(kExampleToolBarTemplate);
}
