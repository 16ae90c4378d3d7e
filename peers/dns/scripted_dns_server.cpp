/*
 * Answers DNS queries on a thread of its own, which waits on the server socket and a stop pipe
 * together. Each query with exactly one question is recorded, counted and then answered with an
 * SRV record, bent by the fault set at that moment. The recorded name is guarded by a mutex, while
 * the fault and the count are atomics, so a test can change and read them as the thread runs.
 */
#include "peers/dns/scripted_dns_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "peers/loopback_udp.h"
#include "platform/dnssd/dns_message.h"
#include "platform/dnssd/dns_name.h"

namespace {

constexpr uint16_t kFlagsAnswer = 0x8180;  // response, recursion desired and available
constexpr uint16_t kRcodeNameError = 3;

}  // namespace

ScriptedDnsServer::ScriptedDnsServer(const std::string& target, uint16_t port, uint16_t listenPort)
    : target_(target), targetPort_(port) {
    // When a pipe or socket cannot be made, port_ is 0 and no thread starts, which is what ok()
    // reports.
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) return;
    const LoopbackUdp own = openLoopbackUdp(false, listenPort);
    socket_ = own.socket;
    port_ = own.port;
    otherSocket_ = openLoopbackUdp(false).socket;
    if (socket_ < 0 || otherSocket_ < 0) {
        port_ = 0;
        return;
    }
    thread_ = std::thread([this] { serve(); });
}

ScriptedDnsServer::~ScriptedDnsServer() {
    // Closing the write end raises a hang-up on the read end and wakes poll(). The sockets are
    // closed only after the join, because the thread still uses them until then.
    if (stopPipe_[1] >= 0) ::close(stopPipe_[1]);
    if (thread_.joinable()) thread_.join();
    for (const int fd : {socket_, otherSocket_, stopPipe_[0]}) {
        if (fd >= 0) ::close(fd);
    }
}

std::string ScriptedDnsServer::lastQuestion() const {
    std::lock_guard lock(mutex_);
    return lastQuestion_;
}

void ScriptedDnsServer::serve() {
    for (;;) {
        pollfd watched[2] = {{socket_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        // Tests for any event, since a closed pipe reports POLLHUP and not necessarily POLLIN.
        if (::poll(watched, 2, -1) < 0 || watched[1].revents != 0) return;
        uint8_t buffer[1024];
        sockaddr_in source{};
        socklen_t sourceLength = sizeof source;
        const ssize_t got = ::recvfrom(socket_, buffer, sizeof buffer, 0,
                                       reinterpret_cast<sockaddr*>(&source), &sourceLength);
        DnsMessage query;
        if (got <= 0 || !readDnsMessage(buffer, static_cast<size_t>(got), &query) ||
            query.questions.size() != 1) {
            continue;
        }
        const DnsQuestion& question = query.questions[0];
        {
            std::lock_guard lock(mutex_);
            lastQuestion_ = dnsNameToText(question.name);
        }
        // Counted once recorded, so whoever sees the count sees the question too.
        ++queries_;
        // Read once, so a setFault() during the answer cannot mix two faults in it.
        const Fault fault = fault_;
        if (fault == Fault::kSilent) continue;

        uint16_t id = query.id;
        uint16_t flags = kFlagsAnswer;
        // Wraps within 16 bits: id 0x0180 becomes 0x0080, and 0x0010 becomes 0xFF10.
        if (fault == Fault::kStaleId) id = static_cast<uint16_t>(id - 256);
        if (fault == Fault::kNameError) flags |= kRcodeNameError;
        if (fault == Fault::kTruncated) flags |= kDnsFlagTruncated;
        DnsMessageWriter answer(1024, id, flags);
        std::string asked = question.name;
        if (fault == Fault::kOtherQuestion) dnsNameFromText("other._dante-ddm-c._tcp.", asked);
        answer.addQuestion(asked, question.type, kDnsClassIn);
        if (fault != Fault::kNameError) {
            DnsRecord record;
            record.name = asked;
            record.type = kDnsTypeSrv;
            record.klass = kDnsClassIn;
            record.ttl = 60;
            std::string target;
            dnsNameFromText(target_, target);
            // SRV data is priority, weight, port and target. The length 4 is given because a plain
            // literal would end at its first zero byte. The port goes high byte first: 8443
            // (0x20FB) is sent as 0x20, 0xFB.
            record.rdata = std::string("\0\0\0\0", 4);
            record.rdata += static_cast<char>(targetPort_ >> 8);
            record.rdata += static_cast<char>(targetPort_ & 0xFF);
            record.rdata += target;
            answer.addRecord(0, record);
        }
        std::string bytes = answer.bytes();
        // The cut falls in the target name at the end of the record, while the message head still
        // counts a whole record.
        if (fault == Fault::kTruncated) bytes.resize(bytes.size() - 6);
        const int sender = fault == Fault::kOtherSender ? otherSocket_ : socket_;
        ::sendto(sender, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&source),
                 sourceLength);
    }
}
