// DanteWorker: the ConMon link on the worker: starting it, noticing that the ConMon service
// went away, and bringing the link back when the service returns.
#include <string>

#include "comm/conmon/link_trace.h"
#include "settings/trace.h"
#include "worker/dante_worker.h"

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
    const LongWait longWait(*this);
    const ServiceStatus before = serviceStatus_;
    if (link_.Start(root_) == AUD_SUCCESS) {
        connected_ = true;
        if (before == ServiceStatus::Absent || before == ServiceStatus::Lost)
            debugPrintf("ConMon service is back: connected again\n");
        // The browse runs before the status says so: whoever sees "connected" finds it running.
        startBrowse();
        setServiceStatus(ServiceStatus::Connected);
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

void DanteWorker::serviceGone(ServiceStatus status, const char* why,
                              Clock::duration reconnectAfter) {
    debugPrintf("ConMon service lost (%s): running without it, connecting again every %d ms\n", why,
                static_cast<int>(settings_.reconnectInterval.count()));
    // The message in flight ends with its time-out reply; queued requests wait for the service.
    link_.close();
    if (browseMade_ && browse_.stop) browse_.stop();
    connected_ = false;
    nextReconnect_ = Clock::now() + reconnectAfter;
    setServiceStatus(status);
}

void DanteWorker::watchService() {
    // The link watches the service (its KEEPALIVEs, silence, a refused send or read, an answer
    // that it does not know the client, requests left unanswered).
    conmon_client* client = link_.client();
    if (client == nullptr || link_.isServiceLost() ||
        conmon_client_get_connection_state(client) != CONMON_CLIENT_CONNECTED) {
        const std::uint16_t reason = link_.serviceLostReason();
        const std::string why = std::string("the link lost its connection: ") +
                                conmon_client_lost_reason_to_string(reason);
        // A service that answered is there: it restarted and forgot this client, or it left
        // requests unanswered. Connecting again at once brings the devices back soonest.
        const bool answered =
            reason == CONMON_CLIENT_LOST_FORGOTTEN || reason == CONMON_CLIENT_LOST_UNANSWERED;
        serviceGone(
            ServiceStatus::Lost, why.c_str(),
            answered ? Clock::duration::zero() : Clock::duration(settings_.reconnectInterval));
    }
}
