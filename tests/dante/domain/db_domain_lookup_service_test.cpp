/*
 * Drives the lookup service with hand-built messages and checks what it sends, what it reports to
 * its callbacks and which lookups it keeps. Outgoing messages go through a send hook into `sent`,
 * where each is parsed on arrival; `send_results` decides what the hook returns. Incoming messages
 * are built by `from_domain_manager` and enter through the handle, which routes them by component
 * id to `on_record` and from there to the service. A lookup starts with an add, takes updates that
 * are answered with a status, and ends by finish, refusal or removal.
 */
#include "dante/domain/db_domain_lookup_service.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "dante/root/dapi_handle.h"
#include "dante/runtime/ddp_byte_order.h"
#include "dante/runtime/ddp_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kOwnNode = 0x0A000001;
constexpr uint16_t kComponentId = 2;

// Holds copies of what an update callback was given, so tests can compare the values after the
// callback has returned without relying on the result's pointers.
struct Seen {
    std::string device_name;
    std::string default_name;
    uint32_t address = 0;
    uint16_t port = 0;
    uint8_t value4 = 0;
    uint32_t value_12 = 0;
    bool media = false, conmon = false, via = false;
    uint16_t media_port = 0;
    std::string media_txt;
};

// The defaulted comparison lets whole vectors of reason and status be compared in one expectation.
struct Done {
    uint32_t reason;
    uint16_t status;
    bool operator==(const Done&) const = default;
};

// A sent message: its addresses and its one record.
struct Sent {
    // The readers below parse this buffer in place, so it has to be filled first and stay
    // unchanged as long as they are used.
    Bytes bytes;
    ddp_packet_reader packet{};
    ddp_message_addresses addresses{};
    ddp_record_reader record{};

    explicit Sent(Bytes message) : bytes(std::move(message)) {
        EXPECT_EQ(ddp_packet_reader_init_checked(&packet, &record, bytes.data(), bytes.size()),
                  AUD_SUCCESS);
        EXPECT_EQ(ddp_message_get_addresses(&packet, &addresses), AUD_SUCCESS);
    }
    // A copy would have its own bytes but readers still pointing into the original's. With no move
    // either, the messages are kept in a deque, which can grow at its end without relocating
    // elements.
    Sent(const Sent&) = delete;
};

// One service record of a result.
struct ServiceSpec {
    const char* type;
    const char* txt;
    uint16_t port;
};

// A message from the Domain Manager to the test's component with one record; fill writes
// the record's body and blocks.
Bytes from_domain_manager(ddp_message_class message_class, uint16_t opcode, uint16_t request_id,
                          uint16_t status, const std::function<void(ddp_record_builder&)>& fill) {
    std::array<uint8_t, 1024> buffer{};
    ddp_builder builder{};
    EXPECT_EQ(ddp_builder_init_with_options(&builder, buffer.data(), buffer.size(), 16),
              AUD_SUCCESS);
    EXPECT_EQ(ddp_message_add_addresses(&builder, ddp_address_make(kOwnNode, kComponentId),
                                        DDP_DOMAIN_MANAGER_ADDRESS),
              AUD_SUCCESS);
    ddp_record_builder record{};
    // The class decides the header: a request gets an id, a response gets the id of the request it
    // answers and a status, and a message of no class gets a bare record without an id.
    if (message_class == DDP_CLASS_REQUEST) {
        EXPECT_EQ(ddp_message_add_request_id(&builder, &record, opcode, request_id), AUD_SUCCESS);
    } else if (message_class == DDP_CLASS_RESPONSE) {
        EXPECT_EQ(ddp_message_add_response_id(&builder, &record, opcode, request_id), AUD_SUCCESS);
        EXPECT_EQ(ddp_record_set_status(&record, status), AUD_SUCCESS);
    } else {
        EXPECT_EQ(ddp_record_start(&builder, &record, opcode, 4), AUD_SUCCESS);
    }
    // The body and its blocks are added while the record is open. The used length is read
    // afterwards, so the returned bytes include them and leave out the rest of the 1024-byte
    // buffer.
    fill(record);
    return Bytes(buffer.data(), buffer.data() + builder.used);
}

