#pragma once

// DialogCore: what every window of the framework has, whether a top-level dialog (Dialog) or a
// property page (PropertyPage): controls from its template reached by control id, dialog data
// exchange, timers by id, window messages by id and control commands by id.
//
// It is a second base beside the window's Qt widget class and works on that widget. User-
// interface thread only, except handle(), which any thread may read.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "ui/framework/dialog_ids.h"
#include "ui/framework/dialog_template.h"
#include "ui/framework/window_messages.h"
#include "ui/framework/window_timer_ids.h"

class DataExchange;
class QTimer;

using MessageHandler = std::function<std::intptr_t(const WindowMessage&)>;

class DialogCore {
public:
    // `self` is the window's own widget; `templateId` the template it is built from.
    DialogCore(QWidget& self, int templateId);
    virtual ~DialogCore();
    DialogCore(const DialogCore&) = delete;
    DialogCore& operator=(const DialogCore&) = delete;

    int templateId() const { return templateId_; }
    // The window's handle for messages. It never changes; once the window is destroyed it
    // finds no window (isWindow is false). Any thread.
    WindowHandle handle() const { return handle_; }
    QWidget& widget() const { return self_; }
    // The widget that holds the template's controls.
    QWidget* clientWidget() const { return client_; }

    // --- Controls by id ---------------------------------------------------------------------
    // The control of an id; null when the window has none (also for IDC_STATIC).
    QWidget* item(int id) const;
    void enableItem(int id, bool enable);
    void showItem(int id, bool show);
    void setItemText(int id, std::wstring_view text);
    std::wstring itemText(int id) const;
    // Registers a control the window made itself (a child window at a pixel rectangle) under
    // an id; it replaces a control of that id.
    void addItem(int id, QWidget* widget);

    // --- Dialog data exchange -----------------------------------------------------------------
    // The window's exchanges; the base has none.
    virtual void doDataExchange(DataExchange& exchange);
    // Runs the window's data exchange: save false loads the controls from the variables, true
    // stores the controls into them. False when an exchange found no control.
    virtual bool updateData(bool save);
    // This window's own doDataExchange only (for windows whose updateData does more).
    bool runDataExchange(bool save);

    // --- Timers ------------------------------------------------------------------------------
    // Starts (or restarts with the new period) the timer of an id; every period OnTimer(id)
    // runs, also while a modal loop started from OnTimer runs. Returns the id.
    TimerId setTimer(TimerId id, int periodMs);
    // Stops the timer of an id; false when there was none.
    bool killTimer(TimerId id);
    bool hasTimer(TimerId id) const;
    virtual void OnTimer(TimerId id);

    // --- Window messages ----------------------------------------------------------------------
    // The handler of a message id (a later one replaces it); an empty handler removes it.
    void setMessageHandler(unsigned message, MessageHandler handler);
    // Runs the handler of the message; 0 without one. User-interface thread.
    std::intptr_t dispatchMessage(const WindowMessage& message);

    // --- Commands ------------------------------------------------------------------------------
    // The handler of a control's (or menu command's) notification.
    void setCommandHandler(int id, ControlNotify code, std::function<void()> handler);
    void setCommandHandler(int id, std::function<void()> handler) {
        setCommandHandler(id, ControlNotify::Clicked, std::move(handler));
    }
    // A control or menu command reports a notification; runs its handler. True when handled.
    virtual bool OnCommand(int id, ControlNotify code);

    // --- Slider scrolls (ScrollCode) -----------------------------------------------------------
    // The handler of a slider's scroll notifications (code, thumb position).
    void setScrollHandler(int id, std::function<void(int code, int position)> handler);
    // A slider reports a scroll; runs its handler. True when handled.
    virtual bool OnScroll(int id, int code, int position);

protected:
    // Builds the template's controls into `client` (once). False when the template id is not
    // registered.
    bool buildControls(QWidget* client);
    bool isBuilt() const { return built_; }
    // The widget the template's controls go into (set by the window class before building).
    void setClientWidget(QWidget* client) { client_ = client; }
    // Stops every timer and drops the handle: the window takes no more messages or timer
    // calls. Idempotent.
    void releaseWindow();

private:
    QWidget& self_;
    const int templateId_;
    const WindowHandle handle_;
    bool released_ = false;
    QWidget* client_ = nullptr;
    bool built_ = false;
    std::map<int, QPointer<QWidget>> items_;
    // A timer's tick is queued to the window and calls OnTimer from the event loop, not from
    // inside the timer's own signal, so the timer keeps ticking in a modal loop that OnTimer
    // starts. Like the ticks of a Windows timer, at most one tick per timer waits at a time.
    struct TimerEntry {
        QTimer* timer = nullptr;
        std::uint64_t serial = 0;  // tells a restarted or new timer of the same id apart
        bool tickQueued = false;
    };
    void onTimerTick(TimerId id, std::uint64_t serial);

    std::map<TimerId, TimerEntry> timers_;
    std::uint64_t lastTimerSerial_ = 0;
    std::map<unsigned, MessageHandler> messageHandlers_;
    std::map<std::pair<int, ControlNotify>, std::function<void()>> commandHandlers_;
    std::map<int, std::function<void(int, int)>> scrollHandlers_;
};
