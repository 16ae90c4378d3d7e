/*
 * Releases blocks with std::free, so they must come from the malloc family.
 */
#include "dante/runtime/aud_memory.h"

#include <cstdlib>

void aud_free(void* block) {
    std::free(block);
}
