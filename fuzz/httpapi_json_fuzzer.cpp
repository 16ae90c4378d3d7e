// What an HTTP-API device sends: a reply through every JSON reader of the HTTP-API service,
// and the same bytes as the TXT record of an "_http._tcp" advert.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "comm/httpapi/dante_dnssd.h"
#include "comm/httpapi/http_api_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    httpApiReplyValue(reply);
    httpApiWriteSucceeded(reply);
    httpApiInterfaces(reply);
    DanteDnssdDevice record;
    DanteDnssd::parseTxtRecord(data, size, record, false);
    return 0;
}
