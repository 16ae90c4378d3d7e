/*
 * Checks the framing of the byte stream in both directions: the encoder's exact bytes and its size
 * limit, then the reader that cuts a stream back into frames. The reader tests feed it encoded or
 * hand-built bytes, and a callback gathers each delivered frame in a vector for comparison. A
 * reader has to be initialised with the sync word it expects and a payload ceiling before it is
 * fed.
 */
#include "dante/domain/ddm_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Received {
    uint32_t type;
    std::vector<uint8_t> payload;
};

// The context is the test's vector of frames. The payload is copied, so it can be compared after
// the feed has returned; a keepalive arrives with length 0 and gives an empty vector.
void collect(uint32_t type, const uint8_t* payload, size_t length, void* context) {
    static_cast<std::vector<Received>*>(context)->push_back({type, {payload, payload + length}});
}

std::vector<uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The header is three 32-bit words: sync, type, length. The length counts the payload alone,
// including the JSON text's final zero: '{', '}', 0 announces 3 in a frame of 15 bytes.
TEST(DdmFrame, EncodesTheHeaderBigEndianBeforeThePayload) {
    struct Case {
        uint32_t sync;
        uint32_t type;
        std::vector<uint8_t> payload;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {DDM_SYNC_CLIENT,
         DDM_FRAME_KEEPALIVE,
         {},
         {0xB9, 0x1A, 0x37, 0x26, 0, 0, 0, 6, 0, 0, 0, 0}},
        {DDM_SYNC_CLIENT,
         DDM_FRAME_OPENING,
         {0, 0, 0, 0},
         {0xB9, 0x1A, 0x37, 0x26, 0, 0, 0, 5, 0, 0, 0, 4, 0, 0, 0, 0}},
        {DDM_SYNC_SERVER,
         DDM_FRAME_JSON,
         {'{', '}', 0},
         {0xB9, 0x1A, 0x37, 0x25, 0, 0, 0, 7, 0, 0, 0, 3, '{', '}', 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        ASSERT_EQ(ddm_frame_encode(c.sync, c.type, c.payload.data(), c.payload.size(), &out),
                  AUD_SUCCESS);
        EXPECT_EQ(out, c.expected);
    }
}

// Only one byte stands behind the pointer, so the size must be refused before the payload is read.
// The output stays empty, without a stray header.
TEST(DdmFrame, RefusesAPayloadThatCannotBeAnnounced) {
    std::vector<uint8_t> out;
    const uint8_t byte = 0;
    EXPECT_EQ(ddm_frame_encode(DDM_SYNC_CLIENT, DDM_FRAME_DDP, &byte,
                               size_t{DDM_FRAME_MAX_SEND_PAYLOAD} + 1, &out),
              AUD_ERR_MSGSIZE);
    EXPECT_TRUE(out.empty());
}

TEST(DdmFrameReader, SplitsAStreamIntoFramesHoweverItArrives) {
    std::vector<uint8_t> stream;
    // 70000 is 0x11170, more than 16 bits can hold, so the upper half of the length word counts
    // too.
    const std::vector<uint8_t> large(70000, 0xA5);
    ASSERT_EQ(ddm_frame_encode(DDM_SYNC_SERVER, DDM_FRAME_DDP, large.data(), large.size(), &stream),
              AUD_SUCCESS);
    // The encoder appends to its output, which is how three calls build one stream.
    ASSERT_EQ(ddm_frame_encode(DDM_SYNC_SERVER, DDM_FRAME_KEEPALIVE, nullptr, 0, &stream),
              AUD_SUCCESS);
    // The zero is added separately because a string made from a literal stops at its terminator.
    const auto json = bytes(std::string("{\"type\":\"hello_response\"}") + '\0');
    ASSERT_EQ(ddm_frame_encode(DDM_SYNC_SERVER, DDM_FRAME_JSON, json.data(), json.size(), &stream),
              AUD_SUCCESS);

    // The stream is 70012 + 12 + 38 = 70062 bytes. Chunks of 1 and 7 split headers, 12 delivers
    // the first header with no payload, 4096 puts the end of the large frame and both small ones
    // into the last feed, and the full size brings all three at once.
    for (const size_t chunk : {size_t{1}, size_t{7}, size_t{12}, size_t{4096}, stream.size()}) {
        ddm_frame_reader reader;
        ddm_frame_reader_init(&reader, DDM_SYNC_SERVER, DDM_FRAME_DEFAULT_CEILING);
        std::vector<Received> frames;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            const size_t n = std::min(chunk, stream.size() - at);
            ASSERT_EQ(ddm_frame_reader_feed(&reader, stream.data() + at, n, collect, &frames),
                      AUD_SUCCESS);
        }
        ASSERT_EQ(frames.size(), 3u) << "chunk " << chunk;
        EXPECT_EQ(frames[0].type, DDM_FRAME_DDP);
        EXPECT_EQ(frames[0].payload, large);
        EXPECT_EQ(frames[1].type, DDM_FRAME_KEEPALIVE);
        EXPECT_TRUE(frames[1].payload.empty());
        EXPECT_EQ(frames[2].payload, json);
    }
}

TEST(DdmFrameReader, EndsTheStreamOnAWrongSyncWordOrAnOversizedLength) {
    struct Case {
        uint32_t sync;
        uint32_t length;
        aud_error expected;
    };
    // Each case has a single fault: the wrong sync word comes with length 0, and the bad lengths
    // come with the right word.
    const Case cases[] = {
        {DDM_SYNC_CLIENT, 0, AUD_ERR_INVALIDDATA},       // the client's own word
        {DDM_SYNC_SERVER, 1025, AUD_ERR_MSGSIZE},        // above the ceiling
        {DDM_SYNC_SERVER, 0xFFFFFFFF, AUD_ERR_MSGSIZE},  // never allocated
    };
    for (const Case& c : cases) {
        ddm_frame_reader reader;
        ddm_frame_reader_init(&reader, DDM_SYNC_SERVER, 1024);
        // Built by hand so that it can announce a payload that does not follow: the refusal has to
        // come from the header alone.
        const uint8_t header[12] = {static_cast<uint8_t>(c.sync >> 24),
                                    static_cast<uint8_t>(c.sync >> 16),
                                    static_cast<uint8_t>(c.sync >> 8),
                                    static_cast<uint8_t>(c.sync),
                                    0,
                                    0,
                                    0,
                                    DDM_FRAME_DDP,
                                    static_cast<uint8_t>(c.length >> 24),
                                    static_cast<uint8_t>(c.length >> 16),
                                    static_cast<uint8_t>(c.length >> 8),
                                    static_cast<uint8_t>(c.length)};
        std::vector<Received> frames;
        EXPECT_EQ(ddm_frame_reader_feed(&reader, header, sizeof header, collect, &frames),
                  c.expected);
        // A stream that turned bad stays bad: nothing after it is delivered.
        std::vector<uint8_t> good;
        ASSERT_EQ(ddm_frame_encode(DDM_SYNC_SERVER, DDM_FRAME_KEEPALIVE, nullptr, 0, &good),
                  AUD_SUCCESS);
        // The good frame has the right sync word, yet the feed repeats the first error, so the
        // reader must remember which one it was.
        EXPECT_EQ(ddm_frame_reader_feed(&reader, good.data(), good.size(), collect, &frames),
                  c.expected);
        EXPECT_TRUE(frames.empty());
        // Bounds the buffer by the ceiling: an announced length must be checked before memory is
        // reserved for it.
        EXPECT_LE(reader.payload.capacity(), 1024u);
    }
}

}  // namespace
