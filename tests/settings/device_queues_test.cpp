#include "settings/device_queues.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/platform/stderr_capture.h"

namespace {

MeterInfo meter(std::uint16_t sequence) {
    MeterInfo info;
    info.sequence = sequence;
    info.count = 1;
    info.level[3] = -12;
    return info;
}

ChannelStatusInfo status(std::uint16_t count) {
    ChannelStatusInfo info;
    info.channelCount = count;
    info.channels[1].peak = -3;
    return info;
}

TEST(DeviceQueues, MeterBacklogIsDroppedAtFive) {
    StderrCapture capture;
    DeviceQueues queues;
    for (std::uint16_t i = 1; i <= 4; ++i)
        queues.postMeterInfo(meter(i));
    EXPECT_EQ(queues.getMeterBacklog(), 4u);
    queues.postMeterInfo(meter(5));
    EXPECT_EQ(queues.getMeterBacklog(), 5u);
    EXPECT_EQ(capture.text(), "");
    queues.postMeterInfo(meter(6));
    EXPECT_EQ(queues.getMeterBacklog(), 1u);
    EXPECT_EQ(capture.text(), "postMeterInfo: Buffer Overflow!!\n");
    EXPECT_EQ(queues.takeLatestMeterInfo().sequence, 6);
}

TEST(DeviceQueues, TakeGivesTheNewestAndEmpties) {
    DeviceQueues queues;
    EXPECT_EQ(queues.takeLatestMeterInfo().sequence, 0);  // all zeros when empty
    queues.postMeterInfo(meter(1));
    queues.postMeterInfo(meter(2));
    const MeterInfo latest = queues.takeLatestMeterInfo();
    EXPECT_EQ(latest.sequence, 2);
    EXPECT_EQ(latest.level[3], -12);
    EXPECT_EQ(queues.getMeterBacklog(), 0u);
    EXPECT_EQ(queues.takeLatestMeterInfo().count, 0);
}

TEST(DeviceQueues, ChannelStatusKeepsTheNewest) {
    DeviceQueues queues;
    EXPECT_EQ(queues.getLatestChannelStatus().channelCount, 0);
    EXPECT_EQ(queues.getLatestChannelStatus().channels[1].peak, 0);
    queues.postChannelStatus(status(1));
    queues.postChannelStatus(status(2));
    EXPECT_EQ(queues.getLatestChannelStatus().channelCount, 2);
    EXPECT_EQ(queues.getLatestChannelStatus().channelCount, 2);  // it stays
    EXPECT_EQ(queues.getLatestChannelStatus().channels[1].peak, -3);
}

TEST(DeviceQueues, PushAndTakeOnTwoThreads) {
    StderrCapture capture;  // overflow lines go here
    DeviceQueues queues;
    std::thread producer([&] {
        for (std::uint16_t i = 1; i <= 2000; ++i) {
            queues.postMeterInfo(meter(i));
            queues.postChannelStatus(status(i));
        }
    });
    std::uint16_t last = 0;
    for (int i = 0; i < 2000; ++i) {
        const MeterInfo taken = queues.takeLatestMeterInfo();
        if (taken.sequence != 0) {
            ASSERT_GT(taken.sequence, last);  // newest first, never an older one again
            last = taken.sequence;
        }
        (void)queues.getLatestChannelStatus();
    }
    producer.join();
}

}  // namespace
