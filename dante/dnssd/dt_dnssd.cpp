/*
 * Connects DNS-SD references to the event loop and offers a blocking host lookup beside it.
 * dt_dnssd_add_service registers a reference's socket; when that becomes readable,
 * handle_event_callback processes the result, and DNS-SD calls the reply function the reference
 * was created with. dt_dnssd_service_close undoes the registration and releases the reference. The
 * host lookup does not use the event loop: it waits on a reference of its own and its reply
 * function leaves the address in a struct on the caller's stack.
 */
#include "dante/dnssd/dt_dnssd.h"

#include <cstdlib>
#include <cstring>

#include "dante/runtime/aud_log_thread.h"

namespace {

constexpr aud_timeval kDefaultWait = {0, 500000};

void handle_event_callback(int cause, aud_socket socket, unsigned set_index, void* context) {
    static const char kName[] = "dt_dnssd_service_handle_event_callback";
    auto* service = static_cast<dt_dnssd_service*>(context);
    if (service == nullptr) {
        aud_log_thread_printf(AUD_LOG_THREAD_ERROR, "%s(%d,%d,%d,%p): Null context", kName, cause,
                              socket, set_index, context);
        return;
    }
    const int fd = DNSServiceRefSockFD(service->ref);
    // DNSServiceProcessResult blocks when nothing is waiting, so it is called just for the
    // descriptor that was reported readable.
    if (socket != fd) {
        aud_log_thread_printf(
            AUD_LOG_THREAD_ERROR,
            "%s(%d,%d,%d,%p): Mismatch between passed socket (%d) and service ref fd (%d)", kName,
            cause, socket, set_index, context, socket, fd);
        return;
    }
    // The reply function may free the query that contains this service record, so on success the
    // record must not be touched after this call.
    const DNSServiceErrorType error = dt_dns_sd_process_result(service->ref);
    if (error != kDNSServiceErr_NoError) {
        aud_log_thread_printf(AUD_LOG_THREAD_CRITICAL,
                              "%s(%d,%d,%d,%p): dt_dns_sd_process_result failed: %d", kName, cause,
                              socket, set_index, context, error);
        dt_dnssd_service_close(service);
    }
}

// Carries the result from ghbn_query_reply back to dnssd_gethostbyname_body; found stays false
// when no usable address came.
struct HostAnswer {
    bool found;
    uint8_t address[4];
};

void ghbn_query_reply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType error,
                      const char*, uint16_t, uint16_t, uint16_t rdlen, const void* rdata, uint32_t,
                      void* context) {
    static const char kName[] = "ghbn_query_reply";
    auto* answer = static_cast<HostAnswer*>(context);
    if (error != kDNSServiceErr_NoError) {
        aud_log_thread_printf(AUD_LOG_THREAD_ERROR, "%s: MDNS error: %d", kName, error);
        return;
    }
    // An A record is exactly 4 bytes; the check also guards the fixed-size copy below.
    if (rdlen != 4) {
        aud_log_thread_printf(AUD_LOG_THREAD_ERROR, "%s: bad rdata length %u (expected %u)", kName,
                              static_cast<unsigned>(rdlen), 4u);
        return;
    }
    std::memcpy(answer->address, rdata, 4);
    answer->found = true;
}

}  // namespace

int dnssd_init_shared(aud_event_loop* loop, dt_dnssd** handle, uint32_t flags) {
    if (flags & 1u) {
        aud_log_thread_printf(
            AUD_LOG_THREAD_NOTICE,
            "%s: shared mode not supported - initialising as non-shared mDNS connection",
            "dnssd_init_shared");
    }
    // calloc leaves shared_flags at 0 whatever flags asked for. On failure *handle is not written.
    auto* made = static_cast<dt_dnssd*>(std::calloc(1, sizeof(dt_dnssd)));
    if (made == nullptr) return DT_DNSSD_ERR_NOMEMORY;
    made->loop = loop;
    *handle = made;
    return 0;
}

aud_error dt_dnssd_stop_processing(dt_dnssd* handle) {
    if (handle == nullptr) {
        aud_log_thread_printf(AUD_LOG_THREAD_WARNING, "%s: null handle",
                              "dt_dnssd_stop_processing");
        return AUD_ERR_INVALIDPARAMETER;
    }
    return AUD_SUCCESS;
}

// Services keep a pointer to the handle and use it when they are closed, so close them before this
// call.
void dt_dnssd_deinit(dt_dnssd* handle) {
    if (dt_dnssd_stop_processing(handle) == AUD_SUCCESS) std::free(handle);
}

// On success the record owns the reference and dt_dnssd_service_close releases it; on failure the
// caller still does. The record's address is the callback context, so it must not move while
// registered.
aud_error dt_dnssd_add_service(dt_dnssd* handle, DNSServiceRef ref, dt_dnssd_service* service) {
    if (handle == nullptr || handle->loop == nullptr || ref == nullptr || service == nullptr) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    const aud_error error = aud_event_loop_set_socket_callback(
        handle->loop, DNSServiceRefSockFD(ref), AUD_SOCKET_SET_READ, handle_event_callback, service,
        AUD_SOCKET_CALLBACK_ADD);
    if (error != AUD_SUCCESS) return error;
    *service = {handle, ref, 0, nullptr, nullptr};
    return AUD_SUCCESS;
}

