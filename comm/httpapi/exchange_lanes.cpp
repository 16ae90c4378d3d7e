#include "comm/httpapi/exchange_lanes.h"

#include <algorithm>
#include <utility>

ExchangeLanes::ExchangeLanes(Settings settings, HttpApiTransport::Timeouts timeouts,
                             std::function<bool()> abandon, std::function<void()> ended)
    : settings_(settings),
      timeouts_(timeouts),
      abandon_(std::move(abandon)),
      ended_(std::move(ended)) {
    for (std::size_t made = 0; made < std::max<std::size_t>(settings_.lanes, 1); ++made) {
        lanes_.push_back(std::make_unique<Lane>(timeouts_));
        lanes_.back()->transport.setAbandon(abandon_);
    }
}

ExchangeLanes::~ExchangeLanes() {
    stop();
}

void ExchangeLanes::run(Lane& lane, std::size_t index) {
    for (;;) {
        std::function<void(HttpApiTransport&)> ask;
        {
            std::unique_lock lock(lane.mutex);
            // stop() sets `quit` under the lock and joins: this wait ends with it. An idle lane
            // looks again every second all the same, so that no wait of its hangs on a wake lost.
            while (!lane.wake.wait_for(lock, std::chrono::seconds(1),
                                       [&] { return lane.ask || lane.quit; })) {
            }
            if (!lane.ask) return;
            ask = std::exchange(lane.ask, nullptr);
        }
        ask(lane.transport);
        // What it holds goes here, before its owner hears of its end.
        ask = nullptr;
        {
            std::lock_guard lock(endedMutex_);
            endedLanes_.push_back(index);
        }
        ended_();
    }
}

bool ExchangeLanes::held(const Lane& lane, std::chrono::steady_clock::time_point now) const {
    return lane.serving && now - lane.began >= settings_.heldAfter;
}

std::size_t ExchangeLanes::chooseLane(std::chrono::steady_clock::time_point now) {
    std::optional<std::size_t> chosen;
    const auto better = [&](std::size_t index) {
        if (!chosen) return true;
        const Lane& candidate = *lanes_[index];
        const Lane& best = *lanes_[*chosen];
        // A free lane before a busy one, then the fewest homes.
        if (!candidate.serving != !best.serving) return !candidate.serving;
        return candidate.homes < best.homes;
    };
    for (std::size_t index = 0; index < lanes_.size(); ++index) {
        if (!held(*lanes_[index], now) && better(index)) chosen = index;
    }
    if (chosen) return *chosen;
    lanes_.push_back(std::make_unique<Lane>(timeouts_));
    lanes_.back()->transport.setAbandon(abandon_);
    return lanes_.size() - 1;
}

void ExchangeLanes::home(const std::string& host, std::size_t lane) {
    const auto [at, added] = homes_.try_emplace(host, lane);
    if (!added) {
        --lanes_[at->second]->homes;
        at->second = lane;
    }
    ++lanes_[lane]->homes;
}

void ExchangeLanes::want(const std::string& host) {
    if (waiting_.contains(host) || underWay_.contains(host)) return;
    const auto now = std::chrono::steady_clock::now();
    const auto homed = homes_.find(host);
    // Not served in time on its home lane: it moves.
    if (homed == homes_.end() || held(*lanes_[homed->second], now)) home(host, chooseLane(now));
    lanes_[homes_.find(host)->second]->line.push_back(host);
    waiting_.insert(host);
}

void ExchangeLanes::dispatch(const Next& next) {
    const auto now = std::chrono::steady_clock::now();
    // By index: a move may make a lane.
    for (std::size_t index = 0; index < lanes_.size(); ++index) {
        if (!held(*lanes_[index], now)) continue;
        std::deque<std::string> moving = std::exchange(lanes_[index]->line, {});
        for (std::string& host : moving) {
            const std::size_t lane = chooseLane(now);
            home(host, lane);
            lanes_[lane]->line.push_back(std::move(host));
        }
    }
    for (std::size_t index = 0; index < lanes_.size(); ++index) {
        Lane& lane = *lanes_[index];
        while (!lane.serving && !lane.line.empty()) {
            const std::string host = std::move(lane.line.front());
            lane.line.pop_front();
            waiting_.erase(host);
            if (std::optional<Exchange> exchange = next(host))
                start(index, host, std::move(*exchange));
        }
    }
}

void ExchangeLanes::start(std::size_t index, const std::string& host, Exchange exchange) {
    Lane& lane = *lanes_[index];
    lane.serving = host;
    lane.began = std::chrono::steady_clock::now();
    lane.answered = std::move(exchange.answered);
    underWay_.insert(host);
    if (!lane.thread.joinable())
        lane.thread = std::thread([this, &lane, index] { run(lane, index); });
    {
        std::lock_guard lock(lane.mutex);
        lane.ask = std::move(exchange.ask);
    }
    lane.wake.notify_one();
}

std::vector<std::string> ExchangeLanes::finish() {
    std::vector<std::size_t> ended;
    {
        std::lock_guard lock(endedMutex_);
        ended.swap(endedLanes_);
    }
    std::vector<std::string> hosts;
    for (const std::size_t index : ended) {
        Lane& lane = *lanes_[index];
        hosts.push_back(std::move(*lane.serving));
        lane.serving.reset();
        underWay_.erase(hosts.back());
        // Freed first: what `answered` does may give the host its next exchange.
        std::exchange(lane.answered, nullptr)();
    }
    return hosts;
}

std::optional<std::chrono::steady_clock::time_point> ExchangeLanes::nextHold() const {
    std::optional<std::chrono::steady_clock::time_point> next;
    for (const auto& lane : lanes_) {
        if (!lane->serving || lane->line.empty()) continue;
        const auto holds = lane->began + settings_.heldAfter;
        if (!next || holds < *next) next = holds;
    }
    return next;
}

void ExchangeLanes::stop() {
    for (const auto& lane : lanes_) {
        {
            std::lock_guard lock(lane->mutex);
            lane->quit = true;
        }
        lane->wake.notify_one();
    }
    for (const auto& lane : lanes_) {
        if (lane->thread.joinable()) lane->thread.join();
        // The lane's thread has ended: nothing else reads the flag.
        lane->quit = false;
    }
}
