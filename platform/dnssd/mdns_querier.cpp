#include "platform/dnssd/mdns_querier.h"

#include <arpa/inet.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "dante/runtime/aud_interface.h"
#include "dante/runtime/aud_log_thread.h"
#include "dante/runtime/aud_memory.h"
#include "dante/runtime/aud_platform.h"
#include "dante/runtime/aud_socket.h"

namespace {

constexpr uint16_t kMdnsPort = 5353;
constexpr uint32_t kMdnsGroup = 0xE00000FB;  // 224.0.0.251
constexpr std::size_t kReceiveSize = 9000;   // RFC 6762 §17: the largest mDNS message
constexpr int kPacketsPerTurn = 64;

int64_t monotonicMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Querier {
    explicit Querier(MdnsEngine::Settings settings) : engine(std::move(settings)) {}

    MdnsEngine engine;
    std::vector<MdnsInterface> interfaces;
    sockaddr_in destination{};
    bool multicast = true;
    int64_t (*clock)() = monotonicMicroseconds;
    aud_socket socket = AUD_SOCKET_INVALID;
    int wake = -1;
    uint16_t port = 0;
    bool stopping = false;
    std::thread thread;
    MdnsQuerierStats stats;
    std::size_t tracedDrops = 0;  // dropped results already in the trace
};

std::mutex g_mutex;  // guards the settings, the querier, its engine and its statistics
MdnsQuerierSettings g_settings;
std::unique_ptr<Querier> g_querier;
int g_users = 0;

void wakeQuerier(const Querier& querier) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(querier.wake, &one, sizeof one);
}

std::vector<MdnsInterface> systemInterfaces() {
    std::vector<MdnsInterface> found;
    aud_interface* list = nullptr;
    unsigned count = 0;
    if (aud_interface_list(&list, &count) != AUD_SUCCESS) return found;
    for (unsigned i = 0; i < count; ++i) {
        const aud_interface& entry = list[i];
        // The loopback interface carries the adverts of services on this host itself; it
        // often lacks the multicast flag but takes the group all the same.
        if (entry.up && (entry.multicast || entry.loopback) && entry.address.len != 0) {
            found.push_back({entry.index, entry.address.sin.sin_addr.s_addr});
        }
    }
    aud_free(list);
    return found;
}

const MdnsInterface* interfaceByIndex(const Querier& querier, uint32_t index) {
    for (const auto& entry : querier.interfaces) {
        if (entry.index == index) return &entry;
    }
    return nullptr;
}

// The interface a datagram arrived on: by the packet information's index for multicast, by
// the address it was sent to on the loopback test seam.
const MdnsInterface* arrivalInterface(const Querier& querier, const aud_recv_info& info) {
    if (querier.multicast) return interfaceByIndex(querier, info.interface_index);
    for (const auto& entry : querier.interfaces) {
        if (entry.address == info.destination.sin.sin_addr.s_addr) return &entry;
    }
    return nullptr;
}

void sendPacket(Querier& querier, const MdnsPacket& packet) {
    const MdnsInterface* entry = interfaceByIndex(querier, packet.interfaceIndex);
    if (entry == nullptr) return;
    iovec data{const_cast<char*>(packet.bytes.data()), packet.bytes.size()};
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &querier.destination;
    message.msg_namelen = sizeof querier.destination;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* item = CMSG_FIRSTHDR(&message);
    item->cmsg_level = IPPROTO_IP;
    item->cmsg_type = IP_PKTINFO;
    item->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    if (querier.multicast) {
        info.ipi_ifindex = static_cast<int>(entry->index);
    } else {
        info.ipi_spec_dst.s_addr = entry->address;
    }
    std::memcpy(CMSG_DATA(item), &info, sizeof info);
    // Counted before it goes: a peer that has answered it finds it counted.
    {
        std::lock_guard lock(g_mutex);
        ++querier.stats.packetsSent;
    }
    if (::sendmsg(querier.socket, &message, 0) < 0) {
        const int error = errno;
        {
            std::lock_guard lock(g_mutex);
            --querier.stats.packetsSent;
        }
        aud_log_thread_printf(AUD_LOG_THREAD_WARNING, "mdns: send on interface %u failed: %s\n",
                              entry->index, std::strerror(error));
    }
}

void receivePackets(Querier& querier) {
    static thread_local uint8_t buffer[kReceiveSize];
    for (int n = 0; n < kPacketsPerTurn; ++n) {
        std::size_t size = sizeof buffer;
        aud_recv_info info{};
        info.flags = AUD_RECV_INFO_SOURCE | AUD_RECV_INFO_DESTINATION | AUD_RECV_INFO_INTERFACE;
        const aud_error error = aud_socket_recvmsg(querier.socket, buffer, &size, &info);
        if (error == AUD_ERR_TIMEDOUT) return;
        if (error == AUD_ERR_MSGSIZE) continue;
        if (error != AUD_SUCCESS) return;
        DnsMessage message;
        const MdnsInterface* entry = arrivalInterface(querier, info);
        // RFC 6762 §6, §11, §18: only responses, opcode and response code 0, from port 5353;
        // on the loopback test seam, from the one responder the queries go to.
        const bool taken = entry != nullptr && readDnsMessage(buffer, size, &message) &&
                           (message.flags & kDnsFlagResponse) != 0 &&
                           (message.flags & (kDnsOpcodeMask | kDnsRcodeMask)) == 0 &&
                           info.source.sin.sin_port == querier.destination.sin_port &&
                           (querier.multicast ||
                            info.source.sin.sin_addr.s_addr == querier.destination.sin_addr.s_addr);
        std::lock_guard lock(g_mutex);
        ++querier.stats.packetsReceived;
        if (!taken) {
            ++querier.stats.packetsIgnored;
            continue;
        }
        querier.engine.receive(message, entry->index, querier.clock());
    }
}

