// One turn of the runtime step (prepare, select, process) with one ready loopback socket,
// against a bare poll of the same socket.
#include <benchmark/benchmark.h>
#include <poll.h>

#include "bench/ratio_report.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_socket.h"
#include "dante/runtime/dapi_runtime.h"

namespace {

// A loopback socket with one datagram always waiting: the callback leaves it unread.
class ReadySocket {
public:
    ReadySocket() {
        aud_socket_open_udp(&receiver_, AUD_AF_INET);
        aud_socket_open_udp(&sender_, AUD_AF_INET);
        aud_sockaddr address{};
        aud_sockaddr_from_text(&address, AUD_AF_INET, "127.0.0.1", 0);
        aud_socket_bind(receiver_, &address);
        aud_socket_get_local_address(receiver_, &address);
        size_t length = 1;
        aud_socket_sendto(sender_, "x", &length, &address);
        const aud_timeval patience{5, 0};
        ok_ = aud_socket_wait_readable(receiver_, &patience) == AUD_SUCCESS;
    }
    ~ReadySocket() {
        aud_socket_close(&receiver_);
        aud_socket_close(&sender_);
    }
    ReadySocket(const ReadySocket&) = delete;
    ReadySocket& operator=(const ReadySocket&) = delete;

    aud_socket socket() const { return receiver_; }
    bool ok() const { return ok_; }

private:
    aud_socket receiver_ = AUD_SOCKET_INVALID;
    aud_socket sender_ = AUD_SOCKET_INVALID;
    bool ok_ = false;
};

void on_ready(int, aud_socket, unsigned, void* context) {
    ++*static_cast<int64_t*>(context);
}

void BM_RuntimeStepOneReadySocket(benchmark::State& state) {
    ReadySocket ready;
    aud_env* env = nullptr;
    dapi_runtime* runtime = nullptr;
    if (!ready.ok() || aud_env_new(AUD_ENV_FLAG_OWNS_LOOP, &env) != AUD_SUCCESS ||
        dapi_runtime_new(env, &runtime) != AUD_SUCCESS) {
        state.SkipWithError("set-up failed");
        return;
    }
    int64_t dispatched = 0;
    aud_event_loop_set_socket_callback(aud_env_get_event_loop(env), ready.socket(),
                                       AUD_SOCKET_SET_READ, on_ready, &dispatched,
                                       AUD_SOCKET_CALLBACK_ADD);
    for (auto _ : state) {
        dapi_runtime_sockets record{};
        aud_timeval timeout{};
        dapi_runtime_prepare(runtime, &record, &timeout);
        dapi_runtime_select(&record, &timeout);
        dapi_runtime_process(runtime, &record);
    }
    if (dispatched != state.iterations()) state.SkipWithError("the socket was not dispatched");
    dapi_runtime_delete(runtime);
    aud_env_delete(env);
}
BENCHMARK(BM_RuntimeStepOneReadySocket);

void BM_BarePollOneReadySocket(benchmark::State& state) {
    ReadySocket ready;
    if (!ready.ok()) {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state) {
        pollfd entry{ready.socket(), POLLIN, 0};
        benchmark::DoNotOptimize(poll(&entry, 1, 1000));
        benchmark::DoNotOptimize(entry.revents);
    }
}
BENCHMARK(BM_BarePollOneReadySocket);

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "runtime step, one ready socket, against a bare poll", .benchmark = "BM_RuntimeStepOneReadySocket", .floor = "BM_BarePollOneReadySocket"},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithGoals(argc, argv, kGoals);
}
