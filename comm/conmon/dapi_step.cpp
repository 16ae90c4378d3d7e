#include "comm/conmon/dapi_step.h"

#include <algorithm>

#include "comm/conmon/link_trace.h"
#include "comm/conmon/run_time_wait.h"
#include "settings/trace.h"

aud_timeval toTimeval(std::chrono::milliseconds duration) {
    return aud_timeval_from_ms(duration.count());
}

aud_error DapiStep(dapi_runtime* runtime, std::chrono::milliseconds maxWait) {
    // Only the counts are cleared: the sets hold 3 x 1024 sockets, and zeroing them all on
    // every turn cost more than the rest of the step.
    dapi_runtime_sockets sockets;
    for (aud_socket_set& set : sockets.sets)
        set.count = 0;
    aud_timeval timeout{};
    aud_error result = dapi_runtime_prepare(runtime, &sockets, &timeout);
    if (result != AUD_SUCCESS) return result;
    const aud_timeval cap = toTimeval(maxWait);
    if (aud_timeval_compare(timeout, cap) > 0) timeout = cap;

    if (sockets.count == 0) {
        result = aud_sleep(&timeout);
        if (result != AUD_SUCCESS) {
            debugPrintf("DapiStep Sleep Error\n");
            return result;
        }
    } else {
        result = dapi_runtime_select(&sockets, &timeout);
        if (result != AUD_SUCCESS) {
            debugPrintf("Error processing sockets: %s (%d)\n", errorName(result), result);
            return result;
        }
    }
    return dapi_runtime_process(runtime, &sockets);
}

aud_error DapiStepUntil(dapi_runtime* runtime, const std::function<bool()>& done,
                        std::chrono::milliseconds timeout,
                        const std::function<std::chrono::steady_clock::time_point()>& clock) {
    const RunTimeWait wait(RunClock(dapi_runtime_get_loop(runtime)), timeout, kHeldWorkerLimit, clock);
    while (!done()) {
        // The wait is judged before a step and ends only after it: that step reads what came
        // while this thread was held, however long the hold was.
        const bool over = wait.expired();
        const aud_error result = DapiStep(
            runtime, over ? std::chrono::milliseconds(0) : std::min(kDapiStepMaxWait, wait.left()));
        if (result != AUD_SUCCESS) return result;
        if (over && !done()) return AUD_ERR_TIMEDOUT;
    }
    return AUD_SUCCESS;
}
