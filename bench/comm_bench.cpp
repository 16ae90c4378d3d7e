// The communication stack against the network's own cost, each floor timed in the same loop:
//
// - the round trip of one device request through the whole stack (the request queue, the
//   dispatcher, the ConMon link, the ConMon client, the stand-in ConMon service on its own
//   thread and a simulated M614, and back through the link's receive checks to the request's
//   callback) against a bare UDP ping-pong on loopback between a socket of this thread and an
//   echo socket served by another thread, with datagrams of the control request's and the
//   reply's sizes. Goal: at most 2x.
// - the receive path of a meter message (the RX_MESSAGE event as the service sends it, read by
//   the ConMon client, checked by the link and decoded into a device with its window's
//   metering on) against a bare poll and recvfrom of the same datagram.
//
// Run both threads on one CPU for stable figures: taskset -c 3 build/release/bench/comm_bench
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/ratio_report.h"
#include "bench/udp_ping_pong.h"
#include "comm/conmon/conmon_api.h"
#include "comm/conmon/dapi_step.h"
#include "comm/conmon/link_callbacks.h"
#include "comm/dante_api.h"
#include "comm/device_window_sink.h"
#include "comm/vendor_decoder.h"
#include "comm/vendor_message_ids.h"
#include "dante/conmon/conmon_client_internal.h"
#include "dante/root/dapi_handle.h"
#include "dante/runtime/aud_platform.h"
#include "models/model_factory.h"
#include "peers/conmon/conmon_stand_in.h"
#include "peers/harbrook/simulated_device.h"
#include "peers/loopback_udp.h"

namespace {

constexpr int kMaxTurns = 1000;
constexpr int kWaitMs = 1000;

// A window whose metering is on and that wants nothing else.
class MeteringWindow : public DeviceWindowSink {
public:
    void pushSettingEvent(const SettingEvent&) override {}
    void postSettingEventsWaiting() override {}
    void onSettingChanged(SettingsListType, const SettingsKey&) override {}
    void onSettingsRead() override {}
    bool isMeterOn() const override { return true; }
};

bool waitReadable(int socket) {
    pollfd entry{socket, POLLIN, 0};
    return ::poll(&entry, 1, kWaitMs) == 1;
}

// The link started against the stand-in service and subscribed to one simulated M614; the
// device's messages are decoded into a device of the program's own.
class Stack {
public:
    Stack() {
        aud_platform_init();
        service_.start();
        SimulatedDevice::Config config;
        config.name = L"bench-614";
        device_ = std::make_unique<SimulatedDevice>(service_, config);
        decoded_ = createDeviceModel(device_->identity());
        dapi_new(&root_);
        ConMonAPI::Settings settings;
        settings.serverPort = service_.port();
        link_ = std::make_unique<ConMonAPI>(settings);
        api_.setMessageLink(link_.get());
        ok_ = decoded_ != nullptr && link_->Start(root_) == AUD_SUCCESS &&
              link_->subscribeDevice(device_->identity());
        link_->g_messageCallback.set(
            [this](const std::wstring&, int kind, const HBMsgPacket& packet) {
                handleDeviceMessage(decoded_.get(), &window_, kind, packet);
                ++messages_;
            });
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

    // Has the device send one meter message of eight entries (28 bytes) and keeps the datagram
    // the service sent for it, as it waits at the client's socket; then lets the link take it.
    std::vector<std::uint8_t> captureMeterDatagram() {
        std::vector<MeterEntry> entries(8);
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i] = {static_cast<std::uint8_t>(i), 0xF0, 0xF8, 0};
        device_->sendMeters(entries);
        std::vector<std::uint8_t> datagram(2048);
        if (!waitReadable(clientSocket())) return {};
        const ssize_t size =
            ::recv(clientSocket(), datagram.data(), datagram.size(), MSG_PEEK | MSG_TRUNC);
        if (size <= 0 || static_cast<std::size_t>(size) > datagram.size()) return {};
        datagram.resize(static_cast<std::size_t>(size));
        return receiveMeter() ? datagram : std::vector<std::uint8_t>{};
    }

