// Menus, toolbars and status bars by command id.

#include "ui/framework/command_bars.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "res/dialogs/example_dialogs.h"
#include "tests/ui/framework/gui_test_support.h"
#include "ui/framework/dialog.h"
#include "ui/framework/image_list.h"

namespace {

// Gives each test a created example dialog, its command bars, an image list and a log of the
// commands that ran.
class CommandBarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerExampleDialogs();
        ASSERT_TRUE(window.create());
        // Each handler logs its own id, so `ran` shows which commands ran and in what order. 7000
        // and 7001 are the ids the tests give to the menu items they add themselves.
        for (const int command : {kExampleCommandExit, kExampleCommandIdentify,
                                  kExampleCommandRefresh, kExampleCommandMeter, 7000, 7001}) {
            window.setCommandHandler(command, [this, command] { ran.push_back(command); });
        }
        // Three plain squares with the hues 0, 100 and 200, which makes 0 to 2 the valid image
        // indices.
        for (int i = 0; i < 3; ++i) {
            QPixmap image(24, 24);
            image.fill(QColor::fromHsv(i * 100, 255, 255));
            images.add(image);
        }
    }

    // `bars` is built on `window`, so it must be declared after it: members are destroyed in
    // reverse order, and the bars go first.
    Dialog window{kExampleDialog};
    CommandBars bars{window};
    ImageList images{QSize(24, 24)};
    std::vector<int> ran;
};

TEST_F(CommandBarsTest, MenuFromItsTemplateRunsCommandsById) {
    ASSERT_TRUE(bars.loadMenu(kExampleMenu));
    // No menu template has the id 4242. The failed load leaves the earlier menu in place, as the
    // lookup of its submenu shows.
    EXPECT_FALSE(bars.loadMenu(4242));
    QMenu* device = bars.subMenu(1);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->title(), QStringLiteral("&Device"));
    // A separator counts as an action here, so three commands and one separator make four.
    EXPECT_EQ(device->actions().size(), 4);

    EXPECT_TRUE(bars.trigger(kExampleCommandRefresh));
    bars.enableCommand(kExampleCommandIdentify, false);
    EXPECT_FALSE(bars.isCommandEnabled(kExampleCommandIdentify));
    EXPECT_FALSE(bars.trigger(kExampleCommandIdentify)) << "a greyed item runs nothing";
    bars.checkCommand(kExampleCommandMeter, true);
    EXPECT_TRUE(bars.isCommandChecked(kExampleCommandMeter));
    bars.setCommandText(kExampleCommandMeter, L"Audio Meter Disable");
    EXPECT_EQ(bars.commandText(kExampleCommandMeter), L"Audio Meter Disable");
    // Only the refresh is logged: the disabled command was refused, and setting a check mark or a
    // text runs no handler.
    EXPECT_EQ(ran, std::vector<int>{kExampleCommandRefresh});
}

TEST_F(CommandBarsTest, MenuItemsAreInsertedAfterACommandAndRemoved) {
    bars.loadMenu(kExampleMenu);
    ASSERT_NE(bars.insertAfter(kExampleCommandRefresh, 7000, L"Capabilities"), nullptr);
    EXPECT_EQ(bars.insertAfter(4242, 7001, L"Nowhere"), nullptr);
    QMenu* device = bars.subMenu(1);
    // The new item stands right behind Refresh, which is at position 1, and pushes the template's
    // separator from 2 to 3.
    EXPECT_EQ(device->actions()[2]->text(), QStringLiteral("Capabilities"));
    bars.appendSeparator(device);
    bars.append(device, 7001, L"Settings");
    // The four template entries, the inserted item, the appended separator and the appended item
    // make 7. The two removals below bring that to 5.
    EXPECT_EQ(device->actions().size(), 7);

    EXPECT_TRUE(bars.removeAt(device, 3));  // the template's separator
    EXPECT_TRUE(bars.removeCommand(7000));
    EXPECT_FALSE(bars.removeCommand(7000));
    EXPECT_EQ(bars.action(7000), nullptr);
    EXPECT_EQ(device->actions().size(), 5);
    EXPECT_TRUE(bars.trigger(7001));
    EXPECT_EQ(ran, std::vector<int>{7001});
}

