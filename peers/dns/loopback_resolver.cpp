#include "peers/dns/loopback_resolver.h"

#include <net/if.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

bool bringLoopbackUp() {
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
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
