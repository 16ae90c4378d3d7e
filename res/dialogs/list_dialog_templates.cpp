/*
 * Lays out two device list dialogs and a filter toolbar as constant tables, then registers all
 * three in one guarded step. Both dialogs use the same ids for the label and the list, so code can
 * address those two controls alike in either, while the buttons between them and OK differ.
 */
#include "res/dialogs/list_dialog_templates.h"

#include "ui/framework/bar_templates.h"
#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kDeviceListControls[] = {
    {K::Label, kListDialogLabel, L"Select devices:", 7, 7, 286, 8, S::None},
    {K::ListView, kListDialogList, L"", 7, 18, 286, 150, S::None},
    {K::PushButton, kListDialogSelectAll, L"Select All", 7, 175, 60, 14, S::None},
    {K::PushButton, kListDialogDeselectAll, L"Deselect All", 71, 175, 60, 14, S::None},
    {K::DefPushButton, IDOK, L"OK", 179, 175, 55, 14, S::Group},
    {K::PushButton, IDCANCEL, L"Cancel", 238, 175, 55, 14, S::None},
};

// The buttons stand in a column right of the list: the list ends at 7 + 270 = 277, the buttons
// start at 283 and end at 343, which leaves a margin of 7 in the width of 350.
constexpr ControlTemplate kSortListControls[] = {
    {K::Label, kListDialogLabel, L"Select devices:", 7, 7, 336, 8, S::None},
    {K::ListView, kListDialogList, L"", 7, 18, 270, 171, S::None},
    {K::PushButton, kListDialogMoveUp, L"Move Up", 283, 18, 60, 14, S::None},
    {K::PushButton, kListDialogMoveDown, L"Move Down", 283, 36, 60, 14, S::None},
    {K::PushButton, kListDialogAddSpacer, L"Add Spacer", 283, 62, 60, 14, S::None},
    {K::PushButton, kListDialogDeleteSpacer, L"Delete Spacer", 283, 80, 60, 14, S::None},
    {K::DefPushButton, IDOK, L"OK", 283, 157, 60, 14, S::Group},
    {K::PushButton, IDCANCEL, L"Cancel", 283, 175, 60, 14, S::None},
};

// Slot positions matter here: the entries after the reload button have no command or image to tell
// them apart.
constexpr ToolBarButton kListToolBarButtons[] = {
    {kListToolReload, 0},
    {0, -1},  // widened to push the filter to the right end
    {0, -1},  // "Filter: "
    {0, -1},  // the filter box
};
// clang-format on

constexpr DialogTemplate kDeviceListTemplate = {kDeviceListDialog, L"Devices", 300, 196,
                                                kDeviceListControls};
constexpr DialogTemplate kSortListTemplate = {kDeviceListSortDialog, L"Devices", 350, 196,
                                              kSortListControls};
constexpr ToolBarTemplate kListToolBarTemplate{kListToolBar, kListToolBarButtons};

}  // namespace

void registerListDialogTemplates() {
    // The initializer of a local static runs on the first call only, so the three registrations
    // are not repeated; the value true merely gives the static something to hold.
    static const bool registered = [] {
        registerDialogTemplate(kDeviceListTemplate);
        registerDialogTemplate(kSortListTemplate);
        registerToolBarTemplate(kListToolBarTemplate);
        return true;
    }();
    (void)registered;
}
