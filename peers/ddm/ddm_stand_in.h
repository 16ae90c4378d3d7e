#pragma once

// A stand-in Dante Domain Manager on 127.0.0.1, for the tests of the Domain Manager client.
//
// HTTPS (its own thread, one request per connection): GET /dapi answers the API versions;
// POST /api/login (version 1) and /dapi/v2/login (version 2) check user name and password
// and answer a token and the channel's port. Any path's reply can be replaced, delayed or
// made malformed or oversized.
//
// The TLS channel (its own thread, one connection at a time): answers the JSON hello and
// the handshake (checking the token), then sends the domain list in JSON or packed form;
// the version-1 opening (four zero bytes, then the token) is answered with the packed list.
// Keep-alives and every other frame are recorded. A test can send any frame or raw bytes and
// drop the connection.
//
// Both use the certificate and key given, so each certificate variant can be served.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "peers/ddm/ddm_lookups.h"

class DdmStandIn {
public:
    struct Reply {
        long status = 200;
        std::string body;
        int delayMs = 0;
    };
    struct Frame {
        uint32_t type;
        std::vector<uint8_t> payload;
    };
    // kNone: no list follows the handshake; the test sends what it wants (sendFrame).
    enum class ListForm { kJson, kPacked, kNone };

    DdmStandIn(const std::string& certificateFile, const std::string& keyFile);
    ~DdmStandIn();
    DdmStandIn(const DdmStandIn&) = delete;
    DdmStandIn& operator=(const DdmStandIn&) = delete;

    bool ok() const { return httpsPort_ != 0 && channelPort_ != 0; }
    uint16_t httpsPort() const { return httpsPort_; }
    uint16_t channelPort() const { return channelPort_; }

    // The account and the token a good login gets.
    void setAccount(const std::string& user, const std::string& password);
    const std::string& token() const { return token_; }
    // Replaces the reply of one path, whatever is asked.
    void setReply(const std::string& path, Reply reply);
    // The body of the last request to the path ("" when none came).
    std::string lastRequestBody(const std::string& path) const;
    int requestCount() const { return requests_; }

    void setListForm(ListForm form) { listForm_ = form; }
    // The "domain_list" message it sends in JSON form (two domains).
    static std::string jsonDomainList();
    // A "domain_list" of one read-write domain "Studio" (uuid all 0x11) with the channel's
    // policy flags given (0x4 and 0x8 ask for domain device and domain SDP browsing).
    static std::string studioDomainList(int policyFlags);
    // Another "domain_list" message to send instead.
    void setJsonDomainList(const std::string& message);
    // Sends a frame on the open channel (with the server's sync word unless told).
    bool sendFrame(uint32_t type, const std::vector<uint8_t>& payload, uint32_t sync = 0xB91A3725);
    bool sendRaw(const std::vector<uint8_t>& bytes);
    void dropConnection();
    // A manager that floods the client: `count` frames of `size` payload bytes, written as
    // fast as the connection takes them (without holding them all in memory).
    void flood(uint32_t type, size_t size, size_t count);
    // Waits (bounded) until the flood has ended; how many frames were written whole, and
    // whether the client stopped taking them (the connection failed) before the last.
    struct FloodEnd {
        bool ended = false;
        size_t written = 0;
        bool cutOff = false;
    };
    FloodEnd waitForFloodEnd(int timeoutMs = 30000);

    // The device and SDP lookups served on the channel; what a test changes there is sent to
    // the client's running lookups at once.
    DdmLookups& lookups() { return lookups_; }
    void send(const DdmLookups::Packets& packets);
    // Waits (bounded) until n frames have been received on the channel; the frames so far.
    std::vector<Frame> waitForFrames(size_t n, int timeoutMs = 5000);
    // Waits (bounded) until the channel has accepted its n-th connection since the start;
    // frames sent after that go to that connection.
    bool waitForConnection(size_t n, int timeoutMs = 5000);

private:
    void serveHttps();
    void serveChannel();
    void handleHttps(void* ssl);
    void handleChannel(void* ssl);
    void onFrame(void* ssl, uint32_t type, const std::vector<uint8_t>& payload);
    bool write(void* ssl, const std::vector<uint8_t>& bytes);
    void queue(const std::vector<uint8_t>& bytes);
    bool writeFlood(void* ssl);

    void* context_ = nullptr;  // SSL_CTX
    int httpsSocket_ = -1;
    int channelSocket_ = -1;
    int stopPipe_[2] = {-1, -1};  // closed on destruction: ends both threads
    int wakePipe_[2] = {-1, -1};  // the channel thread has something to send or drop
    uint16_t httpsPort_ = 0;
    uint16_t channelPort_ = 0;
    std::string user_ = "admin";
    std::string password_ = "secret";
    std::string token_ = "token-0123456789";
    std::atomic<ListForm> listForm_{ListForm::kJson};
    std::atomic<int> requests_{0};

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Reply> replies_;
    std::map<std::string, std::string> requestBodies_;
    std::vector<Frame> frames_;
    size_t accepted_ = 0;
    std::vector<uint8_t> outbox_;  // bytes the channel thread sends next
    bool dropChannel_ = false;
    struct Flood {
        uint32_t type = 0;
        size_t size = 0;
        size_t count = 0;  // 0: none asked
    } flood_;
    FloodEnd floodEnd_;

    std::string jsonList_ = jsonDomainList();
    DdmLookups lookups_;
    std::thread httpsThread_;
    std::thread channelThread_;
};
