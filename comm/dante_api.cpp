/*
 * Routes requests to the HTTP-API queue or to the worker's queue, and on the worker passes the
 * front request of the latter to the link. The dispatch mutex binds popping, building and sending
 * into one step, so a purge or queueDrained() finds a request either still queued or already
 * handed over or ended. Requests that can't go on are ended here, so that their callbacks still
 * get an outcome.
 */
#include "comm/dante_api.h"

#include <utility>

#include "comm/request_packets.h"
#include "models/catalog.h"
#include "settings/ansi_text.h"
#include "settings/trace.h"

std::atomic<DanteAPI*> g_danteApi{nullptr};

bool DanteAPI::queueRequest(DeviceRequest request) {
    if (request.identity.isVirtual) {
        failRequest(request);
        return false;
    }
    if (isHttpApiModel(request.identity.modelNumber)) {
        HttpApiRequestQueue* http = httpQueue_;
        // The identity is a copy made with the request, so the flag of the device object itself is
        // looked at as well.
        if ((request.device != nullptr && request.device->isVirtual) || http == nullptr) {
            if (http == nullptr) {
                debugPrintf("!! No HTTP-API device service: request %d to %s dropped\n",
                            request.kind, toAnsi(request.identity.deviceName).c_str());
            }
            failRequest(request);
            return false;
        }
        http->queueRequest(std::move(request));
        return true;
    }
    // The queue hands back what it replaced or refused instead of ending it, so the callbacks run
    // after push() has returned and may queue further requests.
    RequestQueue::Pushed pushed = requestQueue.push(std::move(request));
    endSuperseded(pushed.superseded);
    if (pushed.refused) {
        debugPrintf("!! Request queue full for %s: request %d dropped\n",
                    toAnsi(pushed.refused->identity.deviceName).c_str(), pushed.refused->kind);
        failRequest(*pushed.refused);
        return false;
    }
    g_wakeSemaphore.release();
    return true;
}

void DanteAPI::purgeDeviceRequests(std::wstring_view deviceName) {
    HttpApiRequestQueue* http = httpQueue_;
    if (http != nullptr && http->isRegistered(deviceName)) {
        http->purgeDeviceRequests(deviceName);
        return;
    }
    std::vector<DeviceRequest> removed;
    {
        // Waits for a dispatch in progress, which may be reading this device's object.
        const std::lock_guard lock(dispatchMutex_);
        removed = requestQueue.purge(deviceName);
        // Done under the same lock as the purge, so no dispatch can bring another message for this
        // device to the link in between.
        if (DeviceMessageLink* link = link_) link->endRetransmissions(deviceName);
    }
    failRequests(removed);
}

void DanteAPI::clearRequests() {
    const std::vector<DeviceRequest> removed = requestQueue.clear();
    if (DeviceMessageLink* link = link_) link->abandonMessageInFlight();
    failRequests(removed);
}

bool DanteAPI::queueDrained() {
    // Without the lock the queue could look empty while a popped request is still being built and
    // is not yet with the link.
    const std::lock_guard lock(dispatchMutex_);
    return requestQueue.empty();
}

bool DanteAPI::dispatchRequest() {
    const std::lock_guard lock(dispatchMutex_);
    if (!requestQueue.plainWaiting()) {
        const auto now = std::chrono::steady_clock::now();
        // The first pass that finds no plain request after one was sent starts the grace, also
        // when the queue is empty. With 250 ms, a probe seen 100 ms later stays queued, and one
        // seen at 250 ms goes out.
        if (lastSentPlain_) {
            lastSentPlain_ = false;
            plainEndedAt_ = now;
        }
        if (now - plainEndedAt_ < probeGrace_) return false;
    }
    std::optional<DeviceRequest> popped = requestQueue.pop();
    if (!popped) return false;
    DeviceRequest& request = *popped;
    lastSentPlain_ = !request.probe;
    clearMicPrePending(request);

    DeviceMessageLink* link = link_;
    // Built in the link's own buffer when there is a link: it is sent from there.
    HBMsgPacket unsent;
    HBMsgPacket& packet = link != nullptr ? link->outgoingPacket() : unsent;
    const RequestMessage message = buildRequestMessage(request, packet);
    const bool sends = message.form == RequestMessage::Form::VendorPacket ||
                       message.form == RequestMessage::Form::AudinateQuery;
    if (link == nullptr || !sends) {
        // Nothing goes out, so no reply will come: the request is ended here.
        if (link != nullptr) link->setResponseCallback({});
        // The dispatch mutex is still held here; it is recursive, so a callback may purge or call
        // queueDrained() on this thread.
        failRequest(request);
        // True although nothing was sent: a request was taken, and others may be waiting behind
        // it.
        return true;
    }
    // Installed before the send, so that it is in place when a reply comes. The request's own
    // callback is moved from here on; only its identity and kind are still used.
    link->setResponseCallback(std::move(request.callback));
    if (message.form == RequestMessage::Form::VendorPacket) {
        link->sendPacket(request.identity, packet, message.transmissions, message.opensQuietWindow);
    } else {
        link->sendAudinateQuery(request.identity, request.kind, message.query.messageType,
                                message.query.replyType);
    }
    return true;
}
