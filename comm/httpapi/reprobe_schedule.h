#pragma once

// ReprobeSchedule: when each device listed unreachable is probed again. Its first re-probe
// comes `first` after it was listed, and each re-probe that finds it still unreachable sets the
// next twice as far off as the last, at most `longest`, counted from the re-probe's start: a
// device that starts answering becomes reachable without advertising again, within `longest`
// of a re-probe it did not answer, however long that re-probe waited for its answer; and one
// that never answers costs one probe per `longest` once backed off. The schedule holds what a
// re-probe needs (the addresses and the advertised port the lookup found), one entry per name;
// the due re-probe taken first is the one due longest. A device whose addresses something else
// answers (another unit, a host that is not its API) keeps that pace whoever wants it: what holds
// its address is not asked at a window's pace.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ReprobeSchedule {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Interval = std::chrono::milliseconds;

    struct Target {
        std::string name;  // the DNS-SD instance name
        std::vector<std::string> addresses;
        std::uint16_t port = 0;
        Interval interval{0};  // from the last probe's start to this one
        TimePoint taken{};     // when it was taken off the schedule to be probed
        // Something else answered where it was probed or listed (another unit, a host that is
        // not its API): it is not probed sooner when wanted.
        bool answeredByAnother = false;
    };

    ReprobeSchedule(Interval first, Interval longest) : first_(first), longest_(longest) {}

    // The name was listed unreachable (`answeredByAnother`: something else answered where it
    // was): its first re-probe comes `first` from now (one already scheduled is replaced).
    void listedUnreachable(std::string name, std::vector<std::string> addresses, std::uint16_t port,
                           TimePoint now, bool answeredByAnother = false);
    // A re-probe taken from the schedule found it still unreachable: the next comes twice the
    // target's interval, at most `longest`, after the re-probe was taken; now when that passed.
    void stillUnreachable(Target target, TimePoint now);
    // Someone wants the device now (a window asks for it): its scheduled re-probe is due at
    // `now`, whatever its interval; the interval stays, so one it does not answer backs off as
    // before. Nothing when none is scheduled (one is under way, or it is not unreachable), nor
    // when something else answered where it was.
    void wanted(std::string_view name, TimePoint now);
    void forget(std::string_view name);
    // The re-probe due longest, taken off the schedule at `now`; none when none is due.
    std::optional<Target> takeDue(TimePoint now);
    std::size_t size() const { return byName_.size(); }
    void clear();

private:
    void schedule(Target target, TimePoint due);

    struct Entry {
        Target target;
        TimePoint due;
    };
    Interval first_;
    Interval longest_;
    std::map<std::string, Entry, std::less<>> byName_;
    std::set<std::pair<TimePoint, std::string>> byDue_;
};