// A lookup result; with a device name, a device record with an information record (default
// name, address, 4-bit value, value at 12) and the services.
std::function<void(ddp_record_builder&)> result(uint32_t lookup_id, uint16_t flags,
                                                const char* device_name = nullptr,
                                                std::vector<ServiceSpec> services = {}) {
    // Captures by value because the returned function runs after this call has ended. For the
    // names it copies just the pointers, so callers pass strings that outlive it, such as
    // literals.
    return [=](ddp_record_builder& record) {
        // The 24 bytes hold the domain id at 0, the lookup id at 16, the flags at 20 and the
        // reference to the device record at 22. Without a device name that reference is not filled
        // in.
        ASSERT_EQ(ddp_record_add_body(&record, 24), AUD_SUCCESS);
        uint8_t* body = record.body;
        std::memset(body, 0x42, 16);
        ddp_put_u32(body + 16, lookup_id);
        ddp_put_u16(body + 20, flags);
        if (device_name == nullptr) return;
        // The block is allocated behind the body and its position goes into the 16-bit field
        // passed in. The same pattern nests below: the device record refers to the information
        // record and to the service table, and the table to its services.
        uint8_t* device = ddp_record_alloc_block(&record, body + 22, 8);
        ASSERT_NE(device, nullptr);
        ddp_record_add_string(&record, device, device_name);
        ddp_put_u16(device + 2, DB_DOMAIN_DEVICE_HAS_INFO | DB_DOMAIN_DEVICE_HAS_SERVICES);

        uint8_t* info = ddp_record_alloc_block(&record, device + 4, 16);
        ddp_put_u16(info, DB_DOMAIN_INFO_DEFAULT_NAME | DB_DOMAIN_INFO_ADDRESS |
                              DB_DOMAIN_INFO_VALUE4 | DB_DOMAIN_INFO_VALUE_12);
        ddp_record_add_string(&record, info + 2, "default-name");
        // Four address bytes followed by two port bytes, most significant first: a reader should
        // get 0x0A000007 and 0x1234.
        const uint8_t address[6] = {10, 0, 0, 7, 0x12, 0x34};
        ddp_record_add_block(&record, info + 8, sizeof address, address);
        info[11] = 1;
        ddp_put_u32(info + 12, 0xAABBCCDD);

        // Four bytes of header, with the count in the first two, then one 2-byte reference for
        // each service: three services need 10 bytes.
        uint8_t* table = ddp_record_alloc_block(&record, device + 6, 4 + 2 * services.size());
        ddp_put_u16(table, static_cast<uint16_t>(services.size()));
        for (size_t i = 0; i < services.size(); ++i) {
            uint8_t* service = ddp_record_alloc_block(&record, table + 4 + 2 * i, 12);
            ddp_put_u16(service, 0x7);
            ddp_record_add_string(&record, service + 2, services[i].type);
            // The TXT data is stored without a terminator, so its length has to be written
            // separately at offset 6.
            const size_t length = std::strlen(services[i].txt);
            ddp_record_add_block(&record, service + 4, length, services[i].txt);
            ddp_put_u16(service + 6, static_cast<uint16_t>(length));
            ddp_put_u16(service + 8, services[i].port);
        }
    };
}

