#pragma once

// ProgressDlg (dialog 233, "Progress"): waits for a long task a device carries out on the
// program's command (loading audio files from a USB drive) and reports its result. In mode 1
// it sends the task command (SendTaskMsgCmdId) and waits for its reply and then for the
// device's notification with the result; in any other mode it only shows itself. A countdown
// (ticks of timer 8, 200 ms) closes it in any mode.
//
// While it is open it hears every unsolicited device message (the link's
// g_secondaryMessageCallback).
// The replies arrive on the receiving thread; they only set the dialog's state, which timer 8
// reads.

#include <memory>
#include <string>

#include "comm/device_request.h"
#include "settings/harbrook_device.h"
#include "ui/framework/dialog.h"
#include "ui/helperdialogs/helper_texts.h"

struct LinkCallbacks;

class ProgressDlg : public Dialog {
public:
    enum State {
        Idle = 0,
        CommandSent = 1,
        CommandToSend = 2,
        CommandRefused = 3,
        ResultArrived = 4
    };

    explicit ProgressDlg(QWidget* parent = nullptr);
    ~ProgressDlg() override;

    // Set by the creator before the window runs.
    HarbrookDevice* device = nullptr;
    std::wstring status;
    std::wstring caption = kCaptionProgress;
    int closeCountdown = -1;  // ticks until the dialog closes itself; -1 never
    int mode = 0;             // 1: send the task command
    // The link whose unsolicited messages mode 1 hears; none: only the command's reply.
    LinkCallbacks* callbacks = nullptr;

    bool OnInitDialog() override;
    void OnTimer(TimerId id) override;

    int state() const;

    static constexpr TimerId kTimer = 8;
    static constexpr int kPeriodMs = 200;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    DeviceMessageCallback onReply_;  // the task command's reply and the result notification
};
