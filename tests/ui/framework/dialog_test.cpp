/*
 * Drives dialogs through their whole life: modal and modeless runs, closing by button, key or
 * close box, timers, control notifications and the allocation of window timer ids. The dialog
 * under test appends a word to the test's log in its overrides, so one vector comparison checks
 * both which of them ran and in what order. Tests of a modal run set a timer before doModal(),
 * because that call blocks and the test can then act only from a callback inside its loop. Tests
 * of a modeless window create it first and then process events until the state they wait for is
 * reached.
 */
#include "ui/framework/dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <vector>

#include "res/dialogs/example_dialogs.h"
#include "tests/ui/framework/gui_test_support.h"
#include "ui/framework/window_timer_ids.h"

namespace {

// Records its life: initialisation, OK, cancel, destruction, timers and deletion.
class LifeDialog : public Dialog {
public:
    explicit LifeDialog(std::vector<std::string>& log, QWidget* parent = nullptr)
        : Dialog(kExampleDialog, parent), log_(log) {}
    // Writes through the log reference, so the log has to be declared before the dialog and
    // outlive it.
    ~LifeDialog() override { log_.push_back("deleted"); }

    bool OnInitDialog() override {
        log_.push_back("init");
        return Dialog::OnInitDialog();
    }
    void OnOK() override {
        log_.push_back("ok");
        Dialog::OnOK();
    }
    void OnCancel() override {
        log_.push_back("cancel");
        // A set onCancel replaces the base handling altogether, so the callback itself has to
        // close the window if the test wants it closed.
        if (onCancel) {
            onCancel();
        } else {
            Dialog::OnCancel();
        }
    }
    void OnDestroy() override { log_.push_back("destroy"); }
    void OnTimer(TimerId id) override {
        log_.push_back("timer " + std::to_string(id));
        // Runs after the id is logged, so "timer 3" stands before whatever the callback sets off.
        if (onTimer) onTimer(id);
    }