// Keeps one service with its component and handle, and a request that the tests adjust before
// `add`. All callbacks are static functions that get the fixture back from their context pointer.
class LookupServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(dapi_new(&handle), AUD_SUCCESS);
        component = dapi_core_component_new(dapi_registry_from_env(dapi_get_env(handle)), this,
                                            nullptr, on_record);
        ASSERT_NE(component, nullptr);
        // The constant is used to address incoming messages, so they would not reach this
        // component if the registry had given another id.
        ASSERT_EQ(dapi_component_get_id(component), kComponentId);
        ASSERT_EQ(db_domain_lookup_service_new(dapi_get_env(handle), component, &service),
                  AUD_SUCCESS);
        // The same fill byte as in `result`, so requests and results name the same domain.
        std::memset(request.domain_id, 0x42, sizeof request.domain_id);
        request.flags = DB_DOMAIN_DEVICE_LOOKUP_FLAG_NAME;
        request.device_name = "stagebox-1";
    }
    // Releases in the reverse order of creation: the service was built on the component, and the
    // component on the handle's environment.
    void TearDown() override {
        db_domain_device_lookup_delete(service);
        dapi_component_release(component);
        dapi_delete(handle);
    }

    // From now on messages leave into `sent`, each send giving the next queued result.
    void capture() { ddp_demux_set_send_hook(handle->demux, capture_send, this); }
    static aud_error capture_send(void* context, const uint8_t* message, size_t length) {
        auto* self = static_cast<LookupServiceTest*>(context);
        // Recorded before the result is chosen, so attempts that fail are counted in `sent` as
        // well. Once the queue is empty, sends succeed.
        self->sent.emplace_back(Bytes(message, message + length));
        if (self->send_results.empty()) return AUD_SUCCESS;
        const aud_error result = self->send_results.front();
        self->send_results.pop_front();
        return result;
    }

    // Keeps the handler's return value, which would otherwise not be visible to a test that goes
    // in through the handle.
    static void on_record(const ddp_event* event, void* context) {
        auto* self = static_cast<LookupServiceTest*>(context);
        self->handled = db_domain_device_lookup_handle_message(self->service, event);
    }
    static void on_update(void* context, const db_domain_device_lookup_result* result) {
        Seen seen;
        seen.device_name = result->device_name;
        // The default name may be null, unlike the device name above, which is used unchecked; a
        // missing one shows as an empty string.
        if (result->default_name != nullptr) seen.default_name = result->default_name;
        seen.address = result->address;
        seen.port = result->port;
        seen.value4 = result->info_value4;
        seen.value_12 = result->info_value_12;
        seen.media = result->media.present;
        seen.conmon = result->conmon.present;
        seen.via = result->via.present;
        seen.media_port = result->media.port;
        seen.media_txt.assign(reinterpret_cast<const char*>(result->media.txt),
                              result->media.txt_length);
        static_cast<LookupServiceTest*>(context)->updates.push_back(seen);
    }
    static void on_done(void* context, uint32_t reason, uint16_t status) {
        static_cast<LookupServiceTest*>(context)->dones.push_back({reason, status});
    }

    // The call writes the new lookup id into the shared `request`, so after a second add the first
    // id is lost unless the test saved it.
    aud_error add() {
        return db_domain_device_lookup_add(service, this, on_update, on_done, &request);
    }
    void receive(const Bytes& message) {
        // Preset to a value that the tests do not expect from the handler, so a message that never
        // reached `on_record` is noticed.
        handled = AUD_ERR_DONE;
        ASSERT_EQ(dapi_on_ddp_packet(handle, message.data(), message.size()), AUD_SUCCESS);
    }
    // The status of the one answer sent since the last clear.
    uint16_t answered_status() {
        // This check does not stop the caller, so an empty queue gives 0xFFFF, a status no test
        // expects. Tests clear `sent` before the message whose answer they want.
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? 0xFFFF : ddp_record_get_status(&sent.back().record);
    }

    dapi_handle* handle = nullptr;
    dapi_core_component* component = nullptr;
    db_domain_lookup_service* service = nullptr;
    db_domain_device_lookup_request request{};
    std::deque<Sent> sent;
    std::deque<aud_error> send_results;
    std::vector<Seen> updates;
    std::vector<Done> dones;
    aud_error handled = AUD_ERR_DONE;
};

TEST_F(LookupServiceTest, WithoutDomainManagerAddFailsAndKeepsNothing) {
    // No send hook is installed here, so the start request has nowhere to go. The failed add
    // leaves no lookup to remove and calls no done callback.
    EXPECT_EQ(add(), AUD_ERR_INVALIDSTATE);
    EXPECT_EQ(db_domain_device_lookup_remove(service, request.lookup_id), AUD_ERR_NOTFOUND);
    EXPECT_EQ(db_domain_device_lookup_remove_all(service), AUD_SUCCESS);
    EXPECT_TRUE(dones.empty());
}

