// The receive path against releases: a thread that decodes a device's messages while another
// thread acquires and releases the device (a venue-view model, as venue views and device
// windows use it) must never find the device object freed under it. A sanitizer run
// (AddressSanitizer or ThreadSanitizer) reports the use of a freed device.

#include "app/device_message_router.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "comm/response_code.h"
#include "comm/vendor_message_ids.h"
#include "devices/hb_device_manager.h"
#include "models/catalog.h"

namespace {

using namespace std::chrono_literals;

TEST(DeviceMessageRouterTest, ADeviceReleasedWhileItsMessageIsDecodedIsNeverFreedUnderTheDecoder) {
    HBDeviceManager manager;
    DeviceMessageRouter router(manager, {});
    const DeviceIdentity identity{L"Harbrook", L"stage-618", L"stage-618", L"618",
                                  L"",         false,        true};
    ASSERT_TRUE(isVenueViewModel(identity.modelNumber));
    // The version reply: decoding it writes the device's firmware version.
    HBMsgPacket reply;
    reply.beginReply(GetVersionId, ResponseOk);
    reply.appendByte(2);
    reply.appendByte(7);
    ASSERT_TRUE(reply.finish());

    std::atomic<bool> receiving{true};
    std::thread receiver([&] {
        while (receiving.load())
            router.onDeviceMessage(identity.deviceName, GetVersionId, reply);
    });
    int rounds = 0;
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < end) {
        ASSERT_NE(manager.acquireDevice(identity), nullptr);
        manager.releaseDevice(identity.deviceName);
        ++rounds;
    }
    // A device held now gets the decoded version: the receiver did reach the devices.
    HarbrookDevice* held = manager.acquireDevice(identity);
    ASSERT_NE(held, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (held->getFirmwareVersion().version.major != 2 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    receiving = false;
    receiver.join();
    EXPECT_EQ(held->getFirmwareVersion().version.major, 2);
    manager.releaseDevice(identity.deviceName);
    EXPECT_EQ(manager.deviceCount(), 0u);
    RecordProperty("rounds", rounds);
}

}  // namespace