aud_error dt_dnssd_remove_handler(dt_dnssd_service* service) {
    if (service == nullptr || service->handle == nullptr || service->handle->loop == nullptr) {
        return AUD_ERR_INVALIDSTATE;
    }
    const int socket = DNSServiceRefSockFD(service->ref);
    // Replacing the read callback with a null one is how the socket is taken out of the loop.
    const aud_error error =
        aud_event_loop_set_socket_callback(service->handle->loop, socket, AUD_SOCKET_SET_READ,
                                           nullptr, nullptr, AUD_SOCKET_CALLBACK_ADD_OR_REPLACE);
    if (error != AUD_SUCCESS) {
        aud_errbuf text;
        aud_log_thread_printf(AUD_LOG_THREAD_ERROR,
                              "%s(%p): Failed to delete event for socket %d: %s (%d)",
                              "dt_dnssd_remove_handler", static_cast<void*>(service), socket,
                              aud_error_to_string(error, text), static_cast<int>(error));
    }
    return error;
}

void dt_dnssd_service_close(dt_dnssd_service* service) {
    if (service == nullptr || service->ref == nullptr) return;
    service->done = nullptr;
    service->done_context = nullptr;
    // Has to precede the deallocation, because the descriptor is looked up through the reference.
    // The zeroed record afterwards makes a second close do nothing.
    dt_dnssd_remove_handler(service);
    DNSServiceRefDeallocate(service->ref);
    *service = {};
}

DNSServiceErrorType dt_dns_sd_process_result(DNSServiceRef ref) {
    return DNSServiceProcessResult(ref);
}

int dt_dnssd_sdref_process_one(DNSServiceRef ref, const aud_timeval* timeout) {
    static const char kName[] = "dt_dnssd_sdref_process_one";
    aud_timeval now{};
    aud_clock_now(&now);
    // One fixed deadline covers all restarts, so interruptions do not lengthen the wait:
    // interrupted 0.2 s into the default 0.5 s, the next round waits 0.3 s.
    const aud_timeval deadline = aud_timeval_add(now, timeout != nullptr ? *timeout : kDefaultWait);
    while (true) {
        aud_clock_now(&now);
        aud_timeval left = aud_timeval_sub(deadline, now);
        // Testing tv_sec alone relies on aud_timeval_sub keeping tv_usec non-negative, so that 0.1
        // s late is {-1, 900000}. A late round still polls once with a zero wait and can pick up
        // an answer that is already there.
        const bool negative = left.tv_sec < 0;
        if (negative) left = {0, 0};
        const aud_error error = aud_socket_wait_readable(DNSServiceRefSockFD(ref), &left);
        if (error == AUD_SUCCESS) {
            // The 0 returned says that the socket became readable, not that a record came; the
            // reply function has to note that itself.
            dt_dns_sd_process_result(ref);
            return 0;
        }
        aud_clock_now(&now);
        left = aud_timeval_sub(deadline, now);
        if (error == AUD_ERR_INTERRUPTED) {
            if (left.tv_sec >= 0 && (left.tv_sec > 0 || left.tv_usec > 0)) {
                aud_log_thread_printf(AUD_LOG_THREAD_INFO,
                                      "%s: interrupted (%d.%06ld remains), restarting", kName,
                                      left.tv_sec, static_cast<long>(left.tv_usec));
                continue;
            }
            aud_log_thread_printf(AUD_LOG_THREAD_INFO,
                                  "%s: interrupted (%d.%06ld remains), timed out", kName,
                                  left.tv_sec, static_cast<long>(left.tv_usec));
            return DT_DNSSD_ERR_NOT_FOUND;
        }
        // A time-out reported while time remains is treated as an early wake-up and waited out.
        if (error == AUD_ERR_TIMEDOUT) {
            if (left.tv_sec < 0 || (left.tv_sec == 0 && left.tv_usec == 0))
                return DT_DNSSD_ERR_NOT_FOUND;
            aud_log_thread_printf(AUD_LOG_THREAD_NOTICE,
                                  "%s: early return from wait (%d.%06ld remains), restarting",
                                  kName, left.tv_sec, static_cast<long>(left.tv_usec));
            continue;
        }
        aud_errbuf text;
        aud_log_thread_printf(AUD_LOG_THREAD_ERROR, "%s: %s (%d)", kName,
                              aud_error_to_string(error, text), static_cast<int>(error));
        return DT_DNSSD_ERR_FAILURE;
    }
}

aud_error dnssd_gethostbyname_body(const char* name, uint8_t out[4], const aud_timeval* timeout,
                                   uint32_t interface_index, bool force_multicast) {
    static const char kName[] = "dnssd_gethostbyname_body";
    if (name == nullptr || out == nullptr) return AUD_ERR_INVALIDPARAMETER;
    HostAnswer answer{};
    DNSServiceRef ref = nullptr;
    if (DNSServiceQueryRecord(&ref, force_multicast ? kDNSServiceFlagsForceMulticast : 0,
                              interface_index, name, kDNSServiceType_A, kDNSServiceClass_IN,
                              ghbn_query_reply, &answer) != kDNSServiceErr_NoError) {
        return AUD_ERR_DNSSDFAIL;
    }
    const int waited = dt_dnssd_sdref_process_one(ref, timeout);
    if (waited == DT_DNSSD_ERR_NOT_FOUND) {
        aud_log_thread_printf(AUD_LOG_THREAD_INFO, "%s(\"%s\"): no record found", kName, name);
    }
    // Must happen before returning, since the query holds a pointer to answer on this stack frame.
    DNSServiceRefDeallocate(ref);
    // The answer decides, not the wait result: a reply with an error or a wrong length gives a
    // wait result of 0 but leaves found false, and ends as NOTFOUND.
    if (answer.found) {
        std::memcpy(out, answer.address, 4);
        return AUD_SUCCESS;
    }
    return waited == DT_DNSSD_ERR_FAILURE ? AUD_ERR_DNSSDFAIL : AUD_ERR_NOTFOUND;
}
