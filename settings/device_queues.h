#pragma once

// The two queues of a device between the receiving thread and the user-interface thread: meter
// packets (a short backlog) and channel status (the newest only).

#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "settings/meter_records.h"

class DeviceQueues {
public:
    // Meter entries waiting at which a further post drops the backlog first.
    static constexpr std::size_t kMeterBacklogLimit = 5;

    DeviceQueues();

    // Appends a meter record; when kMeterBacklogLimit or more are waiting, they are all
    // dropped first and "postMeterInfo: Buffer Overflow!!\n" is traced.
    void postMeterInfo(const MeterInfo& info);
    // Removes every waiting meter record and returns the newest; all zeros when none waited.
    MeterInfo takeLatestMeterInfo();
    // Number of meter records waiting.
    std::size_t getMeterBacklog() const;

    // Keeps a copy of the record as the newest channel status, replacing the one before.
    void postChannelStatus(const ChannelStatusInfo& info);
    // A copy of the newest channel status (it stays); all zeros before the first post.
    ChannelStatusInfo getLatestChannelStatus() const;

private:
    // One lock for both queues, held only while one record is copied in or out; no other lock
    // is taken and nothing is traced while it is held.
    mutable std::mutex queueLock_;
    std::vector<MeterInfo> meterQueue_;
    std::optional<ChannelStatusInfo> channelStatus_;
};