TEST_F(LookupServiceTest, AddSendsTheStartRequest) {
    capture();
    request.flags = DB_DOMAIN_DEVICE_LOOKUP_FLAG_ID | DB_DOMAIN_DEVICE_LOOKUP_FLAG_NAME |
                    DB_DOMAIN_DEVICE_LOOKUP_FLAG_VALUE;
    for (uint8_t i = 0; i < 8; ++i)
        request.id.data[i] = static_cast<uint8_t>(i + 1);
    request.value = 2;
    ASSERT_EQ(add(), AUD_SUCCESS);
    // The upper half equals the component id 2 and the lower half counts the lookups, 1 here and 2
    // for the next one. The request ids of the two start messages run alongside as 1 and 2.
    EXPECT_EQ(request.lookup_id, 0x00020001u);

    ASSERT_EQ(sent.size(), 1u);
    const Sent& message = sent[0];
    EXPECT_EQ(message.addresses.message_class, DDP_CLASS_REQUEST);
    EXPECT_EQ(message.addresses.destination, DDP_DOMAIN_MANAGER_ADDRESS);
    // The node part is 0 in a start request, while an answer to a received message carries
    // kOwnNode, the address that message was sent to.
    EXPECT_EQ(message.addresses.source, ddp_address_make(0, kComponentId));
    const ddp_record_reader& record = message.record;
    EXPECT_EQ(record.opcode, DB_DOMAIN_OPCODE_DEVICE_LOOKUP);
    EXPECT_EQ(ddp_record_get_request_id(&record), 1);
    // Within these 32 bytes the domain id is at 0, the lookup id at 16, the flags at 22, the
    // references to the name and the id at 24 and 26, and the value at 30.
    ASSERT_EQ(record.body_length, 32);
    const uint8_t* body = record.body;
    EXPECT_EQ(std::memcmp(body, request.domain_id, 16), 0);
    EXPECT_EQ(ddp_get_u32(body + 16), 0x00020001u);
    EXPECT_EQ(ddp_get_u16(body + 22), 0x7);
    EXPECT_STREQ(ddp_packet_get_string(&record, ddp_get_u16(body + 24)), "stagebox-1");
    const uint8_t* id = ddp_record_get_data_at(&record, body + 26, 8);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(std::memcmp(id, request.id.data, 8), 0);
    EXPECT_EQ(ddp_get_u16(body + 30), 2);

    ASSERT_EQ(add(), AUD_SUCCESS);
    EXPECT_EQ(request.lookup_id, 0x00020002u);
    EXPECT_EQ(ddp_record_get_request_id(&sent[1].record), 2);
}

TEST_F(LookupServiceTest, AddRefusesBadRequests) {
    capture();
    // A name of 32 characters is refused as bad data, while a null name with the name flag set is
    // a bad parameter. Neither sends a message.
    const std::string long_name(32, 'n');
    request.device_name = long_name.c_str();
    EXPECT_EQ(add(), AUD_ERR_INVALIDDATA);
    request.device_name = nullptr;
    EXPECT_EQ(add(), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(db_domain_device_lookup_add(service, this, on_update, on_done, nullptr),
              AUD_ERR_INVALIDPARAMETER);
    EXPECT_TRUE(sent.empty());
}

TEST_F(LookupServiceTest, StartRequestIsSentAgainWhileTheChannelTimesOut) {
    capture();
    // Two time-outs and then the empty queue's success make three sends. The bytes are equal, so a
    // repeat keeps its request id and lookup id and does not count as a new request.
    send_results = {AUD_ERR_TIMEDOUT, AUD_ERR_TIMEDOUT};
    ASSERT_EQ(add(), AUD_SUCCESS);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].bytes, sent[0].bytes);
    EXPECT_EQ(db_domain_device_lookup_remove(service, request.lookup_id), AUD_SUCCESS);
}

