// A SAP announcer (RFC 2974) for the tests of the SAP listener: sends announcements and
// deletions of session descriptions to a destination and port given by the test (a multicast
// group, or 127.0.0.1 where loopback carries no multicast), and the faulty datagrams a
// listener must refuse: encrypted, compressed, cut short, zero hash, another payload type.
#pragma once

#include <cstdint>
#include <string>

class SapAnnouncer {
public:
    SapAnnouncer(const char* destination, uint16_t port);
    ~SapAnnouncer();
    SapAnnouncer(const SapAnnouncer&) = delete;
    SapAnnouncer& operator=(const SapAnnouncer&) = delete;

    bool ok() const { return socket_ >= 0; }

    enum class Fault { None, Encrypted, Compressed, Cut, ZeroHash, OtherType };

    // A datagram: header (version 1, the hash sent high byte first, IPv4 source 10.0.0.5, authWords
    // 32-bit words of authentication data), "application/sdp" and the text.
    static std::string packet(uint16_t hash, const std::string& sdp, bool deletion = false,
                              Fault fault = Fault::None, uint8_t authWords = 0);
    bool send(const std::string& datagram);
    bool announce(uint16_t hash, const std::string& sdp) { return send(packet(hash, sdp)); }
    bool withdraw(uint16_t hash, const std::string& sdp) { return send(packet(hash, sdp, true)); }

    // An AES67 stream description (ts-refclk, mediaclk, ptime) from origin 192.168.1.10.
    static std::string aes67Sdp(uint64_t sessionId, uint64_t version,
                                const std::string& name = "Stage left");

private:
    int socket_ = -1;
    uint32_t destination_ = 0;  // network order
    uint16_t port_ = 0;
};
