/*
 * Checks the listing of network interfaces, the rules that read an interface's kind, link state
 * and speed from a folder, and the parsers for resolver and route text. The tests on the live
 * machine cannot know its interfaces, so they compare entries with if_nametoindex, with each other
 * and with what loopback must look like. The others use prepared folders or text and expect exact
 * answers. A returned list belongs to the caller, who releases it with aud_free.
 */
#include "dante/runtime/aud_interface.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dante/runtime/aud_env.h"
#include "dante/runtime/aud_interface_sysfs.h"
#include "dante/runtime/aud_memory.h"
#include "dante/runtime/aud_utf16.h"
#include "tests/files/files_test_support.h"

namespace {

std::string name_of(const aud_interface& entry) {
    // One UTF-16 unit takes at most three bytes in UTF-8, and a surrogate pair takes four for its
    // two units, so the factor 3 is enough.
    char name[AUD_INTERFACE_NAME_SIZE * 3];
    aud_wide_to_multibyte(name, entry.name, sizeof name);
    return name;
}

TEST(AudInterfaceTest, ListsThisMachinesInterfacesSorted) {
    aud_interface* list = nullptr;
    unsigned count = 0;
    ASSERT_EQ(aud_interface_list(&list, &count), AUD_SUCCESS);
    ASSERT_GT(count, 0u);
    bool found_loopback = false;
    for (unsigned i = 0; i < count; ++i) {
        const aud_interface& entry = list[i];
        SCOPED_TRACE(name_of(entry));
        EXPECT_EQ(entry.index, if_nametoindex(entry.adapter_name));
        EXPECT_EQ(name_of(entry), entry.adapter_name);
        // Just the low 16 bits are kept, so an index of 65537 would give 1 here.
        EXPECT_EQ(entry.pktinfo_index, entry.index & 0xFFFF);
        EXPECT_LE(entry.kind, AUD_INTERFACE_KIND_BLUETOOTH);
        if (i > 0) {
            const aud_interface& before = list[i - 1];
            // The order is by kind first and by index within a kind. The strict comparison also
            // rules out the same interface listed twice.
            EXPECT_TRUE(before.kind < entry.kind ||
                        (before.kind == entry.kind && before.index < entry.index));
        }
        if (!entry.up) {
            EXPECT_EQ(entry.link_speed, 0u);
        }
        if (entry.loopback) {
            found_loopback = true;
            EXPECT_EQ(entry.kind, AUD_INTERFACE_KIND_LOOPBACK);
            EXPECT_TRUE(entry.up);
            char address[16];
            EXPECT_STREQ(aud_inet_ntoa(entry.address.sin.sin_addr.s_addr, address, sizeof address),
                         "127.0.0.1");
            EXPECT_STREQ(aud_inet_ntoa(entry.netmask.sin.sin_addr.s_addr, address, sizeof address),
                         "255.0.0.0");
            // A length of 0 marks an address that is not set.
            EXPECT_EQ(entry.dns_server.len, 0);
        }
    }
    EXPECT_TRUE(found_loopback);
    aud_free(list);
    EXPECT_EQ(aud_interface_list(nullptr, &count), AUD_ERR_INVALIDPARAMETER);
}

TEST(AudInterfaceTest, FindsLoopbackAndByIndex) {
    aud_interface loopback{};
    ASSERT_EQ(aud_interface_find_loopback(&loopback), AUD_SUCCESS);
    EXPECT_TRUE(loopback.loopback);
    aud_interface same{};
    ASSERT_EQ(aud_interface_find_by_index(&same, loopback.index), AUD_SUCCESS);
    EXPECT_EQ(name_of(same), name_of(loopback));
    // A null output turns the search into a test of whether the index exists. The loopback search
    // below refuses null instead.
    EXPECT_EQ(aud_interface_find_by_index(nullptr, loopback.index), AUD_SUCCESS);
    // Relies on no interface of the machine having an index this high.
    EXPECT_EQ(aud_interface_find_by_index(&same, 0x7FFFFFF0), AUD_ERR_NOTFOUND);
    EXPECT_EQ(aud_interface_find_loopback(nullptr), AUD_ERR_INVALIDPARAMETER);
}

TEST(AudInterfaceTest, ListWithEnvironmentGivesTheSameEntries) {
    aud_env* env = nullptr;
    ASSERT_EQ(aud_env_new(AUD_ENV_FLAG_OWNS_LOG, &env), AUD_SUCCESS);
    aud_interface* list = nullptr;
    unsigned count = 0;
    ASSERT_EQ(aud_interface_list_with_env(env, &list, &count), AUD_SUCCESS);
    aud_interface* plain = nullptr;
    unsigned plain_count = 0;
    ASSERT_EQ(aud_interface_list(&plain, &plain_count), AUD_SUCCESS);
    // The two listings are taken one after the other, so an interface that appears or goes away
    // between them would make the counts differ.
    EXPECT_EQ(count, plain_count);
    aud_free(list);
    aud_free(plain);
    aud_env_delete(env);
}

// The kind rules, tried on prepared copies of interface folders.
class SysfsFolderTest : public ::testing::Test {
protected:
    std::string folder(const char* name,
                       std::initializer_list<std::pair<const char*, const char*>> files,
                       std::initializer_list<const char*> dirs = {}) {
        const std::filesystem::path path = root / name;
        // Must come first, because ofstream creates a file but not the folders above it.
        std::filesystem::create_directories(path);
        // Each stream is a temporary that closes at the end of its statement, so the text is
        // written out before the path is returned.
        for (const auto& [file, text] : files)
            std::ofstream(path / file) << text;
        for (const char* dir : dirs)
            std::filesystem::create_directories(path / dir);
        return path.string();
    }

