/*
 * Checks that messageBox() passes its request to the installed hook and returns the hook's answer,
 * whichever thread asks. The fixture's hook records each request, notes the thread it runs on and
 * replies with a value the test chooses beforehand. The hook is shared by the program, so the
 * former one is put back after each test.
 */
#include "ui/framework/message_box.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "tests/ui/framework/gui_test_support.h"
#include "ui/framework/dialog_ids.h"
#include "ui/framework/message_texts.h"

namespace {

class MessageBoxTest : public testing::Test {
protected:
    void SetUp() override {
        previous = setMessageBoxHook([this](const MessageBoxRequest& request) {
            seen.push_back(request);
            // Starts true and is only ever narrowed, so one call on another thread leaves it false
            // for the rest of the test.
            onUiThread =
                onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            return answer;
        });
    }
    void TearDown() override { setMessageBoxHook(previous); }

    MessageBoxHook previous;
    std::vector<MessageBoxRequest> seen;
    int answer = IDOK;
    bool onUiThread = true;
};

TEST_F(MessageBoxTest, HookSeesTheBoxAndAnswersIt) {
    answer = IDNO;
    const int result = messageBox(nullptr, kTextChannelGroups, kTitleChannelGroups,
                                  MessageBoxIcon::Question, MessageBoxButtons::YesNo);
    EXPECT_EQ(result, IDNO);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text,
              L"Changing group configuration will reset the Dante Channel Labels and may cause "
              L"audio routes to be unsubscribed.\n\nProceed?");
    EXPECT_EQ(seen[0].title, L"Channel Groups");
    EXPECT_EQ(seen[0].icon, MessageBoxIcon::Question);
    EXPECT_EQ(seen[0].buttons, MessageBoxButtons::YesNo);
}

TEST_F(MessageBoxTest, BoxAskedOnAnotherThreadIsShownOnTheUiThread) {
    answer = IDCANCEL;
    // Zero means no answer yet, so the hook's answer has to be nonzero for the wait below to end.
    std::atomic<int> result{0};
    std::thread asker([&] {
        result = messageBox(
            nullptr, kTextDeviceConnectionFailure,
            std::wstring(kTitleWarningDevicePrefix) + L"Desk-1" + kTitleWarningDeviceSuffix,
            MessageBoxIcon::Exclamation, MessageBoxButtons::OkCancel);
    });
    // This thread has to process events while the other one waits for its answer; joining first
    // would block both.
    ASSERT_TRUE(processEventsUntil([&] { return result.load() != 0; }));
    asker.join();
    EXPECT_EQ(result.load(), IDCANCEL);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, L"Warning (Desk-1)");
    EXPECT_EQ(seen[0].text, L"Device connection failure.\nIs the device offline?");
    EXPECT_TRUE(onUiThread);
}

TEST_F(MessageBoxTest, SettingAHookReturnsTheOneItReplaces) {
    MessageBoxHook mine = setMessageBoxHook([](const MessageBoxRequest&) { return IDYES; });
    EXPECT_EQ(messageBox(nullptr, L"a", L"b", MessageBoxIcon::Information), IDYES);
    ASSERT_TRUE(mine);
    setMessageBoxHook(mine);
    EXPECT_EQ(messageBox(nullptr, L"a", L"b", MessageBoxIcon::Information), IDOK);
    // The first box went to the replacement hook, so only the second one was recorded.
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
