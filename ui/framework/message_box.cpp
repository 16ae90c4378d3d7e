/*
 * Packs the caller's arguments into a request and has it answered by the installed hook or,
 * without one, by a modal QMessageBox. messageBox picks the thread, runHook picks who answers, and
 * showQtMessageBox translates between the request's enums, Qt's buttons and the ID codes. The hook
 * is shared between threads, so it is read and replaced under a mutex.
 */
#include "ui/framework/message_box.h"

#include <QMessageBox>
#include <mutex>

#include "ui/framework/dialog_ids.h"
#include "ui/framework/qt_text.h"
#include "ui/framework/ui_thread.h"

namespace {

struct HookState {
    std::mutex mutex;
    MessageBoxHook hook;
};

HookState& hookState() {
    static HookState state;
    return state;
}

// The answer of a box closed without a button: No for Yes/No, Cancel for OK/Cancel, else OK.
int dismissedAnswer(MessageBoxButtons buttons) {
    return buttons == MessageBoxButtons::YesNo      ? IDNO
           : buttons == MessageBoxButtons::OkCancel ? IDCANCEL
                                                    : IDOK;
}

QMessageBox::Icon qtIcon(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageBoxIcon::Stop:
            return QMessageBox::Critical;
        case MessageBoxIcon::Question:
            return QMessageBox::Question;
        case MessageBoxIcon::Information:
            return QMessageBox::Information;
        case MessageBoxIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

int showQtMessageBox(const MessageBoxRequest& request) {
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (request.buttons == MessageBoxButtons::OkCancel) {
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
    } else if (request.buttons == MessageBoxButtons::YesNo) {
        buttons = QMessageBox::Yes | QMessageBox::No;
    }
    QMessageBox box(qtIcon(request.icon), toQString(request.title), toQString(request.text),
                    buttons, request.parent);
    // Makes Escape and closing the window answer No.
    if (request.buttons == MessageBoxButtons::YesNo) box.setEscapeButton(QMessageBox::No);
    switch (box.exec()) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            // The Cancel button ends up here too, and dismissedAnswer turns it into IDCANCEL.
            return dismissedAnswer(request.buttons);
    }
}

int runHook(const MessageBoxRequest& request) {
    MessageBoxHook hook;
    {
        HookState& state = hookState();
        std::lock_guard lock(state.mutex);
        // Copied under the lock but called after its release: a box can stay open for long, and a
        // hook that calls messageBox or setMessageBoxHook would lock the same mutex again.
        hook = state.hook;
    }
    return hook ? hook(request) : showQtMessageBox(request);
}

}  // namespace

int messageBox(QWidget* parent, std::wstring_view text, std::wstring_view title,
               MessageBoxIcon icon, MessageBoxButtons buttons) {
    // The request holds its own copies of the texts. The lambda below refers to it, so it must
    // live until sendToUi returns.
    const MessageBoxRequest request{parent, std::wstring(text), std::wstring(title), icon, buttons};
    if (isUiThread()) return runHook(request);
    const std::intptr_t answer = sendToUi([&request] { return runHook(request); });
    // No user-interface thread to ask: the box counts as dismissed.
    return answer == 0 ? dismissedAnswer(buttons) : static_cast<int>(answer);
}

MessageBoxHook setMessageBoxHook(MessageBoxHook hook) {
    HookState& state = hookState();
    std::lock_guard lock(state.mutex);
    // Moved out before the new hook takes its place, so the caller can put it back later.
    MessageBoxHook previous = std::move(state.hook);
    state.hook = std::move(hook);
    return previous;
}