// A channel that stays busy ends the start request after a bounded number of attempts.
TEST_F(LookupServiceTest, AChannelThatStaysBusyEndsTheStartRequest) {
    capture();
    // Five more failures than there are attempts: it must be the limit that ends the sending,
    // because the queue cannot run out and let a later attempt succeed.
    send_results.assign(DB_DOMAIN_LOOKUP_START_ATTEMPTS + 5, AUD_ERR_TIMEDOUT);
    EXPECT_EQ(add(), AUD_ERR_TIMEDOUT);
    EXPECT_EQ(sent.size(), DB_DOMAIN_LOOKUP_START_ATTEMPTS);
    EXPECT_EQ(db_domain_device_lookup_remove(service, request.lookup_id), AUD_ERR_NOTFOUND);
    EXPECT_TRUE(dones.empty());
}

TEST_F(LookupServiceTest, SdpLookupsAreAskedUpdatedAndFinished) {
    capture();
    db_domain_sdp_lookup_request sdp{};
    std::memset(sdp.domain_id, 0x42, sizeof sdp.domain_id);
    struct SdpSeen {
        std::vector<std::string> sessions;
        std::vector<uint32_t> dones;
    } seen;
    // These callbacks get the local `seen` as context and not the fixture, so the results stay
    // apart from those of device lookups.
    ASSERT_EQ(db_domain_sdp_lookup_add(
                  service, &seen,
                  [](void* context, const db_domain_sdp_lookup_result* result) {
                      static_cast<SdpSeen*>(context)->sessions.push_back(
                          std::string(result->session_name) + "=" + result->sdp_text);
                  },
                  [](void* context, uint32_t reason) {
                      static_cast<SdpSeen*>(context)->dones.push_back(reason);
                  },
                  &sdp),
              AUD_SUCCESS);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].record.opcode, DB_DOMAIN_OPCODE_SDP_LOOKUP);
    ASSERT_EQ(sent[0].record.body_length, 28);
    EXPECT_EQ(ddp_get_u32(sent[0].record.body + 16), sdp.lookup_id);
    EXPECT_EQ(ddp_get_u16(sent[0].record.body + 22), 0x1);
    sent.clear();

    // Called after the add, so the inner function copies a request that already holds its lookup
    // id. The flags alone decide whether the update delivers a session or ends the lookup; the
    // entry is attached in both cases.
    const auto sdpResult = [&](uint16_t flags) {
        return [=](ddp_record_builder& record) {
            ASSERT_EQ(ddp_record_add_body(&record, 24), AUD_SUCCESS);
            ddp_put_u32(record.body + 16, sdp.lookup_id);
            ddp_put_u16(record.body + 20, flags);
            uint8_t* entry = ddp_record_alloc_block(&record, record.body + 22, 6);
            ddp_put_u16(entry, 0x3);
            ddp_record_add_string(&record, entry + 2, "Stage");
            ddp_record_add_string(&record, entry + 4, "v=0\r\n");
        };
    };
    receive(from_domain_manager(DDP_CLASS_REQUEST, DB_DOMAIN_OPCODE_SDP_LOOKUP_UPDATE, 5, 0,
                                sdpResult(DB_DOMAIN_SDP_RESULT_HAS_SDP)));
    EXPECT_EQ(answered_status(), 0);
    EXPECT_EQ(seen.sessions, std::vector<std::string>{"Stage=v=0\r\n"});
    sent.clear();
    receive(from_domain_manager(DDP_CLASS_REQUEST, DB_DOMAIN_OPCODE_SDP_LOOKUP_UPDATE, 6, 0,
                                sdpResult(DB_DOMAIN_SDP_RESULT_FINISHED)));
    EXPECT_EQ(answered_status(), 0);
    EXPECT_EQ(seen.dones, std::vector<uint32_t>{DB_DOMAIN_LOOKUP_DONE_FINISHED});
    // A device update naming the finished SDP lookup's id is malformed.
    sent.clear();
    receive(from_domain_manager(DDP_CLASS_REQUEST, DB_DOMAIN_OPCODE_SDP_LOOKUP_UPDATE, 7, 0,
                                sdpResult(DB_DOMAIN_SDP_RESULT_HAS_SDP)));
    // Finishing removed the lookup, so its id now gets the same status as an id that was never
    // given out.
    EXPECT_EQ(answered_status(), 5);
}

