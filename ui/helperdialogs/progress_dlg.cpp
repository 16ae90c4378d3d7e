/*
 * Sends a task command to a device, waits for the outcome and shows it in a message box. Replies
 * run onReply on the receiving thread, which leaves the outcome in the Shared block; the timer
 * reads the state there and opens the box or closes the window. The usual path is CommandToSend,
 * CommandSent, ResultArrived, while a refusal leads to CommandRefused. The callback holds Shared
 * weakly, so a reply that comes after the dialog is gone does nothing.
 */
#include "ui/helperdialogs/progress_dlg.h"

#include <atomic>
#include <mutex>

#include "comm/conmon/link_callbacks.h"
#include "comm/device_requests.h"
#include "comm/hb_msg_packet.h"
#include "comm/vendor_message_ids.h"
#include "platform/text_encoding.h"
#include "res/dialogs/progress_template.h"
#include "settings/task_settings.h"
#include "settings/text_compare.h"
#include "settings/trace.h"
#include "ui/framework/message_box.h"
#include "ui/framework/message_texts.h"
#include "ui/helperdialogs/decode_reply.h"
#include "ui/helperdialogs/running_progress.h"

namespace {

// The notification setting that holds the result of the device's last task.
constexpr int kTaskResultSetting = 1;

}  // namespace

// What the reply callback shares with the dialog; the callback may outlive the dialog.
struct ProgressDlg::Shared {
    std::mutex mutex;  // guards device
    HarbrookDevice* device = nullptr;
    std::atomic<int> errorCode{0};
    std::atomic<int> resultIndex{0};
    std::atomic<int> state{Idle};  // written after the two above

    void onReply(const std::wstring& name, int kind, const HBMsgPacket& packet) {
        std::lock_guard lock(mutex);
        // Messages from other devices are dropped here, and so is everything once the destructor
        // has cleared device.
        if (device == nullptr || !equalsIgnoreCase(name, device->deviceName)) return;
        if (kind == SendTaskMsgCmdId) {
            if (!packet.isResponse()) return;
            if (packet.responseCode() != 0) {
                // The code is stored before the state, so a timer tick that sees CommandRefused
                // also sees the code that goes with it.
                errorCode = packet.responseCode();
                state = CommandRefused;
            } else {
                state = CommandSent;
            }
        } else if (kind == SendNotificationId) {
            // The device list page does not decode messages during the quiet window after a
            // change: decode the notification here so its result is the one just sent.
            decodeReplyInto(*device, kind, packet);
            resultIndex = device->notificationList != nullptr
                              ? device->notificationList->getInt(kTaskResultSetting)
                              : 1;
            state = ResultArrived;
        }
    }
};

ProgressDlg::ProgressDlg(QWidget* parent)
    : Dialog(registerProgressTemplate(), parent), shared_(std::make_shared<Shared>()) {}

ProgressDlg::~ProgressDlg() {
    if (callbacks != nullptr) callbacks->g_secondaryMessageCallback.set({});
    {
        // Taking the mutex waits for an onReply in progress, which may be using the device; later
        // calls find null and return.
        std::lock_guard lock(shared_->mutex);
        shared_->device = nullptr;
    }
    device = nullptr;
}

int ProgressDlg::state() const {
    return shared_->state;
}

bool ProgressDlg::OnInitDialog() {
    debugPrintf("\nProgressDlg::OnInitDialog()\n");
    startRunningProgress(item(kProgressBar));
    Dialog::OnInitDialog();
    {
        // Shared gets the device before the callback is registered, because a message heard while
        // device is still null would be dropped.
        std::lock_guard lock(shared_->mutex);
        shared_->device = device;
    }
    if (mode == 1) {
        onReply_ = [weak = std::weak_ptr<Shared>(shared_)](const std::wstring& name, int kind,
                                                           const HBMsgPacket& packet) {
            if (const auto shared = weak.lock()) shared->onReply(name, kind, packet);
        };
        if (callbacks != nullptr) callbacks->g_secondaryMessageCallback.set(onReply_);
        shared_->state = CommandToSend;
    } else {
        shared_->state = Idle;
    }
    if (!status.empty()) setItemText(kProgressStatus, status);
    setWindowTitle(QString::fromStdWString(caption));
    setTimer(kTimer, kPeriodMs);
    return true;
}

void ProgressDlg::OnTimer(TimerId id) {
    if (id != kTimer) return;
    const auto finish = [this](const std::wstring& text, MessageBoxIcon icon) {
        // The timer stops and the state goes idle before the box opens, since the box runs its own
        // event loop and another tick there would open a second one.
        killTimer(kTimer);
        shared_->state = Idle;
        messageBox(this, text, kTitleLoadAudioFiles, icon);
        endDialog(IDOK);
    };
    switch (shared_->state.load()) {
        case CommandToSend:
            if (device != nullptr) {
                // Set before the request is queued: a quick refusal could otherwise be overwritten
                // with CommandSent and never shown.
                shared_->state = CommandSent;
                queueDeviceRequest(SendTaskMsgCmdId, device, &taskCommandTable[1], {}, -1,
                                   onReply_);
            }
            break;
        case CommandRefused:
            finish(kTextMessageErrorPrefix +
                       fromUtf8(HBMsgPacket::responseCodeName(shared_->errorCode)),
                   MessageBoxIcon::Exclamation);
            return;
        case ResultArrived:
            finish(taskResultText(shared_->resultIndex), MessageBoxIcon::Information);
            return;
        default:
            break;
    }
    // A countdown of -1 never closes the dialog and 0 closes it on this tick; 5 reaches 0 on the
    // fifth tick, about one second after the start.
    if (closeCountdown != -1 && (closeCountdown == 0 || --closeCountdown == 0)) {
        killTimer(kTimer);
        shared_->state = Idle;
        endDialog(IDOK);
    }
}