    // The service's datagram again to the client, and the link's turns until it is decoded.
    bool meterRoundOnce(const std::vector<std::uint8_t>& datagram, const sockaddr_in& client) {
        if (::sendto(service_.socketHandle(), datagram.data(), datagram.size(), 0,
                     reinterpret_cast<const sockaddr*>(&client), sizeof client) < 0) {
            return false;
        }
        return receiveMeter();
    }

    sockaddr_in clientAddress() const {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(clientSocket(), reinterpret_cast<sockaddr*>(&address), &length);
        return address;
    }

private:
    int clientSocket() const { return link_->client()->connection->socket; }

    bool receiveMeter() {
        const int before = messages_;
        for (int turn = 0; turn < kMaxTurns && messages_ == before; ++turn)
            DapiStep(dapi_get_runtime(root_));
        return messages_ != before;
    }

    ConMonStandIn service_;
    std::unique_ptr<SimulatedDevice> device_;
    DevicePtr decoded_;
    MeteringWindow window_;
    dapi_handle* root_ = nullptr;
    std::unique_ptr<ConMonAPI> link_;
    DanteAPI api_;
    int replies_ = 0;
    int messages_ = 0;
    bool ok_ = false;
};

// Two UDP sockets on loopback, the first connected to the second.
struct SocketPair {
    SocketPair() {
        client = openLoopbackUdp(/*nonBlocking=*/false).socket;
        peer = openLoopbackUdp(/*nonBlocking=*/false).socket;
        sockaddr_in peerAddress{};
        socklen_t length = sizeof peerAddress;
        ok = client >= 0 && peer >= 0 &&
             ::getsockname(peer, reinterpret_cast<sockaddr*>(&peerAddress), &length) == 0 &&
             ::connect(client, reinterpret_cast<sockaddr*>(&peerAddress), length) == 0;
    }
    ~SocketPair() {
        ::close(client);
        ::close(peer);
    }
    SocketPair(const SocketPair&) = delete;
    SocketPair& operator=(const SocketPair&) = delete;

    int client = -1;
    int peer = -1;
    bool ok = false;
};

void BM_RequestRoundTripThroughTheStack(benchmark::State& state) {
    Stack stack;
    PingPong pingPong;
    if (!stack.ok() || !pingPong.ok()) {
        state.SkipWithError("the link did not start against the stand-in service");
        return;
    }
    measureAgainstFloor(
        state, [&] { return stack.roundTrip(); }, [&] { return pingPong.roundTrip(); }, "no reply");
}
BENCHMARK(BM_RequestRoundTripThroughTheStack)->UseManualTime();

// The meter datagram of the stack; the benchmark is skipped when there is none.
std::vector<std::uint8_t> meterDatagramOrSkip(Stack& stack, benchmark::State& state) {
    std::vector<std::uint8_t> datagram;
    if (stack.ok()) datagram = stack.captureMeterDatagram();
    if (datagram.empty()) state.SkipWithError("no meter message through the stand-in service");
    return datagram;
}

// The floor sends the same datagram (its size is what counts) to a bare socket, awaits it with
// poll and reads it with recvfrom.
void BM_MeterReceivePath(benchmark::State& state) {
    SocketPair sockets;
    if (!sockets.ok) {
        state.SkipWithError("no loopback sockets");
        return;
    }
    Stack stack;
    const std::vector<std::uint8_t> datagram = meterDatagramOrSkip(stack, state);
    if (datagram.empty()) return;
    const sockaddr_in client = stack.clientAddress();
    std::array<std::uint8_t, 2048> buffer{};
    measureAgainstFloor(
        state, [&] { return stack.meterRoundOnce(datagram, client); },
        [&] {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            return ::send(sockets.client, datagram.data(), datagram.size(), 0) >= 0 &&
                   waitReadable(sockets.peer) &&
                   ::recvfrom(sockets.peer, buffer.data(), buffer.size(), 0,
                              reinterpret_cast<sockaddr*>(&from), &length) > 0;
        },
        "meter message lost");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeterReceivePath)->UseManualTime();

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "round trip through the link <= 2x a bare UDP ping-pong", .benchmark = "BM_RequestRoundTripThroughTheStack/manual_time", .atMost = 2.0},
    {.goal = "meter receive path against a bare poll and recvfrom", .benchmark = "BM_MeterReceivePath/manual_time"},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithGoals(argc, argv, kGoals);
}
