#include "ui/devicewindow/setting_event_queue.h"

void SettingEventQueue::push(const SettingEvent& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
}

std::optional<SettingEvent> SettingEventQueue::pop() {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return std::nullopt;
    const SettingEvent event = events_.front();
    events_.pop_front();
    return event;
}

std::size_t SettingEventQueue::size() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

void SettingEventQueue::setRefreshPending(std::uint8_t value) {
    std::lock_guard lock(mutex_);
    refreshPending_ = value;
}

std::uint8_t SettingEventQueue::takeRefreshPending() {
    std::lock_guard lock(mutex_);
    const std::uint8_t value = refreshPending_;
    refreshPending_ = 0;
    return value;
}