void runQuerier(Querier* querier) {
    std::vector<MdnsPacket> out;
    while (true) {
        int waitMilliseconds = 0;
        std::size_t dropped = 0;
        {
            std::lock_guard lock(g_mutex);
            if (querier->stopping) return;
            const int64_t now = querier->clock();
            // Rounds of queries are spaced on the wire's time, whatever clock a test gives.
            const int64_t paced = monotonicMicroseconds();
            out.clear();
            querier->engine.run(now, paced, out);
            const int64_t wait = std::min<int64_t>(querier->engine.nextWait(now, paced), 1000000);
            waitMilliseconds = static_cast<int>((wait + 999) / 1000);
            dropped = querier->engine.droppedResults() - querier->tracedDrops;
            querier->tracedDrops += dropped;
        }
        // One line per turn of the thread (up to kPacketsPerTurn packets), not per result.
        if (dropped != 0) {
            aud_log_thread_printf(AUD_LOG_THREAD_WARNING,
                                  "mdns: %zu additions dropped: a reference's results are at "
                                  "their ceiling\n",
                                  dropped);
        }
        for (const MdnsPacket& packet : out)
            sendPacket(*querier, packet);
        pollfd watched[2] = {{querier->socket, POLLIN, 0}, {querier->wake, POLLIN, 0}};
        if (::poll(watched, 2, waitMilliseconds) <= 0) continue;
        if (watched[1].revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(querier->wake, &count, sizeof count);
        }
        if (watched[0].revents & POLLIN) receivePackets(*querier);
    }
}