TEST_F(LookupServiceTest, OtherSendErrorDropsTheLookup) {
    capture();
    // An error other than a time-out is not retried: one send, and the add returns that error.
    send_results = {AUD_ERR_NOBUFS};
    EXPECT_EQ(add(), AUD_ERR_NOBUFS);
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(db_domain_device_lookup_remove(service, request.lookup_id), AUD_ERR_NOTFOUND);
}

TEST_F(LookupServiceTest, RemoveCancelsAndReportsTheCancellation) {
    capture();
    ASSERT_EQ(add(), AUD_SUCCESS);
    sent.clear();
    EXPECT_EQ(db_domain_device_lookup_remove(service, request.lookup_id), AUD_SUCCESS);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].record.opcode, DB_DOMAIN_OPCODE_DEVICE_LOOKUP_CANCEL);
    // The cancel message carries nothing but the 4-byte lookup id. The lookup is gone afterwards,
    // so a second remove finds nothing.
    ASSERT_EQ(sent[0].record.body_length, 4);
    EXPECT_EQ(ddp_get_u32(sent[0].record.body), request.lookup_id);
    EXPECT_EQ(dones, (std::vector<Done>{{DB_DOMAIN_LOOKUP_DONE_CANCELLED, 0}}));
    EXPECT_EQ(db_domain_device_lookup_remove(service, request.lookup_id), AUD_ERR_NOTFOUND);
}

TEST_F(LookupServiceTest, RemoveAllCancelsSilentlyAndGivesTheLastError) {
    capture();
    ASSERT_EQ(add(), AUD_SUCCESS);
    ASSERT_EQ(add(), AUD_SUCCESS);
    sent.clear();
    // The first cancel fails and the second works, yet the call returns the failure: a later
    // success does not overwrite it, and an error does not keep the remaining lookups from being
    // cancelled. Both are dropped, as the second call with nothing left to do shows.
    send_results = {AUD_ERR_NOBUFS, AUD_SUCCESS};
    EXPECT_EQ(db_domain_device_lookup_remove_all(service), AUD_ERR_NOBUFS);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_TRUE(dones.empty());
    EXPECT_EQ(db_domain_device_lookup_remove_all(service), AUD_SUCCESS);
}

TEST_F(LookupServiceTest, UpdateIsAppliedAndAnswered) {
    capture();
    ASSERT_EQ(add(), AUD_SUCCESS);
    sent.clear();
    receive(from_domain_manager(
        DDP_CLASS_REQUEST, DB_DOMAIN_OPCODE_DEVICE_LOOKUP_UPDATE, 77, 0,
        result(request.lookup_id, DB_DOMAIN_DEVICE_RESULT_HAS_DEVICE, "stagebox-1",
               {{"_netaudio-arc._udp", "txtvers=1", 4440},
                {"_netaudio-cmc._udp", "", 8800},
                {"_netaudio-arc._udp", "second", 1}})));
    EXPECT_EQ(handled, AUD_SUCCESS);
    ASSERT_EQ(updates.size(), 1u);
    const Seen& seen = updates[0];
    // Traces the values put in by `result`: the address block 10, 0, 0, 7, 0x12, 0x34 comes back
    // as address 0x0A000007 and port 0x1234.
    EXPECT_EQ(seen.device_name, "stagebox-1");
    EXPECT_EQ(seen.default_name, "default-name");
    EXPECT_EQ(seen.address, 0x0A000007u);
    EXPECT_EQ(seen.port, 0x1234);
    EXPECT_EQ(seen.value4, 1);
    EXPECT_EQ(seen.value_12, 0xAABBCCDDu);
    EXPECT_TRUE(seen.media);
    EXPECT_EQ(seen.media_port, 4440);  // the first media service counts
    EXPECT_EQ(seen.media_txt, "txtvers=1");
    // Set by the "_netaudio-cmc._udp" service, even though its TXT text is empty. No service of
    // the third kind was sent, so `via` stays absent.
    EXPECT_TRUE(seen.conmon);
    EXPECT_FALSE(seen.via);
    EXPECT_TRUE(dones.empty());  // not finished yet

    EXPECT_EQ(answered_status(), 0);
    const Sent& answer = sent.back();
    EXPECT_EQ(answer.addresses.message_class, DDP_CLASS_RESPONSE);
    EXPECT_EQ(answer.addresses.destination, DDP_DOMAIN_MANAGER_ADDRESS);
    // The answer swaps the addresses of the request and repeats its opcode and request id 77,
    // which is how the sender can match the two.
    EXPECT_EQ(answer.addresses.source, ddp_address_make(kOwnNode, kComponentId));
    EXPECT_EQ(answer.record.opcode, DB_DOMAIN_OPCODE_DEVICE_LOOKUP_UPDATE);
    EXPECT_EQ(ddp_record_get_request_id(&answer.record), 77);
}

