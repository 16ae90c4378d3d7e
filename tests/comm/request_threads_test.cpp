// The request side under concurrent use: callers queue requests on several threads while the
// worker dispatches and other threads purge devices and clear the queue. Whatever the
// interleaving, every request is ended exactly once (sent and answered, superseded, purged,
// cleared or refused), and nothing races (the TSan run, scripts/test.sh tsan).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comm/dante_api.h"
#include "comm/vendor_message_ids.h"
#include "tests/comm/packet_test_support.h"
#include "tests/comm/test_device.h"

namespace {

using commtest::identity;

// The worker's link: answers every message at once through the request's callback.
class AnsweringLink : public DeviceMessageLink {
public:
    void setResponseCallback(DeviceMessageCallback callback) override {
        callback_ = std::move(callback);
    }
    HBMsgPacket& outgoingPacket() override { return outgoing_; }
    void sendPacket(const DeviceIdentity& target, const HBMsgPacket& packet, int, bool) override {
        ++sent;
        if (callback_) callback_(target.deviceName, packet.messageId(), packet);
    }
    void sendAudinateQuery(const DeviceIdentity& target, int kind, std::uint16_t,
                           std::uint16_t) override {
        ++sent;
        if (callback_) callback_(target.deviceName, kind, HBMsgPacket());
    }
    void endRetransmissions(std::wstring_view) override { ++ended; }
    void abandonMessageInFlight() override { ++abandoned; }

    std::atomic<int> sent{0};
    std::atomic<int> ended{0};
    std::atomic<int> abandoned{0};

private:
    DeviceMessageCallback callback_;  // the worker's only
    HBMsgPacket outgoing_;
};

TEST(RequestThreads, EveryRequestEndsOnceWhilePushPurgeAndClearRaceTheDispatch) {
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 2000;
    DanteAPI api;
    AnsweringLink link;
    api.setMessageLink(&link);
    std::vector<std::atomic<int>> ends(kProducers * kPerProducer);

    std::atomic<bool> producing{true};
    std::thread worker([&] {
        while (producing || !api.requestQueue.empty())
            api.dispatchRequest();
    });
    std::thread purger([&] {
        for (int i = 0; producing; ++i) {
            api.purgeDeviceRequests(L"dev-" + std::to_wstring(i % kProducers));
            if (i % 16 == 0) api.clearRequests();
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            const std::wstring name = L"dev-" + std::to_wstring(p);
            for (int i = 0; i < kPerProducer; ++i) {
                const int n = p * kPerProducer + i;
                DeviceRequest request;
                request.identity = identity(name.c_str());
                request.callback = [&ends, n](const std::wstring&, int, const HBMsgPacket&) {
                    ++ends[static_cast<std::size_t>(n)];
                };
                if (i % 3 == 0) {
                    // A setting change: a newer one of the same setting supersedes it.
                    request.kind = SetMicPreBusSettingsId;
                    request.setting = commtest::micPreTable[0];
                    request.setting->value = i;
                    request.index = 0;
                } else {
                    request.kind = GetVersionId;
                }
                api.queueRequest(std::move(request));
            }
        });
    }
    for (std::thread& producer : producers)
        producer.join();
    producing = false;
    purger.join();
    worker.join();

    for (std::size_t n = 0; n < ends.size(); ++n)
        ASSERT_EQ(ends[n].load(), 1) << "request " << n;
    EXPECT_TRUE(api.requestQueue.empty());
    EXPECT_GT(link.sent.load(), 0);
    EXPECT_GT(link.abandoned.load(), 0);
}

}  // namespace
