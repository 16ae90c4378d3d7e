// The Domain Manager transport.
//
// Channel messages: a handshake written and framed, and a received domain list (JSON, two
// domains) split from the stream and read, per second; against copying the same bytes.
//
// Login round trip: one login (a fresh TLS connection, the certificate checks, the POST and
// the reply read) through the HTTPS client on the Dante event loop, against the stand-in
// Domain Manager; in the same loop as a bare libcurl HTTPS POST of the same body to the same
// server on a fresh connection, with the trust store read once (the floor). The goal is a
// ratio within 1.2.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "dante/domain/dapi_auth.h"
#include "dante/domain/ddm_frame.h"
#include "dante/domain/ddm_message.h"
#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_platform.h"
#include "dante/runtime/dapi_runtime.h"
#include "peers/ddm/ddm_stand_in.h"
#include "peers/tls/test_pki.h"

namespace {

std::vector<uint8_t> receivedStream() {
    const std::string text = DdmStandIn::jsonDomainList();
    std::vector<uint8_t> stream;
    ddm_frame_encode(DDM_SYNC_SERVER, DDM_FRAME_JSON,
                     reinterpret_cast<const uint8_t*>(text.c_str()), text.size() + 1, &stream);
    return stream;
}

void BM_ChannelMessages(benchmark::State& state) {
    const std::vector<uint8_t> stream = receivedStream();
    std::vector<uint8_t> payload;
    std::vector<uint8_t> frame;
    ddm_frame_reader reader;
    ddm_frame_reader_init(&reader, DDM_SYNC_SERVER, DDM_FRAME_DEFAULT_CEILING);
    ddm_message message;
    const auto read = [](uint32_t, const uint8_t* data, size_t length, void* context) {
        ddm_message_parse(data, length, static_cast<ddm_message*>(context));
    };
    for (auto _ : state) {
        ddm_message_handshake("token-0123456789", &payload);
        frame.clear();
        ddm_frame_encode(DDM_SYNC_CLIENT, DDM_FRAME_JSON, payload.data(), payload.size(), &frame);
        ddm_frame_reader_feed(&reader, stream.data(), stream.size(), read, &message);
        benchmark::DoNotOptimize(message.domains.data());
    }
    state.SetItemsProcessed(2 * state.iterations());  // one message each way
}
BENCHMARK(BM_ChannelMessages);

// The floor: copying the bytes of both messages.
void BM_CopyTheSameBytes(benchmark::State& state) {
    const std::vector<uint8_t> stream = receivedStream();
    std::vector<uint8_t> copy(stream.size() + 64);
    for (auto _ : state) {
        std::memcpy(copy.data(), stream.data(), stream.size());
        std::memcpy(copy.data(), stream.data(), 64);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_CopyTheSameBytes);

class LoginBench {
public:
    LoginBench()
        : server_(pki_.server(TestPki::Server::kTrusted).certificate,
                  pki_.server(TestPki::Server::kTrusted).key) {
        aud_platform_init();
        aud_env_new(AUD_ENV_FLAG_OWNS_LOG | AUD_ENV_FLAG_OWNS_LOOP, &env_);
        dapi_runtime_new(env_, &runtime_);
        dapi_auth_new(env_, &auth_);
        dapi_auth_set_trust_settings(auth_, pki_.settings());
        dapi_auth_set_context(auth_, this);
        dapi_auth_set_completion_callback(auth_, [](void* context, dapi_auth_result result) {
            auto* self = static_cast<LoginBench*>(context);
            self->result_ = result;
            self->done_ = true;
        });
        dapi_auth_set_server(auth_, "localhost", server_.httpsPort());
        ok_ = pki_.ok() && server_.ok() && run(dapi_auth__identify(auth_));
        url_ = "https://localhost:" + std::to_string(server_.httpsPort()) + "/dapi/v2/login";
        bare_ = curl_easy_init();
        curl_easy_setopt(bare_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(bare_, CURLOPT_CAINFO, pki_.settings().systemStore.c_str());
        curl_easy_setopt(bare_, CURLOPT_POSTFIELDS, "username=admin&password=secret");
        curl_easy_setopt(bare_, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(bare_, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(bare_, CURLOPT_SSL_SESSIONID_CACHE, 0L);
        curl_easy_setopt(
            bare_, CURLOPT_WRITEFUNCTION,
            +[](char* data, size_t size, size_t count, void* context) {
                static_cast<std::string*>(context)->append(data, size * count);
                return size * count;
            });
        curl_easy_setopt(bare_, CURLOPT_WRITEDATA, &body_);
    }
    ~LoginBench() {
        curl_easy_cleanup(bare_);
        dapi_auth_delete(auth_);
        dapi_runtime_delete(runtime_);
        aud_env_delete(env_);
    }

    bool ok() const { return ok_; }

    bool login() {
        const bool good = run(dapi_auth__login(auth_, "admin", "secret"));
        dapi_auth_drop_token(auth_);
        return good;
    }

    // The same POST through libcurl alone, on a fresh TLS connection as the login makes it:
    // the handle and its trust store are made once, as the program keeps its store.
    bool bareRequest() {
        body_.clear();
        return curl_easy_perform(bare_) == CURLE_OK && body_.find("authToken") != std::string::npos;
    }

private:
    bool run(aud_error started) {
        if (started != AUD_SUCCESS) return false;
        done_ = false;
        for (int i = 0; i < 1000 && !done_; ++i) {
            dapi_runtime_sockets sockets{};
            aud_timeval timeout{};
            dapi_runtime_prepare(runtime_, &sockets, &timeout);
            const aud_timeval cap{0, 20000};
            if (aud_timeval_compare(timeout, cap) > 0) timeout = cap;
            dapi_runtime_select(&sockets, &timeout);
            dapi_runtime_process(runtime_, &sockets);
        }
        return done_ && result_ == DAPI_AUTH_RESULT_OK;
    }

    TestPki pki_;
    DdmStandIn server_;
    CURL* bare_ = nullptr;
    std::string url_;
    std::string body_;
    aud_env* env_ = nullptr;
    dapi_runtime* runtime_ = nullptr;
    dapi_auth* auth_ = nullptr;
    bool ok_ = false;
    bool done_ = false;
    dapi_auth_result result_ = DAPI_AUTH_RESULT_NO_RESULT;
};

// A login against the floor in the same loop: a bare libcurl HTTPS POST of the same body to
// the same stand-in.
void BM_LoginRoundTrip(benchmark::State& state) {
    LoginBench bench;
    if (!bench.ok()) {
        state.SkipWithError("the stand-in Domain Manager could not be identified");
        return;
    }
    measureAgainstFloor(
        state, [&] { return bench.login(); }, [&] { return bench.bareRequest(); },
        "login or bare request failed");
}
BENCHMARK(BM_LoginRoundTrip)->Iterations(quickBenchmarkRun() ? 2 : 200)->UseManualTime();

// clang-format off
constexpr BenchmarkGoal kGoals[] = {
    {.goal = "Domain Manager channel messages against copying the same bytes", .benchmark = "BM_ChannelMessages", .floor = "BM_CopyTheSameBytes"},
    {.goal = "login <= 1.2x a bare libcurl HTTPS request", .benchmark = "BM_LoginRoundTrip/manual_time", .atMost = 1.2},
};
// clang-format on

}  // namespace

int main(int argc, char** argv) {
    return runBenchmarksWithGoals(argc, argv, kGoals);
}