TEST_F(LookupServiceTest, RequestsThatCannotBeAppliedAreAnsweredWithTheirStatus) {
    capture();
    ASSERT_EQ(add(), AUD_SUCCESS);
    const uint32_t id = request.lookup_id;
    // Builds a result without a device name and then overwrites the unused reference: 0x400 is
    // 1024, the size of the whole build buffer, so no block of the message can lie there.
    const auto device_out_of_record = [id](ddp_record_builder& record) {
        result(id, DB_DOMAIN_DEVICE_RESULT_HAS_DEVICE)(record);
        ddp_put_u16(record.body + 22, 0x400);  // the device record lies beyond the record
    };
    // One 32-character name, as in the refused add, but this time coming from the other side.
    const auto name_too_long =
        result(id, DB_DOMAIN_DEVICE_RESULT_HAS_DEVICE, "a-device-name-of-thirty-two-char");
    struct Case {
        const char* what;
        uint16_t opcode;
        std::function<void(ddp_record_builder&)> fill;
        uint16_t status;
    };
    // Anything wrong in the content of a known update gets status 5, be it the id, a reference, a
    // name or the length: a body of 20 bytes is shorter than the 24 that `result` writes. An
    // opcode that is not handled as a request gets status 2.
    const Case cases[] = {
        {"unknown lookup", DB_DOMAIN_OPCODE_DEVICE_LOOKUP_UPDATE,
         result(id + 1, DB_DOMAIN_DEVICE_RESULT_HAS_DEVICE, "x"), 5},
        {"device record outside", DB_DOMAIN_OPCODE_DEVICE_LOOKUP_UPDATE, device_out_of_record, 5},
        {"name of 32 characters", DB_DOMAIN_OPCODE_DEVICE_LOOKUP_UPDATE, name_too_long, 5},
        {"body too short", DB_DOMAIN_OPCODE_DEVICE_LOOKUP_UPDATE,
         [](ddp_record_builder& record) { ddp_record_add_body(&record, 20); }, 5},
        {"opcode not handled", DB_DOMAIN_OPCODE_DEVICE_LOOKUP_CANCEL,
         [](ddp_record_builder& record) { ddp_record_add_body(&record, 4); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent.clear();
        receive(from_domain_manager(DDP_CLASS_REQUEST, c.opcode, 9, 0, c.fill));
        EXPECT_EQ(answered_status(), c.status);
    }
    // Refused updates are answered but reach neither callback, so no partly read result is
    // delivered and the lookup is not reported as ended.
    EXPECT_TRUE(updates.empty());
    EXPECT_TRUE(dones.empty());
}

TEST_F(LookupServiceTest, FinishedUpdateEndsTheLookup) {
    capture();
    ASSERT_EQ(add(), AUD_SUCCESS);
    receive(from_domain_manager(DDP_CLASS_REQUEST, DB_DOMAIN_OPCODE_DEVICE_LOOKUP_UPDATE, 3, 0,
                                result(request.lookup_id, DB_DOMAIN_DEVICE_RESULT_FINISHED)));
    EXPECT_TRUE(updates.empty());  // no device record
    EXPECT_EQ(dones, (std::vector<Done>{{DB_DOMAIN_LOOKUP_DONE_FINISHED, 0}}));
    EXPECT_EQ(db_domain_device_lookup_remove(service, request.lookup_id), AUD_ERR_NOTFOUND);
}

TEST_F(LookupServiceTest, ResponsesToTheStartRequest) {
    capture();
    ASSERT_EQ(add(), AUD_SUCCESS);  // request id 1
    const uint32_t first = request.lookup_id;
    ASSERT_EQ(add(), AUD_SUCCESS);  // request id 2
    // Emptied after the two start requests so that the final check on `sent` shows that none of
    // the messages below was answered.
    sent.clear();

    // Accepted with a result: applied as an update; nothing is answered.
    receive(
        from_domain_manager(DDP_CLASS_RESPONSE, DB_DOMAIN_OPCODE_DEVICE_LOOKUP, 2, 0,
                            result(request.lookup_id, DB_DOMAIN_DEVICE_RESULT_HAS_DEVICE, "desk")));
    EXPECT_EQ(handled, AUD_SUCCESS);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].device_name, "desk");

    // Refused: the lookup started by that request ends with reason 4 and the status.
    receive(from_domain_manager(DDP_CLASS_RESPONSE, DB_DOMAIN_OPCODE_DEVICE_LOOKUP, 1, 3,
                                [](ddp_record_builder&) {}));
    EXPECT_EQ(handled, AUD_SUCCESS);
    // The response's request id 1 picks the first lookup although the second was added later. Its
    // status 3 is handed on to the callback.
    EXPECT_EQ(dones, (std::vector<Done>{{DB_DOMAIN_LOOKUP_DONE_REFUSED, 3}}));
    EXPECT_EQ(db_domain_device_lookup_remove(service, first), AUD_ERR_NOTFOUND);

    receive(from_domain_manager(DDP_CLASS_RESPONSE, DB_DOMAIN_OPCODE_DEVICE_LOOKUP, 99, 6,
                                [](ddp_record_builder&) {}));
    // No lookup was started by request 99, so the refusal ends nothing.
    EXPECT_EQ(handled, AUD_ERR_NOTFOUND);
    // Responses of other opcodes, and messages without a class, change nothing.
    receive(from_domain_manager(DDP_CLASS_RESPONSE, DB_DOMAIN_OPCODE_DEVICE_LOOKUP_CANCEL, 2, 6,
                                [](ddp_record_builder&) {}));
    EXPECT_EQ(handled, AUD_SUCCESS);
    receive(from_domain_manager(DDP_CLASS_NONE, DB_DOMAIN_OPCODE_DEVICE_LOOKUP, 2, 0,
                                [](ddp_record_builder&) {}));
    // Without a class the message is neither a request nor a response, and the handler returns an
    // error. The second lookup is still running here, so a wrongly applied message would add to
    // `dones`.
    EXPECT_EQ(handled, AUD_ERR_INVALIDDATA);
    EXPECT_EQ(dones.size(), 1u);
    EXPECT_TRUE(sent.empty());
}

TEST(LookupServiceArguments, NullsAreRefused) {
    // The environment and the component are both null, so the call has to refuse before it uses
    // either. The second call passes a null output pointer as well.
    db_domain_lookup_service* service = nullptr;
    EXPECT_EQ(db_domain_lookup_service_new(nullptr, nullptr, &service), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(db_domain_lookup_service_new(nullptr, nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(db_domain_device_lookup_remove(nullptr, 1), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(db_domain_device_lookup_remove_all(nullptr), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ(db_domain_device_lookup_handle_message(nullptr, nullptr), AUD_ERR_INVALIDPARAMETER);
    // Has no return value to check: deleting null simply has to come back.
    db_domain_device_lookup_delete(nullptr);
}

}  // namespace
