// Feeds arbitrary bytes to the DDP message reader: the addresses, every record, and the
// record readers of the ConMon records.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dante/runtime/ddp_reader.h"
#include "dante/runtime/ddp_records.h"

namespace {

volatile size_t sink;

void touch(const char* text) {
    if (text != nullptr) sink = sink + std::strlen(text);
}

void read_record(const ddp_record_reader& record) {
    uint16_t request_id = 0;
    ddp_rx_message message{};
    if (ddp_rx_message_read(&record, &request_id, &message) == AUD_SUCCESS) {
        touch(message.sender_name);
        if (message.message != nullptr) sink = sink + message.message[message.message_length - 1];
    }
    ddp_subscription_status status{};
    if (ddp_subscription_response_read(&record, &request_id, &status) == AUD_SUCCESS) {
        touch(status.device_name);
    }
    if (ddp_subscription_status_read(&record, &request_id, &status) == AUD_SUCCESS) {
        touch(status.device_name);
    }
    // Every offset a record could name.
    for (uint32_t offset = 0; offset <= record.record_length; offset += 4) {
        touch(ddp_packet_get_string(&record, static_cast<uint16_t>(offset)));
        const uint8_t* data = ddp_packet_get_data(&record, static_cast<uint16_t>(offset), 4);
        if (data != nullptr) sink = sink + data[3];
    }
    sink = sink + ddp_record_get_request_id(&record) + ddp_record_get_status(&record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ddp_packet_reader reader{};
    if (ddp_packet_init_reader(&reader, data, size) != AUD_SUCCESS) return 0;
    ddp_message_addresses addresses{};
    if (ddp_message_get_addresses(&reader, &addresses) == AUD_SUCCESS) {
        sink = sink + addresses.destination + addresses.source;
    }
    uint16_t offset = 0;
    while (ddp_packet_next_record(&reader, &offset, offset) == AUD_SUCCESS) {
        ddp_record_reader record{};
        if (ddp_packet_get_record(&reader, &record, offset) != AUD_SUCCESS) break;
        read_record(record);
    }
    return 0;
}
