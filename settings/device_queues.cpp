/*
 * Hands meter records and channel status between threads under one mutex: meter records collect
 * until taken, while status is a single slot that is overwritten.
 */
#include "settings/device_queues.h"

#include "settings/trace.h"

DeviceQueues::DeviceQueues() {
    // Room for the full backlog is reserved once, and clear() keeps it, so later posts need no
    // allocation.
    meterQueue_.reserve(kMeterBacklogLimit);
}

void DeviceQueues::postMeterInfo(const MeterInfo& info) {
    bool overflow = false;
    {
        std::lock_guard lock(queueLock_);
        // Checked before the append, so at most five wait: a sixth post drops those five and
        // leaves one.
        if (meterQueue_.size() >= kMeterBacklogLimit) {
            meterQueue_.clear();
            overflow = true;
        }
        meterQueue_.push_back(info);
    }
    if (overflow) debugPrintf("postMeterInfo: Buffer Overflow!!\n");
}

MeterInfo DeviceQueues::takeLatestMeterInfo() {
    std::lock_guard lock(queueLock_);
    if (meterQueue_.empty()) return {};
    // Copied first, because clear() destroys the element that back() refers to.
    const MeterInfo latest = meterQueue_.back();
    meterQueue_.clear();
    return latest;
}

std::size_t DeviceQueues::getMeterBacklog() const {
    std::lock_guard lock(queueLock_);
    return meterQueue_.size();
}

void DeviceQueues::postChannelStatus(const ChannelStatusInfo& info) {
    std::lock_guard lock(queueLock_);
    channelStatus_ = info;
}

ChannelStatusInfo DeviceQueues::getLatestChannelStatus() const {
    std::lock_guard lock(queueLock_);
    return channelStatus_.value_or(ChannelStatusInfo{});
}
