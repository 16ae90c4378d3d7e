#include "worker/dante_services.h"

#include "settings/trace.h"

DanteServices::DanteServices(Settings settings)
    : link_(std::move(settings.link)), worker_(api_, link_, std::move(settings.worker)) {
    api_.setMessageLink(&link_);
    DanteAPI* none = nullptr;
    if (!g_danteApi.compare_exchange_strong(none, &api_))
        debugPrintf("!! A second DanteServices: requests keep going to the first\n");
}

DanteServices::~DanteServices() {
    stop();
    DanteAPI* self = &api_;
    g_danteApi.compare_exchange_strong(self, nullptr);
}

bool DanteServices::start(std::chrono::milliseconds timeout) {
    worker_.start();
    return worker_.waitUntilRunning(timeout);
}

void DanteServices::stop() {
    worker_.stop();
    // Requests queued while the worker closed down have no one to send them: they end here.
    api_.clearRequests();
}
