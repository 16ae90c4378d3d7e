/*
 * Reads and raises the soft RLIMIT_NOFILE, with both limits brought to size_t first so that they
 * compare directly. A failed getrlimit() gives 0.
 */
#include "platform/descriptor_limit.h"

#include <sys/resource.h>

#include <cstdint>

namespace {

std::size_t asSize(rlim_t limit) {
    return limit == RLIM_INFINITY || limit > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(limit);
}

}  // namespace

std::size_t openDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    return asSize(limit.rlim_cur);
}

std::size_t raiseOpenDescriptorLimit(std::size_t wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    const std::size_t hard = asSize(limit.rlim_max);
    const std::size_t target = wanted < hard ? wanted : hard;
    // With a soft limit of 1024, wanted 512 returns 1024 untouched; an unlimited one counts as
    // SIZE_MAX.
    if (asSize(limit.rlim_cur) >= target) return asSize(limit.rlim_cur);
    limit.rlim_cur = static_cast<rlim_t>(target);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return openDescriptorLimit();
    return target;
}
