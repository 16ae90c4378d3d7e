// TXT record data of a Dante advert through every parser that reads it.

#include <cstddef>
#include <cstdint>

#include "dante/dnssd/txt_records.h"
#include "platform/dnssd/dns_sd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    arc_txt_record arc;
    cmc_txt_record cmc;
    parse_arc_txt_record(&arc, data, size);
    parse_cmc_txt_record(&cmc, data, size);
    aud_id64 id;
    uint16_t process = 0;
    db_version min, current;
    parse_via_txt_record(nullptr, "fuzz", data, size, &id, &process, &min, &current);
    const auto length = static_cast<uint16_t>(size > 0xFFFF ? 0xFFFF : size);
    uint8_t valueLength = 0;
    TXTRecordGetValuePtr(length, data, "id", &valueLength);
    TXTRecordContainsKey(length, data, "enc");
    return 0;
}
