// Deferred callbacks of the event loop: two tables, one taking new callbacks while the
// other runs, so that a callback deferred by a running one waits for the next pass.
#include <cstdlib>
#include <cstring>

#include "dante/runtime/aud_event_loop_internal.h"

namespace {

constexpr uint32_t kInitialCapacity = 16;
constexpr uint32_t kTableBHandleBase = 0x80000001u;
// Handles of table A stay below those of table B.
constexpr uint32_t kMaxCapacity = 0x40000000u;

// Slot 0 gets handle 1 in table A and 0x80000001 in table B, so bit 31 names the table and 0 is
// never a valid handle.
uint32_t handle_of(unsigned table, uint32_t slot) {
    return table == 0 ? slot + 1 : kTableBHandleBase + slot;
}

}  // namespace

aud_deferred_tables* aud_deferred_tables_create() {
    auto* tables = static_cast<aud_deferred_tables*>(std::calloc(1, sizeof(aud_deferred_tables)));
    if (tables == nullptr) return nullptr;
    // The slot arrays stay null until the first defer into each table; the capacity is only the
    // size that allocation will start from.
    tables->tables[0].capacity = kInitialCapacity;
    tables->tables[1].capacity = kInitialCapacity;
    tables->active = 0;
    return tables;
}

void aud_deferred_tables_destroy(aud_deferred_tables* tables) {
    if (tables == nullptr) return;
    std::free(tables->tables[0].slots);
    std::free(tables->tables[1].slots);
    std::free(tables);
}

aud_error aud_event_loop_defer(aud_event_loop* loop, uint32_t* handle,
                               aud_deferred_callback callback, void* context) {
    if (loop == nullptr || loop->deferred == nullptr || callback == nullptr) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    aud_deferred_tables* tables = loop->deferred;
    aud_deferred_table& table = tables->tables[tables->active];
    const aud_deferred_table& other = tables->tables[1 - tables->active];
    if (table.slots == nullptr) {
        // Starts at the larger of both capacities, so a table follows growth the other has seen:
        // 16 here and 64 there allocates 64 slots.
        const uint32_t capacity = table.capacity > other.capacity ? table.capacity : other.capacity;
        table.slots =
            static_cast<aud_deferred_slot*>(std::calloc(capacity, sizeof(aud_deferred_slot)));
        if (table.slots == nullptr) return AUD_ERR_NOMEMORY;
        table.capacity = capacity;
    }
    // Doubling from 16 keeps capacities powers of two, and the cap at 0x40000000 keeps slot
    // numbers clear of bit 31.
    if (table.used == table.capacity) {
        if (table.capacity >= kMaxCapacity) return AUD_ERR_NOMEMORY;
        const uint32_t capacity = table.capacity * 2;
        auto* slots = static_cast<aud_deferred_slot*>(
            std::realloc(table.slots, capacity * sizeof(aud_deferred_slot)));
        if (slots == nullptr) return AUD_ERR_NOMEMORY;
        std::memset(slots + table.capacity, 0,
                    (capacity - table.capacity) * sizeof(aud_deferred_slot));
        table.slots = slots;
        table.capacity = capacity;
    }
    const uint32_t slot = table.used++;
    table.slots[slot] = aud_deferred_slot{callback, context};
    if (handle != nullptr) *handle = handle_of(tables->active, slot);
    return AUD_SUCCESS;
}

aud_error aud_event_loop_cancel_deferred(aud_event_loop* loop, uint32_t handle,
                                         aud_deferred_callback callback, void* context) {
    if (loop == nullptr || loop->deferred == nullptr || handle == 0 || callback == nullptr) {
        return AUD_ERR_INVALIDPARAMETER;
    }
    const unsigned table_index = (handle & 0x80000000u) ? 1 : 0;
    const uint32_t slot = table_index == 0 ? handle - 1 : handle - kTableBHandleBase;
    aud_deferred_table& table = loop->deferred->tables[table_index];
    // Slots are reused in later passes, so an old handle may point at another caller's entry;
    // callback and context must match too. A handle of 0x80000000 wraps to slot 0xFFFFFFFF and
    // fails the range test.
    if (slot >= table.used || table.slots[slot].callback != callback ||
        table.slots[slot].context != context) {
        return AUD_ERR_NOTFOUND;
    }
    // The entry is only blanked, not removed, so other handles keep their slots. The used count
    // stays, and aud_event_loop_has_deferred still reports true until the next pass.
    table.slots[slot].callback = nullptr;
    return AUD_SUCCESS;
}

void aud_event_loop_run_deferred(aud_event_loop* loop, int cause) {
    if (loop == nullptr || loop->deferred == nullptr) return;
    aud_deferred_tables* tables = loop->deferred;
    const unsigned running = tables->active;
    aud_deferred_table& table = tables->tables[running];
    if (table.used == 0) return;
    // Switches tables before the first call, so callbacks that defer more fill the other table and
    // cannot grow or move the one being walked.
    tables->active = 1 - running;
    tables->tables[tables->active].used = 0;
    const uint32_t count = table.used;
    for (uint32_t slot = 0; slot < count; ++slot) {
        // Read just before its call, so a callback cancelled by an earlier one in the same pass is
        // skipped.
        const aud_deferred_slot queued = table.slots[slot];
        if (queued.callback == nullptr) continue;  // cancelled
        queued.callback(cause, loop, handle_of(running, slot), queued.context);
        // Blanked after the call, so its handle can no longer be cancelled once it has run.
        table.slots[slot].callback = nullptr;
    }
    table.used = 0;
}

bool aud_event_loop_has_deferred(const aud_event_loop* loop) {
    if (loop == nullptr || loop->deferred == nullptr) return false;
    return loop->deferred->tables[loop->deferred->active].used > 0;
}
