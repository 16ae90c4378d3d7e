/*
 * Builds and splits the frames of the channel. Encoding appends a finished frame to a buffer;
 * reading is a small state machine that alternates between header and payload and keeps its
 * progress in the reader, so a frame may arrive in pieces of whatever size. The reader must be
 * initialised before the first feed, and initialising it again is what clears an error.
 */
#include "dante/domain/ddm_frame.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "dante/runtime/ddp_byte_order.h"

aud_error ddm_frame_encode(uint32_t sync, uint32_t type, const uint8_t* payload, size_t length,
                           std::vector<uint8_t>* out) {
    if (out == nullptr || (payload == nullptr && length != 0)) return AUD_ERR_INVALIDPARAMETER;
    if (length > DDM_FRAME_MAX_SEND_PAYLOAD) return AUD_ERR_MSGSIZE;
    // The frame's place is kept as an index, since the resize may move the buffer. For the same
    // reason payload must not point into out.
    const size_t start = out->size();
    out->resize(start + DDM_FRAME_HEADER_SIZE + length);
    uint8_t* frame = out->data() + start;
    ddp_put_u32(frame, sync);
    ddp_put_u32(frame + 4, type);
    ddp_put_u32(frame + 8, static_cast<uint32_t>(length));
    std::copy_n(payload, length, frame + DDM_FRAME_HEADER_SIZE);
    return AUD_SUCCESS;
}

ddm_frame_header ddm_frame_header_decode(const uint8_t* header) {
    return {ddp_get_u32(header), ddp_get_u32(header + 4), ddp_get_u32(header + 8)};
}

void ddm_frame_reader_init(ddm_frame_reader* reader, uint32_t expected_sync, uint32_t ceiling) {
    reader->expected_sync = expected_sync;
    reader->ceiling = ceiling;
    reader->header_used = 0;
    reader->in_payload = false;
    reader->current = {};
    reader->payload.clear();
    reader->error = AUD_SUCCESS;
}

aud_error ddm_frame_reader_feed(ddm_frame_reader* reader, const uint8_t* data, size_t length,
                                ddm_frame_callback callback, void* context) {
    if (reader == nullptr || (data == nullptr && length != 0)) return AUD_ERR_INVALIDPARAMETER;
    while (reader->error == AUD_SUCCESS) {
        if (!reader->in_payload) {
            // Example for a frame with 5 payload bytes: a feed of 10 bytes stores a partial
            // header; a next feed of 9 completes it with 2, delivers the 5 and keeps 2 as the
            // start of the following header.
            const size_t take = std::min(length, DDM_FRAME_HEADER_SIZE - reader->header_used);
            std::copy_n(data, take, reader->header + reader->header_used);
            reader->header_used += take;
            data += take;
            length -= take;
            if (reader->header_used < DDM_FRAME_HEADER_SIZE) break;
            reader->header_used = 0;
            reader->current = ddm_frame_header_decode(reader->header);
            if (reader->current.sync != reader->expected_sync) {
                std::printf("Bad Sync String (expected=%u, received=%u).\n", reader->expected_sync,
                            reader->current.sync);
                reader->error = AUD_ERR_INVALIDDATA;
                break;
            }
            if (reader->current.length > reader->ceiling) {
                reader->error = AUD_ERR_MSGSIZE;
                break;
            }
            try {
                reader->payload.clear();
                // Reserved only after the ceiling check, and in full, so the inserts below never
                // have to grow the buffer and allocation can fail only inside this try.
                reader->payload.reserve(reader->current.length);
            } catch (const std::bad_alloc&) {
                reader->error = AUD_ERR_NOMEMORY;
                break;
            }
            reader->in_payload = true;
        }
        const size_t take =
            std::min<size_t>(length, reader->current.length - reader->payload.size());
        reader->payload.insert(reader->payload.end(), data, data + take);
        data += take;
        length -= take;
        // An empty payload passes at once, so a frame of length 0 is delivered as soon as its
        // header is complete.
        if (reader->payload.size() < reader->current.length) break;
        reader->in_payload = false;
        if (callback != nullptr) {
            // The bytes belong to the reader and are overwritten by the next frame, so the
            // callback must copy what it keeps. It must not destroy the reader, whose error is
            // read again afterwards.
            callback(reader->current.type, reader->payload.data(), reader->payload.size(), context);
        }
        if (length == 0) break;
    }
    return reader->error;
}
