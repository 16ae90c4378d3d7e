/*
 * Runs a ConfigLoader inside a modal window. OnInitDialog starts the load; after that the timer
 * and the posted wake messages both lead to runSteps, which advances the loader until it reports
 * that it has finished and then closes the window with IDOK. The loader calls back through
 * showStatus, warn and wake, and the stepping flags keep one step from starting inside another.
 */
#include "ui/helperdialogs/loading_config_dlg.h"

#include "res/dialogs/loading_config_template.h"
#include "settings/trace.h"
#include "ui/framework/message_box.h"
#include "ui/framework/window_messages.h"
#include "ui/helperdialogs/running_progress.h"

LoadingConfigDlg::LoadingConfigDlg(ConfigLoadLink& link, QWidget* parent)
    : Dialog(registerLoadingConfigTemplate(), parent), loader_(link, *this) {}

LoadingConfigDlg::~LoadingConfigDlg() {
    loader_.cancel();
}

bool LoadingConfigDlg::OnInitDialog() {
    debugPrintf("\nLoadingConfigDlg::OnInitDialog()\n");
    startRunningProgress(item(kLoadingConfigProgress));
    if (mode != StatusOnly) {
        // A device takes precedence over a file and switches the mode to SendDevice.
        if (device != nullptr) {
            mode = SendDevice;
            loader_.startSend(*device);
        } else if (configFile != nullptr && targetList != nullptr) {
            loader_.startApply(*configFile, *targetList);
        }
    }
    Dialog::OnInitDialog();
    if (!status.empty()) setItemText(kLoadingConfigStatus, status);
    setWindowTitle(QString::fromStdWString(caption));
    setTimer(kStepTimer, kStepPeriodMs);
    // Asks for the first step at once instead of waiting for the first timer tick.
    if (mode != StatusOnly) wake();
    return true;
}

void LoadingConfigDlg::OnTimer(TimerId id) {
    if (id == kStepTimer) runSteps();
}

void LoadingConfigDlg::runSteps() {
    // Cleared before stepping, so a wake that comes during the step posts a new message instead of
    // being lost.
    wakePosted_ = false;
    if (mode == StatusOnly || isDestroyed()) return;
    // A warning box runs a nested event loop; a step asked for meanwhile runs after it.
    if (stepping_) {
        stepAgain_ = true;
        return;
    }
    stepping_ = true;
    bool finished = false;
    do {
        stepAgain_ = false;
        finished = loader_.step();
    } while (stepAgain_ && !finished);
    stepping_ = false;
    if (finished) {
        killTimer(kStepTimer);
        endDialog(IDOK);
    }
}

void LoadingConfigDlg::OnCancel() {
    loader_.cancel();
    killTimer(kStepTimer);
    Dialog::OnCancel();
}

void LoadingConfigDlg::showStatus(const std::wstring& text) {
    setItemText(kLoadingConfigStatus, text);
}

void LoadingConfigDlg::warn(const std::wstring& text, const std::wstring& title) {
    killTimer(kStepTimer);
    messageBox(this, text, title, MessageBoxIcon::Exclamation);
    if (!isDestroyed()) setTimer(kStepTimer, kStepPeriodMs);
}

void LoadingConfigDlg::wake() {
    // exchange returns the old value: the first of several wakes posts, and the others find true
    // and return until runSteps clears the flag.
    if (wakePosted_.exchange(true)) return;
    postToWindow(handle(),
                 [](DialogCore& window) { static_cast<LoadingConfigDlg&>(window).runSteps(); });
}
