// The flat-window pattern on DeviceDlg611 without a network: a missing list hides its group
// with the frame, a category the window does not show only asks for the refresh, a frame
// shrinks to its last visible row and the window to its frames; the help marks' tool tip.

#include "ui/models/flat_window.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QToolBar>

#include "models/model_factory.h"
#include "res/dialogs/device_611_dialog.h"
#include "res/dialogs/example_dialogs.h"
#include "tests/ui/framework/gui_test_support.h"
#include "ui/framework/window_rect.h"
#include "ui/models/device_dlg_611.h"

namespace {

class FlatWindowTest : public testing::Test {
protected:
    // Opens the window on a fresh model with no network behind it. The device is assigned before
    // create(), and withButtons = false drops the button list before that, so the window never
    // sees the list.
    DeviceDlg611& open(bool withButtons = true) {
        device =
            createDeviceModel({L"Harbrook", L"flat-611", L"flat-611", L"611", L"", true, true});
        if (!withButtons) device->buttonList.reset();
        window = new DeviceDlg611();
        window->device = device.get();
        window->create();
        window->show();
        processPendingEvents();
        return *window;
    }
    // A test that never called open() leaves window null. Otherwise the window goes first and its
    // pending events run while device, which it points to without owning, still exists.
    void TearDown() override {
        if (window != nullptr) window->destroyWindow();
        processPendingEvents();
    }

    DevicePtr device;
    DeviceDlg611* window = nullptr;
};

TEST_F(FlatWindowTest, MissingListHidesItsGroupWithTheFrame) {
    DeviceDlg611& w = open(false);
    EXPECT_FALSE(w.item(k611ButtonGroup)->isVisible());
    for (const int id : k611Buttons) {
        EXPECT_FALSE(w.item(id)->isVisible());
    }
    for (const int id : k611ButtonLabels) {
        EXPECT_FALSE(w.item(id)->isVisible());
    }
    EXPECT_TRUE(w.item(k611SystemGroup)->isVisible());
}

TEST_F(FlatWindowTest, CategoryTheWindowDoesNotShowOnlyAsksForTheRefresh) {
    DeviceDlg611& w = open();
    // Discards any request left over from opening, so the 1 read below can only come from
    // onSettingChanged().
    w.takeRefreshPending();
    w.onSettingChanged(SettingsListType::Status, {});
    EXPECT_EQ(w.takeRefreshPending(), 1);
}

TEST_F(FlatWindowTest, FrameShrinksToItsLastVisibleRowAndTheWindowToItsFrames) {
    DeviceDlg611& w = open();
    QWidget* box = w.item(k611SystemGroup);
    QWidget* label = w.item(k611SystemLabels[0]);
    QWidget* lastKept = w.item(k611System[1]);
    // Hiding the third control leaves the second, lastKept, as the lowest visible row the frame
    // has to enclose.
    w.system[2].setState(ControlState::Hidden);
    shrinkGroupBox(w.system[0], label, lastKept);
    const WindowRect frame = windowRect(box);
    // The space below the last row must equal the space above the first label: with the label 20
    // pixels under the frame's top, the frame ends 20 pixels under lastKept.
    EXPECT_EQ(frame.bottom - windowRect(lastKept).bottom, windowRect(label).top - frame.top);

    // Runs after the shrink because the window is fitted to the frame's new bottom edge. The
    // margin below the frame then matches the gap between tool bar and headphone group, and the
    // right margin matches the left one.
    fitWindowToBoxes(w, w.item(k611HeadphoneGroup), box, w.item(k611MicGroup), box);
    EXPECT_EQ(windowRect(&w).bottom - frame.bottom,
              windowRect(w.item(k611HeadphoneGroup)).top - windowRect(w.bars().toolBar()).bottom);
    EXPECT_EQ(windowRect(&w).right - frame.right,
              windowRect(w.item(k611MicGroup)).left - windowRect(&w).left);
}

TEST(HelpTipsTest, EachMarkGetsItsTextAndIsDrawnBold) {
    registerExampleDialogs();
    Dialog window(kExampleDialog);
    ASSERT_TRUE(window.create());
    // An ordinary label of the example dialog serves as the mark, so the helper is tested apart
    // from any device window.
    const HelpTip tips[] = {{kExampleStatusLabel, kMuteLevelHelpText}};
    ToolTip* tip = setUpHelpTips(window, tips);
    EXPECT_TRUE(tip->isBalloon());
    EXPECT_EQ(tip->autoPopDelay(), 8000);
    EXPECT_EQ(tip->tipText(window.item(kExampleStatusLabel)), L"0 = Full Mute\n31 = Maximum Level");
    EXPECT_TRUE(window.item(kExampleStatusLabel)->font().bold());
    window.destroyWindow();
}

}  // namespace
