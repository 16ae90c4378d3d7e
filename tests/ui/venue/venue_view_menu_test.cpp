// The VenueView pop-up through the command bars: the registry's separator and view items land
// behind the pop-up's own two items and leave again with the views.

#include "ui/venue/venue_view_menu.h"

#include <gtest/gtest.h>

#include <QAction>

#include "res/dialogs/example_dialogs.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/dialog.h"

namespace {

// Separators become "-", so one vector compares both the order of the items and where the
// separator stands.
std::vector<std::wstring> entries(const QMenu& menu) {
    std::vector<std::wstring> texts;
    for (const QAction* action : menu.actions())
        texts.push_back(action->isSeparator() ? L"-" : action->text().toStdWString());
    return texts;
}

VenueViewDevice device(bool demo = false) {
    VenueViewDevice entry;
    entry.identity = {L"0x1", L"d", L"d", L"618", L"", demo, true};
    return entry;
}

TEST(VenueViewMenuBar, ItemsFollowTheViews) {
    registerExampleDialogs();
    auto* window = new Dialog(kExampleDialog, nullptr);
    window->create();
    {
        // The inner scope ends before destroyWindow(): registry, menu, pop-up and bars are
        // destroyed in that order, so neither the registry's menu pointer nor the bars' window
        // reference outlives its target.
        CommandBars bars(*window);
        QMenu popup;
        bars.append(&popup, 32900, L"Create");
        bars.append(&popup, 32901, L"Delete");
        VenueViewMenuBar menu(bars, &popup);
        VenueViewRegistry registry;
        registry.addDevice(L"Stage", device());
        // Attached between two adds: "Stage" must come from the attaching itself, "Hall" from the
        // later add.
        registry.attachMenu(&menu);
        registry.addDevice(L"Hall", device());
        registry.addDevice(L"Demo", device(true));
        // "Demo" is registered too but stays out, since the menu lists demo and other views
        // separately.
        EXPECT_EQ(entries(popup),
                  (std::vector<std::wstring>{L"Create", L"Delete", L"-", L"Stage", L"Hall"}));
        registry.removeView(L"Stage", false);
        EXPECT_EQ(entries(popup), (std::vector<std::wstring>{L"Create", L"Delete", L"-", L"Hall"}));
        registry.rebuildMenu(true);
        EXPECT_EQ(entries(popup), (std::vector<std::wstring>{L"Create", L"Delete", L"-", L"Demo"}));
        // The last listed view takes the separator with it, although "Hall" is still registered.
        registry.removeView(L"Demo", true);
        EXPECT_EQ(entries(popup), (std::vector<std::wstring>{L"Create", L"Delete"}));
    }
    window->destroyWindow();
}

}  // namespace
