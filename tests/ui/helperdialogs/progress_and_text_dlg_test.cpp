// The progress dialog (the task command, its refusal, the device's result, the countdown) and
// the text-entry dialog.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimer>
#include <vector>

#include "comm/conmon/link_callbacks.h"
#include "comm/crc8.h"
#include "comm/dante_api.h"
#include "comm/vendor_message_ids.h"
#include "models/model_factory.h"
#include "peers/harbrook/simulated_replies.h"
#include "settings/current_device.h"
#include "tests/ui/helperdialogs/dialog_test_support.h"
#include "ui/framework/message_texts.h"
#include "ui/helperdialogs/get_text_base_dlg.h"
#include "ui/helperdialogs/progress_dlg.h"
#include "ui/helperdialogs/routing_page.h"

namespace {

// The reply of a device to a message: 0x5A, id | 0x80, code, CRC.
HBMsgPacket reply(int id, std::uint8_t code) {
    std::vector<std::uint8_t> bytes = {0x5A, static_cast<std::uint8_t>(id | 0x80), code};
    bytes.push_back(crc8(bytes));
    HBMsgPacket packet;
    packet.assign(bytes);
    return packet;
}

class ProgressDlgTest : public testing::Test {
protected:
    void SetUp() override {
        g_danteApi = &api;
        device = createDeviceModel({L"Harbrook", L"m657", L"m657", L"657", L"", false, true});
        g_currentDevice = nullptr;
        device->protocolSupported = true;
    }
    void TearDown() override { g_danteApi = nullptr; }

    // Runs the dialog in mode 1; `device` answers the task command with `code` and, when it
    // took it, notifies the result `result`.
    int run(std::uint8_t code, int result) {
        ProgressDlg dialog;
        dialog.device = device.get();
        dialog.mode = 1;
        dialog.callbacks = &links;
        dialog.status = L"Loading audio files from the USB drive";
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            const auto popped = api.requestQueue.pop();
            if (!popped) return;
            answer.stop();
            EXPECT_EQ(popped->kind, SendTaskMsgCmdId);
            ASSERT_TRUE(popped->setting.has_value());
            EXPECT_EQ(popped->setting->id, 1);
            saveScreenshot(dialog, "progress");
            popped->callback(L"m657", SendTaskMsgCmdId, reply(SendTaskMsgCmdId, code));
            if (code != 0) return;
            DevicePtr sender = createDeviceModel(identityOf(*device));
            g_currentDevice = nullptr;
            sender->notificationList->setInt(1, result);
            g_secondaryMessageCallback.get()(
                L"M657", SendNotificationId,
                settingMessage(*sender, SettingsListType::Notification, {}, 1));
        });
        answer.start(10);
        return dialog.doModal();
    }

    DanteAPI api;
    LinkCallbacks links;  // the link's slots the dialog hears unsolicited messages through
    CallbackSlot<DeviceMessageCallback>& g_secondaryMessageCallback =
        links.g_secondaryMessageCallback;
    DevicePtr device;
    RecordedBoxes boxes;
};

TEST_F(ProgressDlgTest, TheDevicesResultIsShown) {
    EXPECT_EQ(run(0, 2), IDOK);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, L"USB Drive Not Found");
    EXPECT_EQ(boxes.boxes[0].title, kTitleLoadAudioFiles);
    EXPECT_EQ(boxes.boxes[0].icon, MessageBoxIcon::Information);
    EXPECT_FALSE(g_secondaryMessageCallback.get());
}

TEST_F(ProgressDlgTest, ARefusedCommandShowsItsResponseCode) {
    EXPECT_EQ(run(3, 0), IDOK);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, L"Message Error: Response Unsupported Command");
    EXPECT_EQ(boxes.boxes[0].icon, MessageBoxIcon::Exclamation);
}

TEST_F(ProgressDlgTest, TheCountdownClosesAWindowThatOnlyShows) {
    ProgressDlg dialog;
    dialog.device = device.get();
    dialog.closeCountdown = 3;
    EXPECT_EQ(dialog.doModal(), IDOK);
    EXPECT_TRUE(api.requestQueue.empty());
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(ProgressTexts, TaskResults) {
    EXPECT_EQ(taskResultText(0), L"Success");
    EXPECT_EQ(taskResultText(4), L"Files Corrupted");
    EXPECT_EQ(taskResultText(9), L"Failure (9)");
}

// OK returns the typed text; Cancel an empty one, also when something was typed.
TEST(GetTextBaseDlg, OkKeepsTheTextCancelEmptiesIt) {
    for (const bool ok : {true, false}) {
        GetTextBaseDlg dialog;
        dialog.caption = L"New View";
        dialog.prompt = L"View name:";
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_EQ(dialog.itemText(1886), L"View name:");
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New View"));
            dialog.setItemText(1874, L"B\u00fchne");
            if (ok) saveScreenshot(dialog, "get_text");
            if (ok) {
                dialog.OnOK();
            } else {
                dialog.OnCancel();
            }
        });
        EXPECT_EQ(dialog.doModal(), ok ? IDOK : IDCANCEL);
        EXPECT_EQ(dialog.text, ok ? L"B\u00fchne" : L"");
    }
}

TEST(RoutingPage, IsAPageWithItsCaption) {
    RoutingPage page;
    EXPECT_EQ(page.caption(), L"Routing");
}

}  // namespace
