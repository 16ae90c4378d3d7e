// The round trip of one device request through the whole communication stack: the request
// queue, the dispatcher, the ConMon link, the ConMon client, the stand-in ConMon service (on its
// own thread) and a simulated M614, and back through the link's receive checks to the
// request's callback; against a bare UDP ping-pong on loopback between a socket of this thread
// and an echo socket served by another thread, with datagrams of the control request's and the
// reply's sizes. The ratio of the two times is what the stack adds to the network's own cost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/udp_ping_pong.h"
#include "comm/conmon_api.h"
#include "comm/dante_api.h"
#include "comm/dapi_step.h"
#include "comm/vendor_message_ids.h"
#include "dante/runtime/aud_platform.h"
#include "dante/runtime/dapi_handle.h"
#include "tests/peers/conmon/conmon_stand_in.h"
#include "tests/peers/harbrook/simulated_device.h"

namespace {

constexpr int kMaxTurns = 1000;

// The link started against the stand-in service and subscribed to one simulated M614.
class Stack {
public:
    Stack() {
        aud_platform_init();
        service_.start();
        SimulatedDevice::Config config;
        config.name = L"bench-614";
        device_ = std::make_unique<SimulatedDevice>(service_, config);
        dapi_new(&root_);
        ConMonAPI::Settings settings;
        settings.serverPort = service_.port();
        link_ = std::make_unique<ConMonAPI>(settings);
        api_.setMessageLink(link_.get());
        ok_ = link_->Start(root_) == AUD_SUCCESS && link_->subscribeDevice(device_->identity());
    }
    ~Stack() {
        link_->close();
        link_.reset();
        device_.reset();
        dapi_delete(root_);
        service_.stop();
    }
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    bool ok() const { return ok_; }

    // One GetVersionId request and its reply, the worker's turns run on this thread.
    bool roundTrip() {
        const int before = replies_;
        DeviceRequest request;
        request.kind = GetVersionId;
        request.identity = device_->identity();
        request.callback = [this](const std::wstring&, int, const HBMsgPacket&) { ++replies_; };
        api_.queueRequest(std::move(request));
        for (int turn = 0; turn < kMaxTurns && replies_ == before; ++turn) {
            if (!link_->isMessageInFlight() && !api_.requestQueue.empty()) api_.dispatchRequest();
            if (replies_ != before) break;
            DapiStep(dapi_get_runtime(root_));
            if (link_->isMessageInFlight()) link_->checkReplyTimeout();
        }
        return replies_ != before;
    }

private:
    ConMonStandIn service_;
    std::unique_ptr<SimulatedDevice> device_;
    dapi_handle* root_ = nullptr;
    std::unique_ptr<ConMonAPI> link_;
    DanteAPI api_;
    int replies_ = 0;
    bool ok_ = false;
};

void BM_RequestRoundTripThroughTheStack(benchmark::State& state) {
    Stack stack;
    if (!stack.ok()) {
        state.SkipWithError("the link did not start against the stand-in service");
        return;
    }
    for (auto _ : state) {
        if (!stack.roundTrip()) {
            state.SkipWithError("no reply");
            break;
        }
    }
}
BENCHMARK(BM_RequestRoundTripThroughTheStack)->UseRealTime();

void BM_BareUdpPingPong(benchmark::State& state) {
    PingPong pingPong;
    if (!pingPong.ok()) {
        state.SkipWithError("no loopback sockets");
        return;
    }
    for (auto _ : state) {
        if (!pingPong.roundTrip()) {
            state.SkipWithError("datagram lost");
            break;
        }
    }
}
BENCHMARK(BM_BareUdpPingPong)->UseRealTime();

}  // namespace
