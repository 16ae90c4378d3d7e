#pragma once

// DapiStep: one pass of the Dante library's event loop on the thread that owns the library:
// the library's sockets and time-out (dapi_runtime_prepare), one wait, then the processing of
// what is ready (dapi_runtime_process), in which every socket callback, timer and deferred
// callback of the library runs.

#include <chrono>
#include <functional>

#include "dante/runtime/aud_error.h"
#include "dante/runtime/dapi_runtime.h"

// The longest wait of one step: the library's own time-out never keeps the worker longer from
// its queue and deadlines.
inline constexpr std::chrono::milliseconds kDapiStepMaxWait{1000};

// One step; waits at most the library's time-out, capped at `maxWait`. Without sockets it
// sleeps for the time-out ("DapiStep Sleep Error\n" when the sleep fails); a failing wait is
// traced as "Error processing sockets: %s (%d)\n". Returns 0 or the error of the part that
// failed.
aud_error DapiStep(dapi_runtime* runtime, std::chrono::milliseconds maxWait = kDapiStepMaxWait);

// Steps until `done` holds, at most `timeout` of the loop's run time (RunTimeWait: a hold of
// this thread between its steps is no time of the wait; never less than `timeout` on the clock,
// none: the steady clock, and at most kHeldWorkerLimit on it). The wait ends only after a step
// that began once the time was over, so what came meanwhile is read first. 0, TIMEDOUT when
// the time ran out, or the error of a step.
aud_error DapiStepUntil(dapi_runtime* runtime, const std::function<bool()>& done,
                        std::chrono::milliseconds timeout,
                        const std::function<std::chrono::steady_clock::time_point()>& clock = {});

// A duration as the library's time value.
aud_timeval toTimeval(std::chrono::milliseconds duration);