aud_error openSocket(Querier& querier, const sockaddr_in& listen) {
    aud_error error = aud_platform_init();
    if (error == AUD_SUCCESS) error = aud_socket_open_udp(&querier.socket, AF_INET);
    if (error != AUD_SUCCESS) return error;
    aud_sockaddr local{};
    local.len = sizeof local.sin;
    local.sin = listen;
    const int ttl = 255;  // RFC 6762 §11
    // A fixed port (5353) is shared with a system mDNS daemon. A port the system picks is
    // never shared: with the reuse options set it could be handed to another socket that
    // has them too, and the two would split each other's packets.
    const int share = listen.sin_port != 0 ? 1 : 0;
    if ((error = aud_socket_set_reuse_address(querier.socket, share)) != AUD_SUCCESS ||
        (error = aud_socket_set_reuse_port(querier.socket, share)) != AUD_SUCCESS ||
        (error = aud_socket_set_pktinfo(querier.socket, 1)) != AUD_SUCCESS ||
        (error = aud_socket_set_blocking(querier.socket, 0)) != AUD_SUCCESS ||
        (error = aud_socket_bind(querier.socket, &local)) != AUD_SUCCESS ||
        (error = aud_socket_get_local_address(querier.socket, &local)) != AUD_SUCCESS) {
        return error;
    }
    querier.port = ntohs(local.sin.sin_port);
    // Room for the bursts of answers a network of a thousand devices sends at once.
    const int receiveBuffer = 1 << 20;
    ::setsockopt(querier.socket, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (!querier.multicast) return AUD_SUCCESS;
    if ((error = aud_socket_set_multicast_loopback(querier.socket, 1)) != AUD_SUCCESS) return error;
    ::setsockopt(querier.socket, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    for (const auto& entry : querier.interfaces) {
        aud_interface membership{};
        membership.index = entry.index;
        // Already a member (another reference's querier before) is fine.
        const aud_error joined = aud_socket_join_multicast(
            querier.socket, querier.destination.sin_addr.s_addr, &membership);
        if (joined != AUD_SUCCESS && joined != AUD_ERR_ADDRINUSE) {
            aud_log_thread_printf(AUD_LOG_THREAD_WARNING,
                                  "mdns: cannot join the group on interface %u: %s\n", entry.index,
                                  aud_error_get_name(joined));
        }
    }
    return AUD_SUCCESS;
}

std::unique_ptr<Querier> makeQuerier(const MdnsQuerierSettings& settings) {
    MdnsEngine::Settings engine;
    engine.cacheCeiling = settings.cacheCeiling;
    engine.resultCeiling = settings.resultCeiling;
    engine.reconfirmWait = settings.reconfirmWait;
    std::vector<MdnsInterface> interfaces =
        settings.interfaces.empty() ? systemInterfaces() : settings.interfaces;
    for (const auto& entry : interfaces)
        engine.interfaces.push_back(entry.index);
    auto querier = std::make_unique<Querier>(std::move(engine));
    querier->interfaces = std::move(interfaces);
    if (settings.clock != nullptr) querier->clock = settings.clock;
    querier->destination = settings.destination;
    if (querier->destination.sin_family != AF_INET) {
        querier->destination.sin_family = AF_INET;
        querier->destination.sin_port = htons(kMdnsPort);
        querier->destination.sin_addr.s_addr = htonl(kMdnsGroup);
    }
    querier->multicast = IN_MULTICAST(ntohl(querier->destination.sin_addr.s_addr));
    sockaddr_in listen = settings.listen;
    if (listen.sin_family != AF_INET) {
        listen = {};
        listen.sin_family = AF_INET;
        listen.sin_port = htons(kMdnsPort);
    }
    querier->wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const aud_error error = querier->wake < 0 ? AUD_ERR_MFILE : openSocket(*querier, listen);
    if (error != AUD_SUCCESS) {
        aud_log_thread_printf(AUD_LOG_THREAD_ERROR, "mdns: cannot open the mDNS socket: %s\n",
                              aud_error_get_name(error));
        aud_socket_close(&querier->socket);
        if (querier->wake >= 0) ::close(querier->wake);
        return nullptr;
    }
    return querier;
}

void closeQuerier(std::unique_ptr<Querier> querier) {
    {
        std::lock_guard lock(g_mutex);
        querier->stopping = true;
        wakeQuerier(*querier);
    }
    querier->thread.join();
    aud_socket_close(&querier->socket);
    ::close(querier->wake);
}

}  // namespace

DNSServiceErrorType mdnsQuerierConfigure(const MdnsQuerierSettings& settings) {
    std::lock_guard lock(g_mutex);
    if (g_users != 0) return kDNSServiceErr_BadState;
    g_settings = settings;
    return kDNSServiceErr_NoError;
}

void mdnsQuerierReset() {
    mdnsQuerierConfigure(MdnsQuerierSettings{});
}

uint16_t mdnsQuerierPort() {
    std::lock_guard lock(g_mutex);
    return g_querier ? g_querier->port : 0;
}

void mdnsQuerierPoke() {
    std::lock_guard lock(g_mutex);
    if (g_querier) wakeQuerier(*g_querier);
}

MdnsQuerierStats mdnsQuerierStats() {
    std::lock_guard lock(g_mutex);
    if (!g_querier) return {};
    MdnsQuerierStats stats = g_querier->stats;
    stats.cachedRecords = g_querier->engine.cachedRecords();
    stats.refusedRecords = g_querier->engine.refusedRecords();
    stats.evictedRecords = g_querier->engine.evictedRecords();
    stats.droppedResults = g_querier->engine.droppedResults();
    clockid_t clock{};
    timespec used{};
    if (pthread_getcpuclockid(g_querier->thread.native_handle(), &clock) == 0 &&
        clock_gettime(clock, &used) == 0) {
        stats.threadCpuMicroseconds = used.tv_sec * 1000000LL + used.tv_nsec / 1000;
    }
    return stats;
}

DNSServiceErrorType mdnsQuerierAcquire() {
    std::lock_guard lock(g_mutex);
    if (g_users == 0) {
        g_querier = makeQuerier(g_settings);
        if (!g_querier) return kDNSServiceErr_ServiceNotRunning;
        g_querier->thread = std::thread(runQuerier, g_querier.get());
    }
    ++g_users;
    return kDNSServiceErr_NoError;
}

void mdnsQuerierRelease() {
    std::unique_ptr<Querier> closing;
    {
        std::lock_guard lock(g_mutex);
        if (--g_users == 0) closing = std::move(g_querier);
    }
    if (closing) closeQuerier(std::move(closing));
}

void mdnsQuerierStart(MdnsOperation* operation) {
    std::lock_guard lock(g_mutex);
    g_querier->engine.start(operation, g_querier->clock());
    wakeQuerier(*g_querier);
}

void mdnsQuerierStop(MdnsOperation* operation) {
    std::lock_guard lock(g_mutex);
    g_querier->engine.stop(operation);
}

bool mdnsQuerierReconfirm(uint32_t interfaceIndex, const std::string& name, uint16_t type,
                          uint16_t klass, const std::string* rdata) {
    std::lock_guard lock(g_mutex);
    if (!g_querier) return false;
    const bool marked =
        g_querier->engine.reconfirm(interfaceIndex, name, type, klass, rdata, g_querier->clock());
    wakeQuerier(*g_querier);
    return marked;
}

bool mdnsQuerierResolvesFromCache(uint32_t interfaceIndex, const std::string& instance) {
    std::lock_guard lock(g_mutex);
    return g_querier && g_querier->engine.resolvesFromCache(instance, interfaceIndex);
}

void mdnsQuerierTakeResults(MdnsOperation* operation, std::list<MdnsResult>& out) {
    std::lock_guard lock(g_mutex);
    operation->takeResults(out);
}
