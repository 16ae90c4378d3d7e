// A control message and the device's reply through the stand-in ConMon service (the
// client's request, the service's response and RX_MESSAGE event, the client's event loop
// and handler), against a bare UDP ping-pong of datagrams of the same sizes between the
// same two sockets.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>

#include <vector>

#include "bench/ratio_report.h"
#include "dante/conmon/conmon_client.h"
#include "dante/conmon/conmon_client_internal.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_platform.h"
#include "dante/runtime/dapi_runtime.h"
#include "peers/conmon/conmon_stand_in.h"

namespace {

constexpr char kVendor[] = "Harbrook";
constexpr int kMaxSteps = 1000;
const std::vector<uint8_t> kPacket = {0x5A, 0x08, 0x6B};

// A client connected to a stand-in service, registered for status messages and subscribed
// to a device that answers every control message with its body.
class Link {
public:
    Link() {
        aud_platform_init();
        aud_env_new(AUD_ENV_FLAG_OWNS_LOG | AUD_ENV_FLAG_OWNS_LOOP, &env_);
        dapi_runtime_new(env_, &runtime_);
        ConMonStandIn::Device device;
        device.name = "dev-a";
        device.deviceId = ConMonStandIn::idFromText("dev-a-id");
        device.manufacturerId = ConMonStandIn::idFromText(kVendor);
        device.handler = [](const ConMonStandIn::ControlMessage& control) {
            ConMonStandIn::DeviceMessage answer;
            answer.body = control.body;
            return std::vector<ConMonStandIn::DeviceMessage>{answer};
        };
        service_.addDevice(device);

        conmon_client_config config{};
        conmon_client_config_init(&config, "bench");
        config.server_address.sin.sin_port = htons(service_.port());
        conmon_client_new_with_env(env_, &config, &client_);
        conmon_client_set_context(client_, this);
        conmon_client_connect(client_, nullptr, nullptr);
        ok_ = runUntil([&] { return conmon_client_is_local_ready(client_); });
        conmon_client_register_monitoring_messages(client_, nullptr, nullptr,
                                                   CONMON_CHANNEL_TYPE_STATUS,
                                                   CONMON_DIRECTION_OTHER_DEVICES, onStatus);
        conmon_client_subscribe(client_, nullptr, nullptr, CONMON_CHANNEL_TYPE_STATUS, "dev-a");
        ok_ = ok_ && runUntil([&] {
                  const conmon_rx_entry* entry =
                      conmon_client_find_rx_entry(client_, CONMON_CHANNEL_TYPE_STATUS, "dev-a");
                  return conmon_rx_entry_get_status(entry) == CONMON_RX_STATUS_UNICAST;
              });
    }
    ~Link() {
        conmon_client_delete(client_);
        dapi_runtime_delete(runtime_);
        aud_env_delete(env_);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool ok() const { return ok_; }

    // One control message to the device and its reply through the status handler.
    bool roundTrip() {
        int before = replies_;
        if (conmon_client_send_control_message(
                client_, nullptr, nullptr, "dev-a", CONMON_MESSAGE_TYPE_VENDOR_SPECIFIC, kVendor,
                kPacket.data(), kPacket.size(), nullptr) != AUD_SUCCESS) {
            return false;
        }
        return runUntil([&] { return replies_ > before; });
    }

    // The same traffic without the protocols: a datagram of the CONTROL request's size from
    // the client's socket to the service's, and one of the RX_MESSAGE event's size back.
    bool pingPong() {
        static uint8_t request[CONMON_IPC_HEAD_SIZE + 66 + 3] = {};
        static uint8_t reply[16 + CONMON_MESSAGE_HEAD_SIZE + 3] = {};
        int clientSocket = client_->connection->socket;
        int serviceSocket = service_.socketHandle();
        if (::send(clientSocket, request, sizeof request, 0) < 0) return false;
        if (!waitReadable(serviceSocket)) return false;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        uint8_t buffer[256];
        if (::recvfrom(serviceSocket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from),
                       &length) < 0) {
            return false;
        }
        ::sendto(serviceSocket, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), length);
        if (!waitReadable(clientSocket)) return false;
        return ::recv(clientSocket, buffer, sizeof buffer, 0) == static_cast<ssize_t>(sizeof reply);
    }

private:
    static void onStatus(conmon_client* client, uint16_t, uint16_t, const uint8_t*,
                         const uint8_t*) {
        ++static_cast<Link*>(conmon_client_get_context(client))->replies_;
    }

    static bool waitReadable(int socket) {
        pollfd entry{socket, POLLIN, 0};
        return ::poll(&entry, 1, 1000) == 1;
    }

    // The service answers what waits, then the client's loop runs once; bounded.
    template <typename Done>
    bool runUntil(Done done) {
        for (int i = 0; i < kMaxSteps && !done(); ++i) {
            service_.step(0);
            dapi_runtime_sockets sockets{};
            aud_timeval timeout{};
            dapi_runtime_prepare(runtime_, &sockets, &timeout);
            const aud_timeval cap{0, 1000};
            if (aud_timeval_compare(timeout, cap) > 0) timeout = cap;
            dapi_runtime_select(&sockets, &timeout);
            dapi_runtime_process(runtime_, &sockets);
        }
        return done();
    }

    aud_env* env_ = nullptr;
    dapi_runtime* runtime_ = nullptr;
    ConMonStandIn service_;
    conmon_client* client_ = nullptr;
    int replies_ = 0;
    bool ok_ = false;
};

void BM_ControlMessageAndReply(benchmark::State& state) {
    Link link;
    if (!link.ok()) {
        state.SkipWithError("no connection to the stand-in service");
        return;
    }
    for (auto _ : state) {
        if (!link.roundTrip()) {
            state.SkipWithError("no reply");
            break;
        }
    }
}
BENCHMARK(BM_ControlMessageAndReply);

void BM_BareUdpPingPong(benchmark::State& state) {
    Link link;
    if (!link.ok()) {
        state.SkipWithError("no connection to the stand-in service");
        return;
    }
    for (auto _ : state) {
        if (!link.pingPong()) {
            state.SkipWithError("datagram lost");
            break;
        }
    }
}
BENCHMARK(BM_BareUdpPingPong);

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "ConMon control message and reply against a bare UDP ping-pong", .benchmark = "BM_ControlMessageAndReply", .floor = "BM_BareUdpPingPong"},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithGoals(argc, argv, kGoals);
}