    std::function<void()> onCancel;
    std::function<void(TimerId)> onTimer;

private:
    std::vector<std::string>& log_;
};

class DialogLifecycleTest : public testing::Test {
protected:
    // Runs before each test of the fixture, so the same templates are registered repeatedly; the
    // registry accepts a template it already holds.
    void SetUp() override { registerExampleDialogs(); }
    std::vector<std::string> log;
};

TEST_F(DialogLifecycleTest, ModalRunEndsWithTheResultGivenFromATimer) {
    LifeDialog dialog(log);
    dialog.onTimer = [&](TimerId id) {
        // Killed before the dialog ends, so that another 1 ms tick cannot put a second "timer 3"
        // into the log, which is compared exactly.
        dialog.killTimer(id);
        dialog.endDialog(7);
    };
    // Set before the window exists. The timer has to survive until the modal loop runs, since
    // nothing else here would end it; the log shows "init" ahead of the tick.
    dialog.setTimer(3, 1);
    EXPECT_EQ(dialog.doModal(), 7);
    EXPECT_EQ(log, (std::vector<std::string>{"init", "timer 3", "destroy"}));
    EXPECT_EQ(dialog.doModal(), -1);  // a dialog object runs modally once
}

TEST_F(DialogLifecycleTest, ButtonsAndKeysRunOkAndCancel) {
    struct Case {
        const char* name;
        std::function<void(LifeDialog&)> act;
        int result;
        const char* handler;
    };
    const Case cases[] = {
        {"OK button", [](LifeDialog& d) { static_cast<QPushButton*>(d.item(IDOK))->click(); }, IDOK,
         "ok"},
        {"Cancel button",
         [](LifeDialog& d) { static_cast<QPushButton*>(d.item(IDCANCEL))->click(); }, IDCANCEL,
         "cancel"},
        {"Escape", [](LifeDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDCANCEL, "cancel"},
        {"Enter on the default button", [](LifeDialog& d) { QTest::keyClick(&d, Qt::Key_Return); },
         IDOK, "ok"},
        {"Enter without a default button",
         [](LifeDialog& d) {
             // With the OK button hidden, Enter has no visible default button to press and still
             // has to arrive at OnOK().
             d.item(IDOK)->hide();
             QTest::keyClick(&d, Qt::Key_Enter);
         },
         IDOK, "ok"},
        {"Enter on the focused Cancel button",
         [](LifeDialog& d) {
             // Enter goes to the button with the focus before the default one, so the result is
             // IDCANCEL although OK is the dialog's default.
             d.item(IDCANCEL)->setFocus();
             QTest::keyClick(&d, Qt::Key_Return);
         },
         IDCANCEL, "cancel"},
        {"close box", [](LifeDialog& d) { d.close(); }, IDCANCEL, "cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog of the previous round wrote "deleted" when it left the loop body, after that
        // round's comparison. Clearing here keeps that word out of this round's log.
        log.clear();
        LifeDialog dialog(log);
        dialog.onTimer = [&](TimerId id) {
            dialog.killTimer(id);
            c.act(dialog);
        };
        dialog.setTimer(1, 1);
        EXPECT_EQ(dialog.doModal(), c.result);
        EXPECT_EQ(log, (std::vector<std::string>{"init", "timer 1", c.handler, "destroy"}));
    }
}

TEST_F(DialogLifecycleTest, NestedModalLoopKeepsTheOuterTimersRunning) {
    LifeDialog outer(log);
    int outerTicks = 0;
    outer.onTimer = [&](TimerId id) {
        if (id != 1) return;
        // Tick 1 opens the inner dialog and stays inside inner.doModal(). Ticks 2 and 3 arrive
        // while this handler is still on the stack and only raise the count.
        if (++outerTicks == 1) {
            std::vector<std::string> innerLog;
            LifeDialog inner(innerLog, &outer);
            inner.onTimer = [&](TimerId) {
                // The inner dialog ends only once the outer timer has ticked under it. If the
                // nested loop held back the outer timer, outerTicks would stay at 1 and the inner
                // run would not end.
                if (outerTicks >= 3) inner.endDialog(IDOK);
            };
            inner.setTimer(2, 1);
            EXPECT_EQ(inner.doModal(), IDOK);
            outer.endDialog(IDCANCEL);
        }
    };
    outer.setTimer(1, 1);
    EXPECT_EQ(outer.doModal(), IDCANCEL);
    EXPECT_GE(outerTicks, 3);
}

TEST_F(DialogLifecycleTest, ModelessWindowDeletesItselfAfterItIsDestroyed) {
    // QPointer turns null when the object is deleted, so the test can watch a deletion it does not
    // perform itself.
    QPointer<LifeDialog> dialog = new LifeDialog(log);
    ASSERT_TRUE(dialog->create());
    dialog->show();
    EXPECT_TRUE(dialog->isModeless());
    EXPECT_TRUE(dialog->destroyWindow());
    // The object outlives its window until events are processed, which makes these calls valid.
    // The second call returns false, and the log below holds "destroy" just once.
    EXPECT_FALSE(dialog->destroyWindow());
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(processEventsUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(log, (std::vector<std::string>{"init", "destroy", "deleted"}));
}

TEST_F(DialogLifecycleTest, ModelessWindowClosedFromItsOwnTimerDeletesItself) {
    QPointer<LifeDialog> dialog = new LifeDialog(log);
    dialog->onCancel = [&] { dialog->destroyWindow(); };
    // The window is destroyed while its own onTimer is running. The deletion has to wait until
    // this call has returned, or the function being executed would be freed under itself.
    dialog->onTimer = [&](TimerId) { dialog->OnCancel(); };
    ASSERT_TRUE(dialog->create());
    dialog->show();
    // The timer is not killed by hand; the single "timer 101" in the log shows that it stopped
    // with the window.
    dialog->setTimer(101, 1);
    ASSERT_TRUE(processEventsUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(log, (std::vector<std::string>{"init", "timer 101", "cancel", "destroy", "deleted"}));
}

TEST_F(DialogLifecycleTest, ModelessCancelHidesTheWindowByDefault) {
    auto* dialog = new LifeDialog(log);
    ASSERT_TRUE(dialog->create());
    dialog->show();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->isDestroyed());
    // The close only hid the window, so it is destroyed explicitly. Processing the events then
    // deletes the object while the fixture's log, which its destructor writes to, still exists.
    dialog->destroyWindow();
    processPendingEvents();
}

TEST_F(DialogLifecycleTest, TimersCallOnTimerWithTheirIdsUntilKilled) {
    LifeDialog dialog(log);
    ASSERT_TRUE(dialog.create());
    int fives = 0;
    int sevens = 0;
    // Every id other than 5 counts as a seven, so a stray id would show up in the wrong counter
    // rather than be lost.
    dialog.onTimer = [&](TimerId id) { ++(id == 5 ? fives : sevens); };
    EXPECT_EQ(dialog.setTimer(5, 1), 5u);
    dialog.setTimer(7, 1);
    dialog.setTimer(7, 2);  // restarts id 7 with another period; still one timer
    ASSERT_TRUE(processEventsUntil([&] { return fives >= 3 && sevens >= 3; }));
    EXPECT_TRUE(dialog.killTimer(5));
    EXPECT_FALSE(dialog.killTimer(5));
    EXPECT_FALSE(dialog.hasTimer(5));
    EXPECT_TRUE(dialog.hasTimer(7));
    const int fivesAtKill = fives;
    const int sevensNow = sevens;
    // Waiting for three more ticks of timer 7 gives timer 5 time to fire as well. Its unchanged
    // count then proves the kill without measuring time.
    ASSERT_TRUE(processEventsUntil([&] { return sevens >= sevensNow + 3; }));
    EXPECT_EQ(fives, fivesAtKill);
    dialog.destroyWindow();
    // Timer 7 was still running, so this shows that destroying the window removes the timers left
    // on it.
    EXPECT_FALSE(dialog.hasTimer(7));
}

TEST_F(DialogLifecycleTest, ControlNotificationsReachTheCommandHandlers) {
    LifeDialog dialog(log);
    ASSERT_TRUE(dialog.create());
    dialog.show();
    std::vector<std::string> commands;
    dialog.setCommandHandler(kExampleEnableCheck, [&] { commands.push_back("check"); });
    dialog.setCommandHandler(kExampleModeCombo, ControlNotify::SelectionChanged,
                             [&] { commands.push_back("combo"); });
    dialog.setCommandHandler(kExampleNameEdit, ControlNotify::TextChanged,
                             [&] { commands.push_back("edit"); });
    dialog.setCommandHandler(kExampleStatusLabel, ControlNotify::DoubleClicked,
                             [&] { commands.push_back("label"); });
    dialog.setCommandHandler(32774, [&] { commands.push_back("menu"); });

    static_cast<QAbstractButton*>(dialog.item(kExampleEnableCheck))->click();
    auto* combo = static_cast<QComboBox*>(dialog.item(kExampleModeCombo));
    combo->addItems({"A", "B"});
    combo->setCurrentIndex(1);  // a program change: no notification
    // The index is 1 here, so Up moves to 0. This change comes from the keyboard and is reported,
    // unlike the one above.
    QTest::keyClick(combo, Qt::Key_Up);
    auto* edit = dialog.item(kExampleNameEdit);
    static_cast<QLineEdit*>(edit)->setText("program");  // no notification
    // A single key gives a single "edit"; a longer text would report once per character and break
    // the exact comparison below.
    QTest::keyClicks(edit, "x");
    QTest::mouseDClick(dialog.item(kExampleStatusLabel), Qt::LeftButton);
    // Commands can also be sent in directly, without a control. The result tells whether a handler
    // was found: 32774 has one, 32775 has none.
    EXPECT_TRUE(dialog.OnCommand(32774, ControlNotify::Clicked));
    EXPECT_FALSE(dialog.OnCommand(32775, ControlNotify::Clicked));

    EXPECT_EQ(commands, (std::vector<std::string>{"check", "combo", "edit", "label", "menu"}));
    dialog.destroyWindow();
}

TEST(WindowTimerIdTest, WindowsTakeConsecutiveIdsFrom101AndWrapTo100) {
    // The value set counts as the last one used, so the next id taken after 100 is 101.
    setNextWindowTimerId(100);
    EXPECT_EQ(takeWindowTimerId(), 101u);
    EXPECT_EQ(takeWindowTimerId(), 102u);
    // One below the largest id: the first take gives the largest, and the next wraps to 100
    // instead of 0, so small ids are not handed out after an overflow.
    setNextWindowTimerId(~TimerId{0} - 1);
    EXPECT_EQ(takeWindowTimerId(), ~TimerId{0});
    EXPECT_EQ(takeWindowTimerId(), 100u);
    EXPECT_EQ(takeWindowTimerId(), 101u);
    // The counter is shared by the whole program, so it is put back for the tests that follow.
    setNextWindowTimerId(100);
}

}  // namespace
