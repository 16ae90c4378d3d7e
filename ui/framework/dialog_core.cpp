/*
 * Holds a window's tables from ids to controls, timers and handlers. Messages, commands and
 * scrolls look up their handler and run it at once, from a copy, so the handler may change the
 * table it came from. Timer ticks instead take a detour through the event loop before OnTimer
 * runs. releaseWindow cuts off timers and messages; the destructor calls it again in case the
 * window class did not.
 */
#include "ui/framework/dialog_core.h"

#include <QMetaObject>
#include <QTimer>
#include <string>

#include "platform/trace_sink.h"
#include "ui/framework/control_builder.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/template_registry.h"
#include "ui/framework/widget_text.h"

namespace {

// A timer may be stopped from its own OnTimer call, so it is deleted later, not at once.
void stopTimer(QTimer* timer) {
    timer->stop();
    // Cuts the connection now, because its lambda uses the window and the timer object lives on
    // until the event loop deletes it.
    timer->disconnect();
    timer->deleteLater();
}

}  // namespace

DialogCore::DialogCore(QWidget& self, int templateId)
    : self_(self), templateId_(templateId), handle_(registerWindow(*this)) {}

DialogCore::~DialogCore() {
    releaseWindow();
}

void DialogCore::releaseWindow() {
    // The flag guards only the handle. The timers are cleared on each call, so one started after
    // the first release is still stopped by the destructor.
    if (!released_) {
        released_ = true;
        unregisterWindow(handle_);
    }
    for (auto& [id, entry] : timers_) {
        stopTimer(entry.timer);
    }
    timers_.clear();
}

bool DialogCore::buildControls(QWidget* client) {
    // A repeated call succeeds without building again and ignores the client it is given.
    if (built_) return true;
    const DialogTemplate* dialogTemplate = findDialogTemplate(templateId_);
    if (dialogTemplate == nullptr) {
        writeTrace("Dialog template " + std::to_string(templateId_) + " not found\n");
        return false;
    }
    client_ = client;
    const QSize size = buildTemplateControls(*dialogTemplate, *client, *this);
    client->resize(size);
    // Drops any explicit minimum, so the template size is only the starting size.
    client->setMinimumSize(0, 0);
    built_ = true;
    return true;
}

QWidget* DialogCore::item(int id) const {
    const auto it = items_.find(id);
    // The entry is a QPointer, so a control deleted since its registration also gives null.
    return it == items_.end() ? nullptr : it->second.data();
}

void DialogCore::enableItem(int id, bool enable) {
    if (QWidget* widget = item(id)) widget->setEnabled(enable);
}

void DialogCore::showItem(int id, bool show) {
    if (QWidget* widget = item(id)) widget->setVisible(show);
}

void DialogCore::setItemText(int id, std::wstring_view text) {
    setWidgetText(item(id), text);
}

std::wstring DialogCore::itemText(int id) const {
    return widgetText(item(id));
}

void DialogCore::addItem(int id, QWidget* widget) {
    // Many controls may share this id, so an entry would only name the last one added.
    if (id == IDC_STATIC) return;
    items_[id] = widget;
}

void DialogCore::doDataExchange(DataExchange&) {}

bool DialogCore::updateData(bool save) {
    return runDataExchange(save);
}

bool DialogCore::runDataExchange(bool save) {
    DataExchange exchange(*this, save);
    doDataExchange(exchange);
    return exchange.ok();
}

TimerId DialogCore::setTimer(TimerId id, int periodMs) {
    // Creates an empty entry for a new id. For a running timer the serial stays and only the
    // period restarts, so a tick already queued is still delivered.
    TimerEntry& entry = timers_[id];
    if (entry.timer == nullptr) {
        entry.timer = new QTimer(&self_);
        entry.serial = ++lastTimerSerial_;
        QObject::connect(entry.timer, &QTimer::timeout, [this, id, serial = entry.serial] {
            const auto it = timers_.find(id);
            // While one tick waits, further timeouts are dropped rather than saved up.
            if (it == timers_.end() || it->second.serial != serial || it->second.tickQueued) {
                return;
            }
            it->second.tickQueued = true;
            // With self_ as the context object, Qt discards the queued call if the widget is
            // destroyed first.
            QMetaObject::invokeMethod(
                &self_, [this, id, serial] { onTimerTick(id, serial); }, Qt::QueuedConnection);
        });
    }
    entry.timer->start(periodMs);
    return id;
}

void DialogCore::onTimerTick(TimerId id, std::uint64_t serial) {
    const auto it = timers_.find(id);
    // If timer 5 with serial 1 is killed and set again as serial 2, a waiting tick still carries 1
    // and is dropped here.
    if (it == timers_.end() || it->second.serial != serial) return;  // killed meanwhile
    // Cleared before OnTimer, so new ticks can queue while it runs a modal loop. OnTimer comes
    // last because it may kill this timer and invalidate the iterator.
    it->second.tickQueued = false;
    OnTimer(id);
}

bool DialogCore::killTimer(TimerId id) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    stopTimer(it->second.timer);
    timers_.erase(it);
    return true;
}

bool DialogCore::hasTimer(TimerId id) const {
    return timers_.count(id) != 0;
}

void DialogCore::OnTimer(TimerId) {}

void DialogCore::setMessageHandler(unsigned message, MessageHandler handler) {
    if (handler) {
        messageHandlers_[message] = std::move(handler);
    } else {
        messageHandlers_.erase(message);
    }
}

std::intptr_t DialogCore::dispatchMessage(const WindowMessage& message) {
    const auto it = messageHandlers_.find(message.message);
    // The caller cannot tell this 0 from a handler that returned 0.
    if (it == messageHandlers_.end()) return 0;
    // A copy: the handler may replace itself or destroy the window.
    const MessageHandler handler = it->second;
    return handler(message);
}

void DialogCore::setCommandHandler(int id, ControlNotify code, std::function<void()> handler) {
    if (handler) {
        // The key includes the notification, so one control can have separate handlers for Clicked
        // and DoubleClicked.
        commandHandlers_[{id, code}] = std::move(handler);
    } else {
        commandHandlers_.erase({id, code});
    }
}

bool DialogCore::OnCommand(int id, ControlNotify code) {
    const auto it = commandHandlers_.find({id, code});
    if (it == commandHandlers_.end()) return false;
    // Copied because the handler may replace or remove its own entry while it runs.
    const std::function<void()> handler = it->second;
    handler();
    return true;
}

void DialogCore::setScrollHandler(int id, std::function<void(int code, int position)> handler) {
    if (handler) {
        // Keyed by slider alone: one handler receives all scroll codes and tells them apart by its
        // argument.
        scrollHandlers_[id] = std::move(handler);
    } else {
        scrollHandlers_.erase(id);
    }
}

bool DialogCore::OnScroll(int id, int code, int position) {
    const auto it = scrollHandlers_.find(id);
    if (it == scrollHandlers_.end()) return false;
    const std::function<void(int, int)> handler = it->second;
    handler(code, position);
    return true;
}
