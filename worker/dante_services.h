#pragma once

// DanteServices: the program's one ConMonAPI (the ConMon link), one DanteAPI (the request
// side) and the Dante worker that drives them, owned together. The application makes it at
// start-up and ends it at exit; while it lives, g_danteApi points at its DanteAPI, and its end
// stops the worker (every request still queued or in flight is ended, its callback called
// once) and clears g_danteApi again. Only one lives at a time.

#include "comm/conmon/conmon_api.h"
#include "comm/dante_api.h"
#include "worker/dante_worker.h"

class DanteServices {
public:
    struct Settings {
        ConMonAPI::Settings link;
        DanteWorker::Settings worker;
    };

    explicit DanteServices(Settings settings);
    ~DanteServices();
    DanteServices(const DanteServices&) = delete;
    DanteServices& operator=(const DanteServices&) = delete;

    // Starts the worker thread and returns once its start-up is over (false after the
    // time-out).
    bool start(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Stops the worker (also done by the destructor).
    void stop();

    DanteAPI& api() { return api_; }
    ConMonAPI& link() { return link_; }
    DanteWorker& worker() { return worker_; }

private:
    DanteAPI api_;
    ConMonAPI link_;
    DanteWorker worker_;
};
