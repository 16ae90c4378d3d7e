/*
 * Builds a DNS query in a buffer that the caller owns. dns_message_init has to run first, as it
 * sets the write position and the class that the add functions rely on. The variadic form just
 * gathers its pieces and hands them to the list form, which does the checks, appends the question
 * and raises the count in the header.
 */
#include "dante/dnssd/dns_message_writer.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "platform/dnssd/dns_name.h"

aud_error dns_message_init(dns_message* message, uint8_t* buffer, size_t length) {
    if (message == nullptr || buffer == nullptr || length == 0) return AUD_ERR_INVALIDPARAMETER;
    std::memset(buffer, 0, length);
    *message = {buffer, 12, length, 0, 1};
    return AUD_SUCCESS;
}

size_t dns_message_add_question_list(dns_message* message, uint16_t type, const char* const* pieces,
                                     size_t count) {
    if (message == nullptr || message->buffer == nullptr || message->section != 0 ||
        message->position < 12 || pieces == nullptr) {
        return 0;
    }
    std::string name;
    for (size_t i = 0; i < count && i < DNS_MESSAGE_MAX_PIECES; ++i) {
        const char* piece = pieces[i];
        if (piece == nullptr || piece[0] == '\0' || piece[0] == '.') break;
        if (!appendDnsLabels(piece, name)) return 0;
    }
    if (name.empty()) return 0;
    name.push_back('\0');
    // Type and class take 4 bytes. For "a.local" the name is 2 + 6 + 1 = 9 bytes, so 13 are added
    // and a fresh message moves from position 12 to 25.
    const size_t added = name.size() + 4;
    if (name.size() > kDnsMaxName || message->position + added > message->length) return 0;
    uint8_t* out = message->buffer + message->position;
    std::memcpy(out, name.data(), name.size());
    out += name.size();
    out[0] = static_cast<uint8_t>(type >> 8);
    out[1] = static_cast<uint8_t>(type & 0xFF);
    out[2] = static_cast<uint8_t>(message->klass >> 8);
    out[3] = static_cast<uint8_t>(message->klass & 0xFF);
    message->position += added;
    // Header bytes 4 and 5 hold the question count, high byte first. It is raised after the last
    // check, so a refused question leaves it alone.
    const uint16_t questions =
        static_cast<uint16_t>((message->buffer[4] << 8 | message->buffer[5]) + 1);
    message->buffer[4] = static_cast<uint8_t>(questions >> 8);
    message->buffer[5] = static_cast<uint8_t>(questions & 0xFF);
    return added;
}

size_t dns_message_add_question(dns_message* message, unsigned type, ...) {
    const char* pieces[DNS_MESSAGE_MAX_PIECES];
    size_t count = 0;
    va_list args;
    va_start(args, type);
    while (count < DNS_MESSAGE_MAX_PIECES) {
        const char* piece = va_arg(args, const char*);
        if (piece == nullptr || piece[0] == '\0') break;
        pieces[count++] = piece;
    }
    va_end(args);
    return dns_message_add_question_list(message, static_cast<uint16_t>(type), pieces, count);
}
