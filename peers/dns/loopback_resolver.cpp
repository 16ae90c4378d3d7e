#include "peers/dns/loopback_resolver.h"

#include <net/if.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "peers/dns/scripted_dns_server.h"

namespace {

bool bringLoopbackUp() {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The present flags are read first, so that setting IFF_UP keeps the others.
    bool up = ::ioctl(s, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ::ioctl(s, SIOCSIFFLAGS, &request) == 0;
    ::close(s);
    return up;
}

}  // namespace

std::string useLoopbackResolver(int timeoutSeconds) {
    if (::geteuid() != 0) return "needs root for namespaces of its own";
    if (::unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) return "unshare failed";
    // A new mount namespace can still share mount events with the old one; without this step the
    // mount over /etc/resolv.conf could show outside.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "cannot make the mounts private";
    if (!bringLoopbackUp()) return "cannot bring loopback up";
    char path[] = "/tmp/velmora-resolv-XXXXXX";
    const int file = ::mkstemp(path);
    if (file < 0) return "cannot make a resolv.conf";
    const std::string text =
        "nameserver 127.0.0.1\noptions timeout:" + std::to_string(timeoutSeconds) + " attempts:1\n";
    const bool written =
        ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(file);
    const bool mounted =
        written && ::mount(path, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    ::unlink(path);  // the mount keeps it
    return mounted ? std::string() : "cannot mount the resolv.conf";
}

int endASilentLookup(const char* what, const std::function<bool()>& start,
                     const std::function<void()>& drive, const std::function<void()>& end) {
    // With one try of 30 s, an `end` that waits for the lookup to time out far exceeds the 5 s
    // limit below, so the two cases cannot be confused.
    if (!useLoopbackResolver(30).empty()) return 10;
    ScriptedDnsServer dns("unused.", 1, 53);
    if (!dns.ok()) return 11;
    dns.setFault(ScriptedDnsServer::Fault::kSilent);
    if (!start()) return 12;
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A counted query proves that the lookup is waiting for its answer when `end` is called.
    while (dns.queries() == 0) {
        if (std::chrono::steady_clock::now() > bound) return 14;
        drive();
    }
    const auto begun = std::chrono::steady_clock::now();
    end();
    const auto took = std::chrono::steady_clock::now() - begun;
    std::fprintf(stderr, "%s took %lld ms\n", what,
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    return took < std::chrono::seconds(5) ? 0 : 13;
}
