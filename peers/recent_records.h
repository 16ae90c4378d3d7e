#pragma once

// The records a stand-in keeps of what it received: the last kKept only, so that a peer that
// runs for a million datagrams (a benchmark) costs the same per datagram as one that runs for
// ten (a test). What must stay exact over the whole run is counted apart.

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

template <typename Record>
class RecentRecords {
public:
    static constexpr std::size_t kKept = 256;

    void push(Record record) {
        if (records_.size() == kKept) records_.pop_front();
        records_.push_back(std::move(record));
    }
    // Oldest first.
    std::vector<Record> list() const { return {records_.begin(), records_.end()}; }
    const std::deque<Record>& records() const { return records_; }

private:
    std::deque<Record> records_;
};
