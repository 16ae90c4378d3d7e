#include "comm/httpapi/reprobe_schedule.h"

#include <algorithm>

void ReprobeSchedule::listedUnreachable(std::string name, std::vector<std::string> addresses,
                                        std::uint16_t port, TimePoint now, bool answeredByAnother) {
    Target target{std::move(name), std::move(addresses), port, first_, {}, answeredByAnother};
    schedule(std::move(target), now + first_);
}

void ReprobeSchedule::stillUnreachable(Target target, TimePoint now) {
    target.interval = std::min(longest_, target.interval * 2);
    const TimePoint due = std::max(now, target.taken + target.interval);
    schedule(std::move(target), due);
}

void ReprobeSchedule::schedule(Target target, TimePoint due) {
    forget(target.name);
    byDue_.emplace(due, target.name);
    std::string name = target.name;
    byName_.emplace(std::move(name), Entry{std::move(target), due});
}

void ReprobeSchedule::wanted(std::string_view name, TimePoint now) {
    const auto found = byName_.find(name);
    if (found == byName_.end() || found->second.due <= now ||
        found->second.target.answeredByAnother)
        return;
    Target target = std::move(found->second.target);
    schedule(std::move(target), now);
}

void ReprobeSchedule::forget(std::string_view name) {
    const auto found = byName_.find(name);
    if (found == byName_.end()) return;
    byDue_.erase({found->second.due, found->first});
    byName_.erase(found);
}

std::optional<ReprobeSchedule::Target> ReprobeSchedule::takeDue(TimePoint now) {
    if (byDue_.empty() || byDue_.begin()->first > now) return std::nullopt;
    const auto found = byName_.find(byDue_.begin()->second);
    Target target = std::move(found->second.target);
    target.taken = now;
    byName_.erase(found);
    byDue_.erase(byDue_.begin());
    return target;
}

void ReprobeSchedule::clear() {
    byName_.clear();
    byDue_.clear();
}