    // gtest builds a new fixture object for each test, so the eth0 and lo folders of one test do
    // not mix with those of the other.
    filestest::TempFolder root;
};

TEST_F(SysfsFolderTest, KindRules) {
    struct Case {
        const char* label;
        std::string folder;
        unsigned flags;
        uint32_t kind;
    };
    // The wireless, bluetooth and hardware rows share type 1 and a device folder. What tells them
    // apart is the wireless folder or the DEVTYPE line, so those must be looked at before settling
    // on OTHER. Without a device folder, type 1 counts as virtual. Flags of 0 show that an
    // interface need not be up to get its kind.
    const Case cases[] = {
        {"loopback", folder("lo", {{"type", "772\n"}}), IFF_LOOPBACK | IFF_UP,
         AUD_INTERFACE_KIND_LOOPBACK},
        {"wireless", folder("wlan0", {{"type", "1\n"}}, {"wireless", "device"}), IFF_UP,
         AUD_INTERFACE_KIND_WIRELESS},
        {"firewire", folder("fw0", {{"type", "24\n"}}, {"device"}), 0, AUD_INTERFACE_KIND_FIREWIRE},
        {"bluetooth",
         folder("bnep0", {{"type", "1\n"}, {"uevent", "DEVTYPE=bluetooth\nINTERFACE=bnep0\n"}},
                {"device"}),
         0, AUD_INTERFACE_KIND_BLUETOOTH},
        {"virtual", folder("veth0", {{"type", "1\n"}}), 0, AUD_INTERFACE_KIND_VIRTUAL},
        {"hardware", folder("eth0", {{"type", "1\n"}, {"uevent", "INTERFACE=eth0\n"}}, {"device"}),
         0, AUD_INTERFACE_KIND_OTHER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(aud_sysfs_interface_kind(c.folder.c_str(), c.flags), c.kind);
    }
}

TEST_F(SysfsFolderTest, LinkStateAndSpeed) {
    const std::string up = folder("eth0", {{"operstate", "up\n"}, {"speed", "1000\n"}});
    const std::string unknown = folder("lo", {{"operstate", "unknown\n"}});
    const std::string down = folder("eth1", {{"operstate", "down\n"}, {"speed", "-1\n"}});
    // The text "up" is enough without flags, and "down" wins over flags that say running. With
    // "unknown" the flags decide, and IFF_UP needs IFF_RUNNING beside it.
    EXPECT_TRUE(aud_sysfs_interface_up(up.c_str(), 0));
    EXPECT_TRUE(aud_sysfs_interface_up(unknown.c_str(), IFF_UP | IFF_RUNNING));
    EXPECT_FALSE(aud_sysfs_interface_up(unknown.c_str(), IFF_UP));
    EXPECT_FALSE(aud_sysfs_interface_up(down.c_str(), IFF_UP | IFF_RUNNING));
    // Starts at a value no file holds, so the reset to 0 for a speed of -1 can be seen.
    uint32_t speed = 7;
    EXPECT_EQ(aud_sysfs_interface_speed(up.c_str(), &speed), AUD_SUCCESS);
    EXPECT_EQ(speed, 1000u);
    EXPECT_EQ(aud_sysfs_interface_speed(down.c_str(), &speed), AUD_ERR_NODATA);
    EXPECT_EQ(speed, 0u);
    // A folder without a speed file gives a different error from a file that holds no usable
    // speed.
    EXPECT_EQ(aud_sysfs_interface_speed(unknown.c_str(), &speed), AUD_ERR_NOTFOUND);
}

TEST(AudResolverTest, FirstIpv4ServerAndDomain) {
    uint32_t server = 0;
    char suffix[AUD_INTERFACE_DNS_SUFFIX_SIZE];
    // The IPv6 server is passed over, the first IPv4 server wins over the later one, and just the
    // first search name is taken.
    aud_resolver_parse(
        "# comment\nsearch corp.example lab.example\nnameserver fe80::1\n"
        "nameserver 10.1.2.3\nnameserver 10.9.9.9\n",
        &server, suffix, sizeof suffix);
    EXPECT_EQ(server, inet_addr("10.1.2.3"));
    EXPECT_STREQ(suffix, "corp.example");
    // The server still holds the earlier address, so the 0 shows that a parse clears it when no
    // nameserver line is found. The later domain line replaces the search name.
    aud_resolver_parse("search a.example\ndomain b.example\n", &server, suffix, sizeof suffix);
    EXPECT_EQ(server, 0u);
    EXPECT_STREQ(suffix, "b.example");
}

TEST(AudRouteTest, DefaultGatewayOfTheInterface) {
    // Addresses are hex words in little-endian order: 010200C0 is the bytes C0 00 02 01, or
    // 192.0.2.1. The first eth0 row has a destination, so it is not the default route and must be
    // skipped. The eth1 row must not answer for eth0.
    const char* table =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
        "eth1\t00000000\t01010A0A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
    uint32_t gateway = 0;
    ASSERT_TRUE(aud_route_default_gateway(table, "eth0", &gateway));
    char text[16];
    EXPECT_STREQ(aud_inet_ntoa(gateway, text, sizeof text), "192.0.2.1");
    EXPECT_FALSE(aud_route_default_gateway(table, "eth2", &gateway));
}

}  // namespace
