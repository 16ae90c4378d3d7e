// The DNS-SD service layer on the Dante event loop, against the responder on loopback.

#include "dante/dnssd/dt_dnssd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "dante/runtime/aud_env.h"
#include "peers/mdns/mdns_loopback.h"
#include "tests/dante/cmm/loop_driver.h"

namespace {

// Microseconds, moved by hand in removeOn(), so that record expiry does not wait on real time.
// Atomic, so the clock can be read on another thread while a test moves it.
std::atomic<int64_t> g_now{5000000000};
int64_t fakeClock() {
    return g_now.load();
}

// Flags are kept both from the last call and gathered over all calls, so a wait can still find a
// flag that came in an earlier callback.
struct QueryLog {
    int calls = 0;
    uint32_t lastFlags = 0;
    uint32_t allFlags = 0;
    bool freeInside = false;
};

void onQuery(dt_dnssd_query* query, void* context, uint32_t flags) {
    auto* log = static_cast<QueryLog*>(context);
    ++log->calls;
    log->lastFlags = flags;
    log->allFlags |= flags;
    // The free comes last, after the log is written. The log belongs to the test and outlives the
    // query.
    if (log->freeInside) dt_dnssd_query_free(query);
}

MdnsResponder::Service ddmService(uint32_t interfaces) {
    MdnsResponder::Service service;
    service.instance = "default";
    service.type = "_dante-ddm-c._tcp";
    service.host = "ddm";
    service.port = 8000;
    service.txt = {"v=1"};
    service.address = htonl(0x0A000001);
    service.interfaces = interfaces;
    return service;
}

class DtDnssd : public ::testing::Test {
protected:
    void SetUp() override {
        responder = makeLoopbackResponder();
        ASSERT_TRUE(responder->ok());
        // The querier's settings are built from the responder, so the responder has to exist
        // first. The service layer is opened after that, on a querier that already uses loopback
        // and the fake clock.
        ASSERT_EQ(mdnsQuerierConfigure(loopbackQuerierSettings(*responder, fakeClock)),
                  kDNSServiceErr_NoError);
        ASSERT_EQ(dnssd_init_shared(env->loop, &handle, 0), 0);
    }
    // Released in reverse order of creation: the query before the handle it was made from, and the
    // shared querier last.
    void TearDown() override {
        dt_dnssd_query_free(query);
        dt_dnssd_deinit(handle);
        mdnsQuerierReset();
    }
    // Steps the event loop until done() holds or the time is up: bounded by time alone, as a
    // count of steps that return at once may end before the responder's thread has run.
    template <typename Done>
    bool runUntil(Done done, int milliseconds = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            loop.step();
        }
        return true;
    }
    // Makes the service vanish from the given interfaces alone. It is registered again with just
    // those interfaces before the removal, so the goodbye goes out there and the record seen on
    // the other interface stays.
    void removeOn(uint32_t interfaces) {
        responder->add(ddmService(interfaces), false);
        // Read before the removal, so that the goodbye counts as a new packet in the wait below.
        const std::size_t received = mdnsQuerierStats().packetsReceived;
        responder->remove("default", "_dante-ddm-c._tcp");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Every packet on its way taken in, not only one: an answer the responder sent late
        // may arrive before the goodbye, which would then be received after the clock moved and
        // take effect a second after that, never.
        while (!mdnsExchangeQuiet(*responder, received) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        g_now += 1000000;  // goodbyes take effect a second later
        // The clock jumped without real time passing, so the querier is prompted to look at its
        // records again.
        mdnsQuerierPoke();
    }

    std::unique_ptr<MdnsResponder> responder;
    LoopDriver loop;
    // Initialised from loop, which must therefore stay declared above it.
    aud_env* env = loop.env();
    dt_dnssd* handle = nullptr;
    dt_dnssd_query* query = nullptr;
};

TEST_F(DtDnssd, OneRecordSeenOnTwoInterfacesIsHeldOnceUntilGoneFromBoth) {
    responder->add(ddmService(0b11), false);
    QueryLog log;
    query = dt_dnssd_query_service(handle, "default._dante-ddm-c._tcp.local.", onQuery, &log);
    ASSERT_NE(query, nullptr);
    // Comes after the query, as the querier starts with its first reference and has no port to
    // tell the responder before that.
    connectResponder(*responder);
    const uint32_t both = (1u << kLoopbackInterfaceA) | (1u << kLoopbackInterfaceB);
    // The same SRV data arrives once per interface. It must fill one slot whose mask gains a bit
    // for each, not two slots.
    ASSERT_TRUE(runUntil([&] {
        return query->srv_records.count == 1 &&
               query->srv_records.slots[0].interface_mask == both && query->txt_records.count == 1;
    }));
    dt_dnssd_srv srv{};
    ASSERT_EQ(dt_dnssd_query_get_srv(query, DT_DNSSD_QUERY_SRV_ADDED, &srv), AUD_SUCCESS);
    EXPECT_STREQ(srv.target, "ddm.local.");
    EXPECT_EQ(srv.port, 8000);
    // The flags passed in say what the caller was told. Without SRV_ADDED the call is refused even
    // though a record is held.
    EXPECT_EQ(dt_dnssd_query_get_srv(query, 0, &srv), AUD_ERR_INVALIDSTATE);

    removeOn(0b01);
    ASSERT_TRUE(runUntil(
        [&] { return query->srv_records.slots[0].interface_mask == (1u << kLoopbackInterfaceB); }));
    EXPECT_EQ(query->srv_records.count, 1u);
    // Cleared so that allFlags tells of the second removal alone.
    log = {};
    removeOn(0b10);
    ASSERT_TRUE(runUntil([&] { return query->srv_records.count == 0; }));
    // Waited for separately, since the record may leave the list some loop steps before the
    // callback reports it.
    ASSERT_TRUE(runUntil([&] { return (log.allFlags & DT_DNSSD_QUERY_SRV_REMOVED) != 0; }));
    EXPECT_TRUE(log.lastFlags & DT_DNSSD_QUERY_IN_CALLBACK);
    EXPECT_EQ(dt_dnssd_query_get_srv(query, DT_DNSSD_QUERY_SRV_ADDED, &srv), AUD_ERR_NODATA);
}

TEST_F(DtDnssd, AQueryFreedInsideItsCallbackIsFreedWhenTheCallbackReturns) {
    responder->add(ddmService(0b01), false);
    QueryLog log;
    log.freeInside = true;
    // The returned pointer is not stored in the fixture's query: the callback frees it, and
    // TearDown() would free it a second time.
    ASSERT_NE(dt_dnssd_query_service(handle, "default._dante-ddm-c._tcp.local.", onQuery, &log),
              nullptr);
    connectResponder(*responder);
    ASSERT_TRUE(runUntil([&] { return log.calls > 0; }));
    // Runs on for 200 ms, so that a second callback on the freed query would have time to show.
    runUntil([] { return false; }, 200);
    EXPECT_EQ(log.calls, 1);  // the first answer; the other reference went with the query
    // SRV and TXT have separate references, and either answer may come first.
    EXPECT_TRUE(log.lastFlags & (DT_DNSSD_QUERY_SRV_ADDED | DT_DNSSD_QUERY_TXT_ADDED));
}

TEST_F(DtDnssd, AddressLookupFindsTheHostOrReportsNotFound) {
    responder->add(ddmService(0b01), false);
    // The querier starts with the lookup's reference; the responder learns its port from a
    // browse made first.
    DNSServiceRef keep = nullptr;
    // Browses for a type nobody offers, with a callback that does nothing. The reference is held
    // until both lookups are done.
    ASSERT_EQ(DNSServiceBrowse(
                  &keep, 0, 0, "_none._udp", nullptr,
                  [](DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType, const char*,
                     const char*, const char*, void*) {},
                  nullptr),
              kDNSServiceErr_NoError);
    connectResponder(*responder);
    uint8_t address[4] = {};
    const aud_timeval wait{2, 0};
    EXPECT_EQ(dnssd_gethostbyname_body("ddm.local", address, &wait, 0, true), AUD_SUCCESS);
    EXPECT_EQ(address[0], 10);
    EXPECT_EQ(address[3], 1);
    // A missing host is known by the wait running out, so the wait is kept to 0.2 s.
    const aud_timeval shortWait{0, 200000};
    EXPECT_EQ(dnssd_gethostbyname_body("nobody.local", address, &shortWait, 0, true),
              AUD_ERR_NOTFOUND);
    DNSServiceRefDeallocate(keep);
}

TEST(DtDnssdRecordList, SlotsAreReusedAndInterfaceBitsFollowTheIndex) {
    dt_dnssd_rdata_list list{};
    EXPECT_EQ(dt_dnssd_rdata_list_add(&list, "a", 0, 0), DT_DNSSD_ERR_EMPTY_DATA);
    for (int i = 0; i < 5; ++i) {
        const char data = static_cast<char>('a' + i);
        // The return is the slot index. The data is a single character without a terminator, so
        // the length given is what counts.
        EXPECT_EQ(dt_dnssd_rdata_list_add(&list, &data, 1, 2), i);
    }
    EXPECT_EQ(list.capacity, 12u);
    EXPECT_EQ(dt_dnssd_rdata_list_remove(&list, 1), 0);
    EXPECT_EQ(dt_dnssd_rdata_list_remove(&list, 1), DT_DNSSD_ERR_NO_SLOT);
    // Slot 1, just emptied, is taken again before the list extends to slot 5. The sequence still
    // moves on: the first five adds took 0 to 4, so this one gets 5.
    EXPECT_EQ(dt_dnssd_rdata_list_add(&list, "z", 1, 2), 1);
    EXPECT_EQ(dt_dnssd_rdata_list_find(&list, "z", 1), 1);
    EXPECT_EQ(list.slots[1].sequence, 5u);
    dt_dnssd_rdata_list_clear(&list);

    // Index 0 means no particular interface in DNS-SD and gets no bit. That leaves bit 0 free for
    // the local-only index, which is far too large to be a shift count.
    EXPECT_EQ(dt_dnssd_interface_bit(0), 0u);
    EXPECT_EQ(dt_dnssd_interface_bit(3), 1u << 3);
    EXPECT_EQ(dt_dnssd_interface_bit(30), 1u << 30);
    EXPECT_EQ(dt_dnssd_interface_bit(31), 1u << 31);
    EXPECT_EQ(dt_dnssd_interface_bit(kDNSServiceInterfaceIndexLocalOnly), 1u);
}

}  // namespace