TEST_F(CommandBarsTest, ToolBarButtonsSlotsAndToolTips) {
    ASSERT_TRUE(bars.loadToolBar(kExampleToolBar, &images));
    window.show();
    processPendingEvents();
    EXPECT_EQ(bars.buttonCount(), 4);
    EXPECT_EQ(bars.buttonCommand(0), kExampleCommandRefresh);
    // Position 2 counts as a button but has no command, which reads as 0. That makes it the place
    // where a widget can be put below.
    EXPECT_EQ(bars.buttonCommand(2), 0);

    bars.setButtonImage(kExampleCommandMeter, 1);
    EXPECT_EQ(bars.buttonImage(kExampleCommandMeter), 1);
    bars.setToolTip(kExampleCommandIdentify, L"Identify");
    EXPECT_EQ(bars.toolTip(kExampleCommandIdentify), L"Identify");
    bars.showButton(kExampleCommandIdentify, false);
    EXPECT_FALSE(bars.action(kExampleCommandIdentify)->isVisible());

    auto* status = new QLabel(QStringLiteral("Status "));
    EXPECT_FALSE(bars.setSlot(0, status, 50)) << "a button is no slot";
    ASSERT_TRUE(bars.setSlot(2, status, 80));
    // The layout has to run before the label's width can be measured.
    processPendingEvents();
    EXPECT_EQ(status->parentWidget(), bars.toolBar());
    EXPECT_EQ(status->width(), 80);
    bars.setSlotWidth(2, 0);
    EXPECT_EQ(bars.slotWidth(2), 0);

    bars.enableCommand(kExampleCommandRefresh, false);
    EXPECT_FALSE(bars.action(kExampleCommandRefresh)->isEnabled());
    // The button must be enabled again before the click, since a disabled Qt button ignores the
    // mouse.
    bars.enableCommand(kExampleCommandRefresh, true);
    auto* button = qobject_cast<QToolButton*>(
        bars.toolBar()->widgetForAction(bars.action(kExampleCommandRefresh)));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(ran, std::vector<int>{kExampleCommandRefresh});
    EXPECT_GT(window.clientWidget()->y(), 0) << "the toolbar lies above the client";
}

TEST_F(CommandBarsTest, DropDownButtonReportsItsArrow) {
    bars.loadToolBar(kExampleToolBar, &images);
    QMenu menu;
    menu.addAction(QStringLiteral("Choice"));
    bars.setDropDown(kExampleCommandMeter, &menu);
    bool dropped = false;
    // This handler is registered for the drop-down notification of the same command that already
    // has a plain handler from SetUp.
    window.setCommandHandler(kExampleCommandMeter, ControlNotify::DropDown,
                             [&] { dropped = true; });
    // Emitting the signal by hand stands for opening the menu, so no popup has to appear on the
    // screen.
    emit menu.aboutToShow();
    EXPECT_TRUE(dropped);
}

TEST_F(CommandBarsTest, StatusBarPanesAndClicks) {
    const int indicators[] = {32827, 32824};
    bars.createStatusBar(59393, indicators);
    window.show();
    bars.setPaneText(32827, L"PRI+CTRL IP Addr: 10.0.0.1");
    bars.setPaneWidth(32824, 120, false);
    EXPECT_EQ(bars.paneText(32827), L"PRI+CTRL IP Addr: 10.0.0.1");
    processPendingEvents();
    int clicks = 0;
    // Clicks arrive under the id of the status bar, not that of a pane; `lastClickedPane` then
    // tells which pane was hit.
    window.setCommandHandler(59393, [&] { ++clicks; });
    QWidget* pane = nullptr;
    // The pane is found by its empty text: 32827 was given one above, while 32824 got only a
    // width.
    for (QLabel* label : bars.statusBar()->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) pane = label;
    }
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->width(), 120);
    QTest::mouseClick(pane, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(bars.lastClickedPane(), 32824);
    EXPECT_GT(bars.statusBar()->y(), window.clientWidget()->y());
}

TEST_F(CommandBarsTest, PopupMenuFromATemplate) {
    // The popup is built from the template alone, without `bars`, and belongs to the caller.
    const std::unique_ptr<QMenu> popup = buildPopupMenu(kExampleMenu, 1);
    ASSERT_NE(popup, nullptr);
    // Each command's id travels in the data of its action, which is how a caller can tell what was
    // chosen.
    EXPECT_EQ(popup->actions()[0]->data().toInt(), kExampleCommandIdentify);
    EXPECT_EQ(buildPopupMenu(kExampleMenu, 2), nullptr);
}

}  // namespace
