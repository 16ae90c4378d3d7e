// The lanes of the HTTP-API service's exchanges, without a network: each exchange's ask notes the
// transport it ran on and may wait until the lanes' abandon, so the tests see which lane served
// which host, and what went on while an exchange was held.

#include "comm/httpapi/exchange_lanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "comm/wake_signal.h"

namespace {

using namespace std::chrono_literals;

// The owner's side: asks to make per host, and what each ask that ran saw.
class Owner {
public:
    explicit Owner(ExchangeLanes::Settings settings)
        : lanes(
              settings, {}, [this] { return abandon.load(); }, [this] { wake.release(); }) {}

    // The host asks `count` times, one exchange after the other; `held`: each ask waits until
    // the lanes' abandon.
    void ask(const std::string& host, int count, bool held = false) {
        std::lock_guard lock(mutex);
        toAsk[host] += count;
        holds[host] = held;
        lanes.want(host);
    }
    // Runs the owner's steps until `done` holds (at most 20 s).
    bool runUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            for (const std::string& host : lanes.finish())
                lanes.want(host);
            lanes.dispatch([this](const std::string& host) { return next(host); });
            wake.waitFor(10ms);
        }
        return true;
    }

    std::size_t answered(const std::string& host) {
        std::lock_guard lock(mutex);
        return answers[host];
    }
    // The transports the host's asks ran on, in order.
    std::vector<std::uint64_t> lanesOf(const std::string& host) {
        std::lock_guard lock(mutex);
        return ranOn[host];
    }
    bool overlapped() const { return overlap; }

    std::atomic<bool> abandon{false};

private:
    std::optional<ExchangeLanes::Exchange> next(const std::string& host) {
        std::lock_guard lock(mutex);
        if (toAsk[host] == 0) return std::nullopt;
        --toAsk[host];
        const bool held = holds[host];
        return ExchangeLanes::Exchange{[this, host, held](HttpApiTransport& transport) {
                                           {
                                               std::lock_guard lock(mutex);
                                               if (++underWay[host] > 1) overlap = true;
                                               ranOn[host].push_back(transport.id());
                                           }
                                           while (held && !transport.abandoned())
                                               std::this_thread::sleep_for(1ms);
                                           std::lock_guard lock(mutex);
                                           --underWay[host];
                                       },
                                       [this, host] {
                                           std::lock_guard lock(mutex);
                                           ++answers[host];
                                       }};
    }

    WakeSignal wake;
    std::atomic<bool> overlap{false};
    std::mutex mutex;
    std::map<std::string, int> toAsk;
    std::map<std::string, bool> holds;
    std::map<std::string, std::size_t> answers;
    std::map<std::string, std::vector<std::uint64_t>> ranOn;
    std::map<std::string, int> underWay;

public:
    // Last: its lanes end before what their exchanges use goes.
    ExchangeLanes lanes;
};

// Hosts served side by side, each on a lane of its own while there are lanes enough, each host's
// exchanges one at a time and all on the same lane (its transport keeps its connections).
TEST(ExchangeLanes, EachHostAsksOnItsOwnLaneOneExchangeAtATime) {
    Owner owner({4, 10s});  // no lane is held here, however slow the machine
    const std::vector<std::string> hosts = {"a", "b", "c"};
    for (const std::string& host : hosts)
        owner.ask(host, 20);
    ASSERT_TRUE(owner.runUntil([&] {
        return owner.answered("a") == 20 && owner.answered("b") == 20 && owner.answered("c") == 20;
    }));
    EXPECT_FALSE(owner.overlapped());
    std::vector<std::uint64_t> homes;
    for (const std::string& host : hosts) {
        const std::vector<std::uint64_t> ran = owner.lanesOf(host);
        ASSERT_EQ(ran.size(), 20u);
        EXPECT_EQ(std::count(ran.begin(), ran.end(), ran.front()), 20) << host;
        EXPECT_EQ(std::count(homes.begin(), homes.end(), ran.front()), 0) << host;
        homes.push_back(ran.front());
    }
}

// One lane and a host whose exchange is held: the hosts waiting behind it move to a lane of their
// own once it has been held heldAfter, are served there while it is still held, and stay there.
// A stop then ends the held exchange, and its answer runs once.
TEST(ExchangeLanes, HostsWaitingOnAHeldLaneMoveToAnotherAndStay) {
    Owner owner({1, 1000ms});
    owner.ask("silent", 1, true);
    ASSERT_TRUE(owner.runUntil([&] { return owner.lanesOf("silent").size() == 1; }));
    owner.ask("b", 10);
    owner.ask("c", 10);
    ASSERT_TRUE(
        owner.runUntil([&] { return owner.answered("b") == 10 && owner.answered("c") == 10; }));
    EXPECT_EQ(owner.answered("silent"), 0u);
    const std::uint64_t held = owner.lanesOf("silent").front();
    for (const char* host : {"b", "c"}) {
        const std::vector<std::uint64_t> ran = owner.lanesOf(host);
        EXPECT_NE(ran.front(), held) << host;
        EXPECT_EQ(std::count(ran.begin(), ran.end(), ran.front()), 10) << host;
    }

    owner.abandon = true;
    owner.lanes.stop();
    owner.lanes.finish();
    EXPECT_EQ(owner.answered("silent"), 1u);
}

}  // namespace
