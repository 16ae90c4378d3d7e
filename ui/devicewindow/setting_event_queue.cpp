/*
 * The deque keeps the order of the waiting events and the set holds their keys for the duplicate
 * test; push and pop change both under one lock, so they stay in step. A push to an empty queue
 * raises the notify flag, which stays up until takeNotifyDue hands it to one caller.
 */
#include "ui/devicewindow/setting_event_queue.h"

#include <utility>

SettingEventQueue::Key SettingEventQueue::keyOf(const SettingEvent& event) {
    return {static_cast<std::int32_t>(event.category), event.key.engine, event.key.group,
            event.key.channel};
}

void SettingEventQueue::push(const SettingEvent& event) {
    std::lock_guard lock(mutex_);
    if (events_.empty()) notifyDue_ = true;
    if (waiting_.contains(keyOf(kRefreshEverything))) return;  // covers every change
    if (!waiting_.insert(keyOf(event)).second) return;         // merged with the waiting one
    if (events_.size() < kCapacity) {
        events_.push_back(event);
        return;
    }
    // The event that finds 1024 waiting is dropped along with them, leaving one entry. Its key in
    // waiting_ makes push ignore further events until pop takes it out.
    events_.assign(1, kRefreshEverything);
    waiting_ = {keyOf(kRefreshEverything)};
}

bool SettingEventQueue::takeNotifyDue() {
    std::lock_guard lock(mutex_);
    const bool due = notifyDue_;
    notifyDue_ = false;
    return due;
}

std::optional<SettingEvent> SettingEventQueue::pop() {
    std::lock_guard lock(mutex_);
    if (events_.empty()) return std::nullopt;
    const SettingEvent event = events_.front();
    events_.pop_front();
    waiting_.erase(keyOf(event));
    return event;
}

std::size_t SettingEventQueue::size() const {
    std::lock_guard lock(mutex_);
    return events_.size();
}

void SettingEventQueue::setRefreshPending() {
    std::lock_guard lock(mutex_);
    refreshPending_ = true;
}

bool SettingEventQueue::takeRefreshPending() {
    std::lock_guard lock(mutex_);
    return std::exchange(refreshPending_, false);
}
