// The text helpers of the DNS-SD interface: full service names and TXT record data
// (RFC 6763 §4.3, §6).

#include <strings.h>

#include <cstring>
#include <string>

#include "platform/dnssd/dns_name.h"
#include "platform/dnssd/dns_sd.h"

namespace {

void appendWithDot(std::string& out, const char* text) {
    out += text;
    if (out.empty() || out.back() != '.') out.push_back('.');
}

// The value of a key: the string found (from its length byte) or null.
const unsigned char* findKey(uint16_t txtLen, const void* txtRecord, const char* key) {
    if (txtRecord == nullptr || key == nullptr) return nullptr;
    const std::size_t keyLength = std::strlen(key);
    const auto* data = static_cast<const unsigned char*>(txtRecord);
    std::size_t offset = 0;
    while (offset < txtLen) {
        const std::size_t length = data[offset];
        if (offset + 1 + length > txtLen) return nullptr;
        const unsigned char* text = data + offset + 1;
        const auto* equals = static_cast<const unsigned char*>(std::memchr(text, '=', length));
        const std::size_t nameLength =
            equals != nullptr ? static_cast<std::size_t>(equals - text) : length;
        if (nameLength == keyLength &&
            strncasecmp(reinterpret_cast<const char*>(text), key, keyLength) == 0) {
            return data + offset;
        }
        offset += 1 + length;
    }
    return nullptr;
}

}  // namespace

DNSServiceErrorType DNSServiceConstructFullName(char* fullName, const char* service,
                                                const char* regtype, const char* domain) {
    if (fullName == nullptr || regtype == nullptr || domain == nullptr) {
        return kDNSServiceErr_BadParam;
    }
    std::string name;
    if (service != nullptr && service[0] != '\0') {
        appendEscapedLabel(name, service);
        name.push_back('.');
    }
    appendWithDot(name, regtype);
    if (domain[0] != '\0') appendWithDot(name, domain);
    if (name.size() >= kDNSServiceMaxDomainName) return kDNSServiceErr_BadParam;
    std::memcpy(fullName, name.c_str(), name.size() + 1);
    return kDNSServiceErr_NoError;
}

const void* TXTRecordGetValuePtr(uint16_t txtLen, const void* txtRecord, const char* key,
                                 uint8_t* valueLen) {
    const unsigned char* item = findKey(txtLen, txtRecord, key);
    if (valueLen != nullptr) *valueLen = 0;
    if (item == nullptr) return nullptr;
    const std::size_t length = item[0];
    const std::size_t keyLength = std::strlen(key);
    if (keyLength >= length) return nullptr;  // a key without "="
    if (valueLen != nullptr) *valueLen = static_cast<uint8_t>(length - keyLength - 1);
    return item + 1 + keyLength + 1;
}

int TXTRecordContainsKey(uint16_t txtLen, const void* txtRecord, const char* key) {
    return findKey(txtLen, txtRecord, key) != nullptr ? 1 : 0;
}
