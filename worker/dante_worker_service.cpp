// DanteWorker: the ConMon link on the worker, and the watch that notices the ConMon service
// going away and brings the link back when the service returns.
#include "comm/link_trace.h"
#include "settings/trace.h"
#include "worker/dante_worker.h"

namespace {

// The name the service probe unsubscribes: no device has it, so the service only answers.
constexpr char kProbeDeviceName[] = "velmora-service-probe";

// The worker that sent the probe: the answer comes through the library, which calls back on
// the worker's own thread only.
thread_local DanteWorker* t_worker = nullptr;

}  // namespace

const char* serviceStatusName(DanteWorker::ServiceStatus status) {
    switch (status) {
        case DanteWorker::ServiceStatus::Starting:
            return "starting";
        case DanteWorker::ServiceStatus::Connected:
            return "connected";
        case DanteWorker::ServiceStatus::Absent:
            return "absent";
        case DanteWorker::ServiceStatus::Lost:
            return "lost";
    }
    return "unknown";
}

// ---- The ConMon link and the service watch -------------------------------------------------

void DanteWorker::setServiceStatus(ServiceStatus status) {
    if (serviceStatus_.exchange(status) == status) return;
    debugPrintf("ConMon service status: %s\n", serviceStatusName(status));
    if (const auto callback = serviceStatusCallback.get()) callback(status);
}

void DanteWorker::startConMon() {
    const ServiceStatus before = serviceStatus_;
    if (link_.Start(root_) == AUD_SUCCESS) {
        connected_ = true;
        probeOutstanding_ = false;
        nextProbe_ = Clock::now() + settings_.serviceProbeInterval;
        if (before == ServiceStatus::Absent || before == ServiceStatus::Lost)
            debugPrintf("ConMon service is back: connected again\n");
        setServiceStatus(ServiceStatus::Connected);
        startBrowse();
        return;
    }
    connected_ = false;
    nextReconnect_ = Clock::now() + settings_.reconnectInterval;
    if (before == ServiceStatus::Starting || before == ServiceStatus::Connected) {
        debugPrintf("ConMonAPI Failed connection\n");
        debugPrintf("No ConMon service: running without it, connecting again every %d ms\n",
                    static_cast<int>(settings_.reconnectInterval.count()));
        setServiceStatus(ServiceStatus::Absent);
    }
}

void DanteWorker::serviceGone(ServiceStatus status, const char* why) {
    debugPrintf("ConMon service lost (%s): running without it, connecting again every %d ms\n", why,
                static_cast<int>(settings_.reconnectInterval.count()));
    // The message in flight ends with its time-out reply; queued requests wait for the service.
    link_.close();
    if (browseMade_ && browse_.stop) browse_.stop();
    connected_ = false;
    probeOutstanding_ = false;
    nextReconnect_ = Clock::now() + settings_.reconnectInterval;
    setServiceStatus(status);
}

void DanteWorker::onProbeAnswer(conmon_client*, conmon_client_request_id, aud_error) {
    // Any answer, whatever its result, shows the service is there.
    if (DanteWorker* worker = t_worker) {
        worker->probeOutstanding_ = false;
        worker->nextProbe_ = Clock::now() + worker->settings_.serviceProbeInterval;
    }
}

void DanteWorker::watchService() {
    conmon_client* client = link_.client();
    if (client == nullptr ||
        conmon_client_get_connection_state(client) != CONMON_CLIENT_CONNECTED) {
        serviceGone(ServiceStatus::Lost, "the link has no connection");
        return;
    }
    const Clock::time_point now = Clock::now();
    if (probeOutstanding_) {
        if (now >= probeDeadline_) serviceGone(ServiceStatus::Lost, "the service does not answer");
        return;
    }
    if (now < nextProbe_) return;
    conmon_client_request_id id = nullptr;
    t_worker = this;
    const aud_error result = conmon_client_unsubscribe(
        client, onProbeAnswer, &id, CONMON_CHANNEL_TYPE_KEEPALIVE, kProbeDeviceName);
    if (result == AUD_SUCCESS) {
        probeOutstanding_ = true;
        probeDeadline_ = now + settings_.serviceProbeTimeout;
    } else if (result == AUD_ERR_NOBUFS) {
        nextProbe_ = now + settings_.serviceProbeInterval;  // busy, not gone
    } else {
        serviceGone(ServiceStatus::Lost, errorName(result));
    }
}
