// Interoperability with avahi-daemon, the mDNS responder of Linux desktops: a private daemon
// (its own configuration: no D-Bus, no chroot, no reflector; its own services folder bound
// over the system one in a private mount namespace) publishes a "_netaudio-arc._udp" service
// in a network namespace made by the test, on one end of a veth pair; the querier, on the same
// interface of the same host, shares UDP 5353 with the daemon, sees its adverts through
// multicast loopback, and browses, resolves and reads the TXT record.
// Needs root (network namespaces, mounts); skips with the reason otherwise.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "peers/mdns/mdns_loopback.h"
#include "peers/mdns/network_namespace.h"
#include "platform/dnssd/dns_sd.h"
#include "platform/dnssd/mdns_querier.h"

namespace {

constexpr char kServiceFile[] = R"(<?xml version="1.0" standalone='no'?>
<!DOCTYPE service-group SYSTEM "avahi-service.dtd">
<service-group>
  <name>Avahi Stage Box</name>
  <service>
    <type>_netaudio-arc._udp</type>
    <port>4440</port>
    <txt-record>arcp_vers=2.7.41</txt-record>
    <txt-record>mf=harbrook</txt-record>
  </service>
</service-group>
)";

constexpr char kDaemonConfig[] = R"([server]
host-name=velmora-avahi
domain-name=local
use-ipv4=yes
use-ipv6=no
allow-interfaces=v0
enable-dbus=no
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
[reflector]
enable-reflector=no
)";

// avahi-daemon's path: on PATH, or in the system folders that root's PATH has and a plain
// user's lacks (where Debian installs it, and where the scripts that start it, as root, find
// it); empty when it is not installed.
std::string avahiDaemon() {
    const char* path = std::getenv("PATH");
    std::string folders = std::string(path != nullptr ? path : "") + ":/usr/sbin:/sbin";
    for (std::size_t start = 0; start <= folders.size();) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string program = folders.substr(start, end - start) + "/avahi-daemon";
        if (end > start && access(program.c_str(), X_OK) == 0) return program;
        start = end + 1;
    }
    return {};
}

struct Found {
    std::string instance, type, host, txt;
    uint16_t port = 0;
    uint32_t browseInterface = 0;
    uint32_t address = 0;
};

class AvahiInterop : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string daemon = avahiDaemon();
        if (daemon.empty() || !runProgram({daemon, "--version"})) {
            GTEST_SKIP()
                << "avahi-daemon is not installed (looked on PATH, in /usr/sbin and /sbin)";
        }
        const std::string why = namespace_.make();
        if (!why.empty()) GTEST_SKIP() << why;
        const std::string ns = namespace_.name();
        char folder[] = "/tmp/velmora-avahi-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        ASSERT_TRUE(runProgram({"mkdir", folder_ + "/services"}));
        std::ofstream(folder_ + "/services/arc.service") << kServiceFile;
        std::ofstream(folder_ + "/avahi-daemon.conf") << kDaemonConfig;
        // A private /run (the daemon's pid file) and services folder in the mount namespace
        // that "ip netns exec" makes; exec keeps the pid, so it is the daemon's.
        const std::string start =
            "mount -t tmpfs tmpfs /run && mount --bind " + folder_ +
            "/services /etc/avahi/services && exec " + daemon + " -f " + folder_ +
            "/avahi-daemon.conf --no-chroot --no-drop-root --no-proc-title --no-rlimits";
        daemon_ =
            spawnProgram({"ip", "netns", "exec", ns, "sh", "-c", start}, folder_ + "/daemon.log");
        ASSERT_GT(daemon_, 0);
    }

    void TearDown() override {
        if (daemon_ > 0) {
            kill(daemon_, SIGTERM);
            waitpid(daemon_, nullptr, 0);
        }
        if (!folder_.empty()) runProgram({"rm", "-rf", folder_});
        mdnsQuerierReset();
    }

    // Runs the scenario on a thread inside the namespace; the querier's thread inherits it.
    Found discover() {
        Found found;
        namespace_.inside([&] {
            MdnsQuerierSettings settings;
            settings.interfaces = {{if_nametoindex("v0"), htonl(0x0A630001)}};
            if (mdnsQuerierConfigure(settings) != kDNSServiceErr_NoError) return;
            browseResolveAndLookUp(found, settings.interfaces[0].index);
        });
        return found;
    }

    static void browseResolveAndLookUp(Found& found, uint32_t interfaceIndex) {
        DNSServiceRef browse = nullptr;
        if (DNSServiceBrowse(
                &browse, 0, 0, "_netaudio-arc._udp", "local.",
                [](DNSServiceRef, DNSServiceFlags flags, uint32_t index, DNSServiceErrorType,
                   const char* name, const char* type, const char*, void* context) {
                    auto* f = static_cast<Found*>(context);
                    if (!(flags & kDNSServiceFlagsAdd) || !f->instance.empty()) return;
                    f->instance = name;
                    f->type = type;
                    f->browseInterface = index;
                },
                &found) != kDNSServiceErr_NoError) {
            return;
        }
        const auto until = [](DNSServiceRef ref, auto done) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!done() && std::chrono::steady_clock::now() < end)
                processWithin(ref, 100);
        };
        until(browse, [&] { return !found.instance.empty(); });
        if (!found.instance.empty()) {
            DNSServiceRef resolve = nullptr;
            DNSServiceResolve(
                &resolve, 0, interfaceIndex, found.instance.c_str(), found.type.c_str(), "local.",
                [](DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType, const char*,
                   const char* host, uint16_t port, uint16_t length, const unsigned char* txt,
                   void* context) {
                    auto* f = static_cast<Found*>(context);
                    f->host = host;
                    f->port = ntohs(port);
                    f->txt.assign(reinterpret_cast<const char*>(txt), length);
                },
                &found);
            until(resolve, [&] { return !found.host.empty(); });
            DNSServiceRefDeallocate(resolve);
        }
        if (!found.host.empty()) {
            DNSServiceRef lookup = nullptr;
            DNSServiceGetAddrInfo(
                &lookup, 0, interfaceIndex, kDNSServiceProtocol_IPv4, found.host.c_str(),
                [](DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType, const char*,
                   const sockaddr* address, uint32_t, void* context) {
                    static_cast<Found*>(context)->address =
                        reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr;
                },
                &found);
            until(lookup, [&] { return found.address != 0; });
            DNSServiceRefDeallocate(lookup);
        }
        DNSServiceRefDeallocate(browse);
    }

    NetworkNamespace namespace_;
    std::string folder_;
    pid_t daemon_ = -1;
};

TEST_F(AvahiInterop, BrowsesResolvesAndReadsTheTxtRecordOfWhatAvahiPublishes) {
    const Found found = discover();
    ASSERT_EQ(found.instance, "Avahi Stage Box");
    EXPECT_EQ(found.type, "_netaudio-arc._udp.");
    EXPECT_EQ(found.host, "velmora-avahi.local.");
    EXPECT_EQ(found.port, 4440);
    uint8_t length = 0;
    const void* value = TXTRecordGetValuePtr(static_cast<uint16_t>(found.txt.size()),
                                             found.txt.data(), "arcp_vers", &length);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(value), length), "2.7.41");
    EXPECT_EQ(TXTRecordContainsKey(static_cast<uint16_t>(found.txt.size()), found.txt.data(), "mf"),
              1);
    EXPECT_EQ(found.address, htonl(0x0A630001));
    // The daemon kept running beside the querier on the same port.
    EXPECT_EQ(waitpid(daemon_, nullptr, WNOHANG), 0);
}

}  // namespace
