/*
 * Builds SAP datagrams as byte strings and sends them over one IPv4 UDP socket. packet() and
 * aes67Sdp() are static and touch no socket, so a test can alter or combine their results before
 * send() passes the bytes on unchanged.
 */
#include "peers/sap/sap_announcer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

SapAnnouncer::SapAnnouncer(const char* destination, uint16_t port) : port_(port) {
    // An address that is not dotted IPv4 leaves socket_ at -1, which ok() reports.
    if (inet_pton(AF_INET, destination, &destination_) != 1) return;
    socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
}

SapAnnouncer::~SapAnnouncer() {
    if (socket_ >= 0) ::close(socket_);
}

std::string SapAnnouncer::packet(uint16_t hash, const std::string& sdp, bool deletion, Fault fault,
                                 uint8_t authWords) {
    // The flags are added to this byte: a deletion gives 0x24, an encrypted announcement 0x22.
    uint8_t first = 0x20;  // version 1, IPv4 source, announcement
    if (deletion) first |= 0x04;
    if (fault == Fault::Encrypted) first |= 0x02;
    if (fault == Fault::Compressed) first |= 0x01;
    if (fault == Fault::ZeroHash) hash = 0;
    std::string out;
    out.push_back(static_cast<char>(first));
    out.push_back(static_cast<char>(authWords));
    out.push_back(static_cast<char>(hash >> 8));
    out.push_back(static_cast<char>(hash & 0xFF));
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    out += std::string("\x0a\x00\x00\x05", 4);
    out += std::string(static_cast<size_t>(authWords) * 4, '\x5a');
    // Both types are 15 characters and the zero that ends them, 16 bytes in all.
    out += fault == Fault::OtherType ? std::string("application/xml\0", 16)
                                     : std::string("application/sdp\0", 16);
    out += sdp;
    // Six bytes end the datagram in the middle of the four-byte source address.
    if (fault == Fault::Cut) out.resize(6);
    return out;
}

bool SapAnnouncer::send(const std::string& datagram) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // inet_pton() stored the address in network order already; only the port needs converting.
    to.sin_addr.s_addr = destination_;
    to.sin_port = htons(port_);
    return ::sendto(socket_, datagram.data(), datagram.size(), 0,
                    reinterpret_cast<const sockaddr*>(&to),
                    sizeof to) == static_cast<ssize_t>(datagram.size());
}

std::string SapAnnouncer::aes67Sdp(uint64_t sessionId, uint64_t version, const std::string& name) {
    return "v=0\r\n"
           "o=- " +
           std::to_string(sessionId) + " " + std::to_string(version) +
           " IN IP4 192.168.1.10\r\n"
           "s=" +
           name +
           "\r\n"
           "c=IN IP4 239.69.1.1/32\r\n"
           "t=0 0\r\n"
           "a=keywds:Dante\r\n"
           "m=audio 5004 RTP/AVP 96\r\n"
           "a=recvonly\r\n"
           "a=rtpmap:96 L24/48000/2\r\n"
           "a=ptime:1\r\n"
           "a=ts-refclk:ptp=IEEE1588-2008:00-1D-C1-FF-FE-12-34-56:0\r\n"
           "a=mediaclk:direct=0\r\n";
}
