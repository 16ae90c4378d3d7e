/*
 * Collects the distinct audio encodings of a device and flattens them into a list. PCM encodings
 * shrink to a mask of byte widths plus the first one seen, while the others are kept sorted and
 * unique in ids.
 */
#include <algorithm>

#include "dante/browse/db_browse_tree.h"

namespace {

// Encodings 1 to 64 are PCM sample widths in bits; only the width in bytes is kept.
bool isPcm(uint16_t encoding) {
    return encoding >= 1 && encoding <= 64;
}
// Rounds bits up to bytes: 16 gives bit 1, while 20 and 24 both give bit 2, so 20 after 24 counts
// as a duplicate. Needs an encoding of 1 to 64.
uint16_t widthBit(uint16_t encoding) {
    return static_cast<uint16_t>(1u << ((encoding + 7) / 8 - 1));
}

}  // namespace

aud_error db_encoding_set_add(db_encoding_set* set, uint16_t encoding) {
    if (set == nullptr) return AUD_ERR_INVALIDPARAMETER;
    if (isPcm(encoding) && (set->pcm_width_mask & widthBit(encoding))) return AUD_SUCCESS;
    uint16_t* const end = set->ids + set->count;
    if (std::find(set->ids, end, encoding) != end) return AUD_SUCCESS;
    if (set->first == 0) set->first = encoding;
    if (isPcm(encoding)) {
        set->pcm_width_mask |= widthBit(encoding);
        if (set->first_pcm == 0) set->first_pcm = encoding;
        return AUD_SUCCESS;
    }
    // Checked before the shift below, which writes one slot past the current end.
    if (set->count >= DB_ENCODING_MAX) return AUD_ERR_TRUNCATED;
    uint16_t* at = std::upper_bound(set->ids, end, encoding);
    std::move_backward(at, end, end + 1);
    *at = encoding;
    ++set->count;
    return AUD_SUCCESS;
}

void db_encoding_set_to_list(const db_encoding_set* set, db_encoding_list* list) {
    if (set == nullptr || list == nullptr) return;
    *list = {};
    // A set with PCM encodings lists 24 first, whatever their widths.
    if (set->first_pcm != 0) list->ids[list->count++] = 24;
    for (uint16_t i = 0; i < set->count && list->count < DB_ENCODING_MAX; ++i) {
        list->ids[list->count++] = set->ids[i];
    }
}
