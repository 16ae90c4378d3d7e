#pragma once

// DanteAPI: the worker's state object. This part holds the request side: the worker's request
// queue, the routing of every request to the transport that serves its device, purging and
// clearing, and the dispatch of the front request to the ConMon link.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string_view>

#include "comm/device_request.h"
#include "comm/message_link.h"
#include "comm/request_queue.h"
#include "comm/wake_signal.h"

class DanteAPI {
public:
    // The worker's queue; consumed by the worker thread.
    RequestQueue requestQueue;
    // Wakes the worker before its wait is over (a count of at most one: releases coalesce).
    WakeSignal g_wakeSemaphore;

    // The router. A request for a virtual device is dropped; one for an HTTP-API model goes
    // to the HTTP-API queue (dropped when its device object is virtual, or when no HTTP-API
    // service is there); every other request is pushed into requestQueue (the waiting change
    // of the same setting, or the waiting probe of the same kind for the device, that it
    // replaces is ended with endSuperseded) and g_wakeSemaphore is released. A dropped request, or
    // one refused because its device's share of the queue is full, is ended with failRequest. True
    // when the request was handed to a queue.
    bool queueRequest(DeviceRequest request);

    // Drops every queued request of a device (through the HTTP-API service for a device
    // registered there); the message in flight to it is not sent again. The dropped requests
    // are ended with failRequest. A dispatch in progress on the worker is waited for, so once
    // this returns no request refers to the device's object any more: its owner may delete it.
    void purgeDeviceRequests(std::wstring_view deviceName);

    // Empties the queue and abandons the message in flight; the dropped requests are ended
    // with failRequest.
    void clearRequests();

    // Run by the worker when no message is in flight: pops the next request (a probe only
    // when no plain request waits, and not within the probe grace after the last plain request
    // ended), clears the mic-pre pending mark of a SetChannelInfoId request, and sends the
    // request's message through the link (a probe with one transmission). A request that sends
    // nothing, or whose message cannot be built, is ended with failRequest. False when nothing
    // was taken: the queue was empty, or only probes wait within the grace.
    bool dispatchRequest();

    // How long probes wait after the link's last plain request ended (its reply or time-out):
    // a window whose first exchange goes on queues its next step within it, so asking silent
    // devices never slips in between a device's steps. On the steady clock; our own pacing, not
    // a judgement of any device.
    static constexpr std::chrono::milliseconds kProbeGrace{250};
    void setProbeGrace(std::chrono::milliseconds grace) { probeGrace_ = grace; }

    // True when no request waits and none is on its way from the queue to the link: a request
    // popped by dispatchRequest has reached the link (which then has it in flight) before this
    // answers. Any thread.
    bool queueDrained();

    // The transports; installed at start-up, before requests flow.
    void setMessageLink(DeviceMessageLink* link) { link_ = link; }
    DeviceMessageLink* messageLink() const { return link_; }
    void setHttpApiQueue(HttpApiRequestQueue* queue) { httpQueue_ = queue; }
    HttpApiRequestQueue* httpApiQueue() const { return httpQueue_; }

private:
    // Held while a request is popped and its message built and sent (the message is built
    // from the request's device object), and while a device's requests are purged.
    std::recursive_mutex dispatchMutex_;
    // Whether the last request sent was a plain one, and when the queue was first found with
    // only probes after it (guarded by dispatchMutex_).
    bool lastSentPlain_ = false;
    std::chrono::steady_clock::time_point plainEndedAt_{};
    std::chrono::milliseconds probeGrace_ = kProbeGrace;
    std::atomic<DeviceMessageLink*> link_{nullptr};
    std::atomic<HttpApiRequestQueue*> httpQueue_{nullptr};
};

// The one DanteAPI of the program (made at start-up; none before).
// Global: queueDeviceRequest, the one way every window, bound control and helper dialog sends
// to a device, reaches the worker's queue through it from anywhere in the widget tree.
extern std::atomic<DanteAPI*> g_danteApi;
