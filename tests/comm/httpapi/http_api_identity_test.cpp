// Who answers at an HTTP-API device's address: a table of what befalls a device (it moves, gets a
// new lease under a running server, loses power, has its management port unplugged, answers late
// or over a lossy link, its web server flaps, another unit takes its address after it was pulled),
// each with a unit whose management address is its own address (a device with one port: it
// changes when the unit moves), with a unit whose management address is a fixed one of its own,
// and, where it tells, with a firmware that answers none (404); and with web servers that keep
// their connections and that close them after each reply (or speak HTTP/1.0, or close idle ones).
// The program takes an address as the device's by the device's own mDNS records, never by a
// connection or by how late it answers: the device is read wherever it is now, and another unit
// never.
//
// The default run scales the program's times (DanteDnssd::Settings, DnssdAPI::Settings and the
// querier's reconfirmation) and the scenarios' own by an eighth (a window's pace by a quarter),
// with fewer devices and shorter watches; VELMORA_FULL_SCENARIOS=1 runs them at the program's times
// and full length, a measurement run (up to ten minutes a case: run the program directly, CTest
// stops a test after two). The assertions are the same in both.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "comm/vendor_message_ids.h"
#include "models/model_factory.h"
#include "peers/httpapi/http_api_stack.h"
#include "platform/text_encoding.h"
#include "settings/current_device.h"
#include "tests/platform/stderr_capture.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Whether this is a measurement run, at the program's times and full length.
bool fullRun() {
    const char* value = std::getenv("VELMORA_FULL_SCENARIOS");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

// A time of the program's or of a scenario's, as this run takes it.
milliseconds scaled(milliseconds programs) {
    return fullRun() ? programs : programs / 8;
}
long scaled(long programsMs) {
    return fullRun() ? programsMs : programsMs / 8;
}

// How long a scenario is watched: `full` in a measurement run, else `short` scaled.
milliseconds watched(milliseconds full, milliseconds shorter) {
    return fullRun() ? full : scaled(shorter);
}

// How often a window reads its device: about every 300 ms, a quarter of it in the default run.
// Not an eighth: a count of reads answered out of so many allows for the few that come before
// the program has found the device again, and that takes the same few hundred milliseconds of a
// loaded machine's time at any scale.
milliseconds readerPeriod() {
    return fullRun() ? 300ms : 75ms;
}

// A link that loses 30 % of its packets, its TCP's waits before sending one again scaled as the
// program's times are.
HttpApiDevice::LinkLoss lossyLink() {
    const HttpApiDevice::LinkLoss tcp;
    return {0.3, scaled(tcp.retransmit), scaled(tcp.handshake)};
}

HttpApiTransport::Timeouts scaled(HttpApiTransport::Timeouts programs) {
    return {scaled(programs.connectMs), scaled(programs.transferMs), scaled(programs.failOverMs)};
}

DanteDnssd::Settings discoverySettings() {
    DanteDnssd::Settings made;
    for (milliseconds* time :
         {&made.operationTimeout, &made.firstReprobe, &made.longestReprobe, &made.standing})
        *time = scaled(*time);
    made.http = scaled(made.http);
    return made;
}

DnssdAPI::Settings serviceSettings() {
    DnssdAPI::Settings made;
    made.passInterval = scaled(made.passInterval);
    made.identifyDuration = scaled(made.identifyDuration);
    made.http = scaled(made.http);
    return made;
}

// How long a record asked to be reconfirmed stays in the querier's cache unanswered (µs).
std::int64_t reconfirmWait() {
    const std::int64_t programs = MdnsQuerierSettings{}.reconfirmWait;
    return fullRun() ? programs : programs / 8;
}

// Loopback addresses of this process's own, 512 of them by its process id, in 127.1.0.0 to
// 127.99.255.255 (below those HttpApiReachable's take-over test derives): a run of the table
// beside another never binds, or answers as a device, at the other's addresses.
std::string ownAddress(std::uint32_t index) {
    const std::uint32_t block = static_cast<std::uint32_t>(::getpid()) % (99 * 128);
    const std::uint32_t at = (1u << 16) + block * 512 + index;
    return "127." + std::to_string(at >> 16) + "." + std::to_string((at >> 8) & 0xff) + "." +
           std::to_string(at & 0xff);
}

// What a unit answers for its management address.
enum class Kind {
    FollowsItsAddress,  // its own address, as a device with one port does
    OwnAddress,         // a fixed one of its own
    NoneAnswered,       // 404: a firmware without the key
    Placeholder,        // 0.0.0.0, as every unit whose management port is unplugged answers
};

std::string keyOfChannel(const char* setting, int channel) {
    return std::string("_oem_custom_tree.mic_inputs.") + setting + "[" + std::to_string(channel) +
           "]";
}

// A unit of the 8613A's kind. Its gain on channel 1 is its number, so whose answer a read got
// shows.
struct Unit {
    std::unique_ptr<HttpApiDevice> server;
    MdnsResponder::Service advert;
    std::string gain;
    const std::string& host() const { return advert.host; }
};

// Unit `n` at the address (and port, 0: one the system picks): its own instance name, host and
// serial, its gains, and its management address by the kind.
Unit makeUnit(int n, const std::string& address, Kind kind, std::uint16_t port = 0) {
    const std::string number = std::to_string(n);
    Unit unit;
    unit.server = std::make_unique<HttpApiDevice>(address, port);
    unit.gain = number;
    unit.server->setValue(kInterfacesKey, "[]");
    unit.server->setValue(kVersionKey, R"("2.4")");
    for (int channel = 0; channel < 8; ++channel)
        unit.server->setValue(keyOfChannel("gain", channel), channel == 0 ? number : "20");
    if (kind == Kind::OwnAddress) {
        unit.server->setValue(kManagementAddressKey, "\"10.77." + std::to_string(n / 256) + "." +
                                                         std::to_string(n % 256) + "\"");
    } else if (kind == Kind::NoneAnswered) {
        unit.server->setKeyStatus(kManagementAddressKey, 404);
    } else if (kind == Kind::Placeholder) {
        unit.server->setValue(kManagementAddressKey, R"("0.0.0.0")");
    }
    unit.advert = HttpApiStack::advert("HB 8613A Unit " + number, "hb8613a-u" + number, address);
    std::replace(unit.advert.txt.begin(), unit.advert.txt.end(), std::string("serial:4711"),
                 "serial:" + std::to_string(50000 + n));
    return unit;
}

bool listedReachable(const DanteDnssd& discovery, const std::string& host) {
    const auto listed = discovery.findDevice(host);
    return listed && listed->reachable;
}

// Listed reachable where the unit serves now.
bool listedWhereItIs(const DanteDnssd& discovery, const Unit& unit) {
    const auto listed = discovery.findDevice(unit.host());
    return listed && listed->reachable && listed->ip == unit.server->address() &&
           listed->port == unit.server->port();
}

// The trace's lines that list the host (reachable or not), from `from` on.
std::size_t listings(const std::string& trace, const std::string& host, bool reachable,
                     std::size_t from = 0) {
    const std::string line = "Device added - hostname: '" + host + "'";
    const std::string state = reachable ? "reachable: 1" : "reachable: 0";
    std::size_t count = 0;
    for (std::size_t at = trace.find(line, from); at != std::string::npos;
         at = trace.find(line, at + 1)) {
        const std::size_t end = trace.find('\n', at);
        if (trace.substr(at, end - at).find(state) != std::string::npos) ++count;
    }
    return count;
}

// The trace's lines that tell how devices were listed and who answered as whom, the first 80 of
// them: what a failure shows (the whole trace of a long scenario runs to megabytes).
std::string listingLines(const std::string& trace) {
    constexpr std::size_t kShown = 80;
    std::string lines;
    std::size_t found = 0;
    for (std::size_t at = 0; at < trace.size();) {
        std::size_t end = trace.find('\n', at);
        if (end == std::string::npos) end = trace.size();
        const std::string_view line(trace.data() + at, end - at);
        for (const char* part : {"Device added", "unit", "listed unreachable", "No success"}) {
            if (line.find(part) != std::string_view::npos) {
                if (++found <= kShown) lines.append(line).append("\n");
                break;
            }
        }
        at = end + 1;
    }
    if (found > kShown) lines += "... and " + std::to_string(found - kShown) + " more\n";
    return lines;
}

// As a window reads its device: a read of its gain on channel 1 every `period` (at once after a
// read that took longer), on a thread of its own, each noted with whether the device answered,
// what it read and whether the device was listed reachable right after.
class Reader {
public:
    struct Read {
        Clock::time_point began;
        bool reached = false;
        std::optional<std::string> value;
        bool listedReachable = false;
    };

    Reader(DanteDnssd& discovery, std::string host, milliseconds period)
        : thread_([this, &discovery, host = std::move(host), period] {
              HttpApiTransport transport(discoverySettings().http);
              while (!stop_) {
                  Read read;
                  read.began = Clock::now();
                  read.value =
                      discovery.getValue(transport, host, keyOfChannel("gain", 0), &read.reached);
                  read.listedReachable = listedReachable(discovery, host);
                  {
                      std::lock_guard lock(mutex_);
                      reads_.push_back(read);
                  }
                  while (!stop_ && Clock::now() < read.began + period)
                      std::this_thread::sleep_for(1ms);
              }
          }) {}
    ~Reader() { stop(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Ends the reads once the one under way is done (within the transport's fail-over bound).
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

    // The reads begun at `from` or later.
    std::vector<Read> since(Clock::time_point from) const {
        std::lock_guard lock(mutex_);
        std::vector<Read> made;
        for (const Read& read : reads_) {
            if (read.began >= from) made.push_back(read);
        }
        return made;
    }

    // Whether `count` reads begun at `from` or later have ended, within a bound that a device
    // answering nothing leaves them.
    bool waitForReads(Clock::time_point from, std::size_t count) const {
        const milliseconds bound = count * 2 * readerPeriod() +
                                   4 * milliseconds(discoverySettings().http.failOverMs) + 10s;
        return waitFor([&] { return since(from).size() >= count; }, bound);
    }

private:
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Read> reads_;
    std::thread thread_;  // last: it starts once the rest is made
};

// The reads among `reads` the unit answered with its own gain, and those after which it was
// listed reachable.
std::size_t answeredBy(const std::vector<Reader::Read>& reads, const Unit& unit) {
    return static_cast<std::size_t>(std::count_if(reads.begin(), reads.end(), [&](const auto& r) {
        return r.reached && r.value == unit.gain;
    }));
}
std::size_t listedAfter(const std::vector<Reader::Read>& reads) {
    return static_cast<std::size_t>(
        std::count_if(reads.begin(), reads.end(), [](const auto& r) { return r.listedReachable; }));
}

// The rows of the table.
enum class Row {
    MovedAmongMany,              // a few of many devices move without a goodbye, announced
    ManyMovedAtOnce,             // most of them at once
    WindowThroughPullAndReturn,  // read throughout; pulled, back on a new address
    NewLeaseWhileRead,           // the address changes under a running server, announced
    NewLeaseUnread,              // the same, read only once the discovery had it to itself
    ManagementPortUnplugged,     // answers 0.0.0.0 from then on; read again after a while
    PowerCutBackAtItsAddress,    // advert gone silently, back at the same address, announced
    PowerCutBackElsewhere,       // the same, back at a new address
    EveryReplyLate,              // each reply 3 s late; a change made 20 s in
    LossThreeWindows,            // 30 % of the link's packets and mDNS packets lost, three polled
    LossOneWindowLong,           // the same, one device read by a window for 600 s
    ServerFlaps,                 // the web server stopped and started again every 5 s
    AnotherUnitAtPulledAddress,  // another unit up at a pulled device's address and port
};

struct Case {
    Row row;
    Kind kind;
    int afterSeconds = 0;  // AnotherUnitAtPulledAddress: how long after the pull it comes
    // What the units' web servers do with a connection once a reply is out.
    HttpApiDevice::ServerForm server = HttpApiDevice::ServerForm::KeepAlive;
};

class HttpApiIdentity : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { ASSERT_TRUE(stack.started()); }

    void TearDown() override {
        stack.service.stopAndJoin();
        for (const auto& [name, object] : registered)
            stack.service.unregisterDevice(name);
        // Standard error is the trace's; a failure shows how the devices were listed.
        if (HasFailure()) std::cout << "The listings:\n" << listingLines(trace.text());
    }

    // Makes unit `n` at the address of that index, advertised.
    Unit& addUnit(int n, std::uint32_t addressIndex, Kind kind) {
        units.push_back(makeUnit(n, ownAddress(addressIndex), kind));
        Unit& unit = units.back();
        EXPECT_TRUE(unit.server->ok()) << ownAddress(addressIndex);
        unit.server->setServerForm(GetParam().server, scaled(5s));
        unit.server->advertise(*stack.responder, unit.advert);
        unit.advert.port = unit.server->port();
        return unit;
    }

    // Whether the unit is listed where it serves within a while.
    bool listed(const Unit& unit) {
        return waitFor([&] { return listedWhereItIs(stack.discovery, unit); }, 20s);
    }

    // Waits until the reader has had `count` answered reads.
    bool readerAnswering(const Reader& reader, const Unit& unit, std::size_t count = 3) {
        const auto from = Clock::now();
        return waitFor([&] { return answeredBy(reader.since(from), unit) >= count; }, 20s);
    }

    // 100 reads from `from` on: at least 90 answered by the unit, and after at least 90 it was
    // listed reachable; at their end it is listed where it serves.
    void expectReadsAnswered(const Reader& reader, const Unit& unit, Clock::time_point from) {
        ASSERT_TRUE(reader.waitForReads(from, 100));
        std::vector<Reader::Read> reads = reader.since(from);
        reads.resize(100);
        EXPECT_GE(answeredBy(reads, unit), 90u);
        EXPECT_GE(listedAfter(reads), 90u);
        EXPECT_TRUE(listedWhereItIs(stack.discovery, unit));
    }

    // Registers the unit's device object with the service as a window whose link is up does
    // (its values polled).
    HarbrookDevice& registerPolled(const Unit& unit) {
        DeviceIdentity identity;
        identity.manufacturer = L"Harbrook Audio";
        identity.deviceName = fromUtf8(unit.advert.instance);
        identity.defaultName = fromUtf8(unit.host());
        identity.modelNumber = L"8613A";
        DevicePtr device = createDeviceModel(identity);
        g_currentDevice = nullptr;
        device->localList->setInt(0, 1);
        stack.service.registerDevice(identity.deviceName, device.get());
        registered.emplace_back(identity.deviceName, std::move(device));
        return *registered.back().second;
    }

    // Watches for `length`, sampling how the units are listed: none ever listed unreachable,
    // in the samples and in the trace. `during` runs at each sample.
    void expectNeverUnreachable(const std::vector<const Unit*>& watchedUnits, milliseconds length,
                                const std::function<void()>& during = {}) {
        const std::size_t from = trace.text().size();
        const auto end = Clock::now() + length;
        std::vector<std::size_t> unreachableSamples(watchedUnits.size(), 0);
        while (Clock::now() < end) {
            for (std::size_t i = 0; i < watchedUnits.size(); ++i) {
                if (!listedReachable(stack.discovery, watchedUnits[i]->host()))
                    ++unreachableSamples[i];
            }
            if (during) during();
            std::this_thread::sleep_for(10ms);
        }
        const std::string text = trace.text();
        for (std::size_t i = 0; i < watchedUnits.size(); ++i) {
            SCOPED_TRACE(watchedUnits[i]->host());
            EXPECT_EQ(unreachableSamples[i], 0u);
            EXPECT_EQ(listings(text, watchedUnits[i]->host(), false, from), 0u);
        }
    }

    void movedAmongMany(Kind kind, std::size_t devices, std::size_t moving);
    void windowThroughPullAndReturn(Kind kind);
    void newLease(Kind kind, bool whileRead);
    void managementPortUnplugged(Kind kind);
    void powerCut(Kind kind, bool backElsewhere);
    void everyReplyLate(Kind kind);
    void lossThreeWindows(Kind kind);
    void lossOneWindowLong(Kind kind);
    void serverFlaps(Kind kind);
    void anotherUnitAtPulledAddress(Kind kind, std::chrono::seconds after);

    StderrCapture trace;
    // The device objects registered with the service, by name; they outlive its thread.
    std::vector<std::pair<std::wstring, DevicePtr>> registered;
    HttpApiStack stack{discoverySettings(), serviceSettings(), MdnsQuerierSettings{}.cacheCeiling,
                       reconfirmWait()};
    std::deque<Unit> units;  // a unit stays where it is while others are added
};

// Devices listed at addresses of their own; `moving` of them, spread among the others, move to
// new addresses without a goodbye (same port, announced): each is listed reachable there and
// answers reads there as itself.
void HttpApiIdentity::movedAmongMany(Kind kind, std::size_t devices, std::size_t moving) {
    for (std::size_t i = 0; i < devices; ++i)
        addUnit(static_cast<int>(i) + 1, static_cast<std::uint32_t>(i), kind);
    const auto allListed = [&] {
        return std::all_of(units.begin(), units.end(), [&](const Unit& unit) {
            return listedWhereItIs(stack.discovery, unit);
        });
    };
    ASSERT_TRUE(waitFor(allListed, 60s));
    ASSERT_TRUE(waitFor([&] { return !stack.discovery.isBusy(); }));

    std::vector<Unit*> moved;
    for (std::size_t k = 0; k < moving; ++k) {
        Unit& unit = units[k * devices / moving];
        ASSERT_TRUE(unit.server->moveTo(ownAddress(static_cast<std::uint32_t>(devices + k))));
        moved.push_back(&unit);
    }
    const auto listedWhereTheyAre = [&] {
        return std::all_of(moved.begin(), moved.end(), [&](const Unit* unit) {
            return listedWhereItIs(stack.discovery, *unit);
        });
    };
    EXPECT_TRUE(waitFor(listedWhereTheyAre, std::max<milliseconds>(scaled(60s), 15s)));
    HttpApiTransport transport(discoverySettings().http);
    for (const Unit* unit : moved) {
        SCOPED_TRACE(unit->host());
        bool reached = false;
        EXPECT_EQ(
            stack.discovery.getValue(transport, unit->host(), keyOfChannel("gain", 0), &reached),
            unit->gain);
        EXPECT_TRUE(reached);
        EXPECT_TRUE(listedWhereItIs(stack.discovery, *unit));
    }
}

// A window reads the device every 300 ms; the device is pulled (its server gone, its advert
// silent), and 10 s later comes back on a new address, announced: at least 30 of the window's
// reads in the first 10 s after the return are answered by it. The window reads at its own pace
// and is counted over its own 10 s in every run: three reads are all the count allows for the
// program to find the device again.
void HttpApiIdentity::windowThroughPullAndReturn(Kind kind) {
    Unit& unit = addUnit(1, 0, kind);
    ASSERT_TRUE(listed(unit));
    const Reader reader(stack.discovery, unit.host(), 300ms);
    ASSERT_TRUE(readerAnswering(reader, unit));
    unit.server->stop();
    unit.server->withdraw(true);
    std::this_thread::sleep_for(scaled(10s));
    const auto back = Clock::now();
    ASSERT_TRUE(unit.server->moveTo(ownAddress(1)));
    // Every read begun in those 10 s has ended once one begun after them has.
    ASSERT_TRUE(waitFor([&] { return !reader.since(back + 10s).empty(); }, 30s));
    std::vector<Reader::Read> reads = reader.since(back);
    std::erase_if(reads, [&](const Reader::Read& read) { return read.began >= back + 10s; });
    EXPECT_GE(answeredBy(reads, unit), 30u) << "of " << reads.size();
    // Once listed again, never listed unreachable while it answers.
    const auto relisted = std::find_if(
        reads.begin(), reads.end(), [](const Reader::Read& read) { return read.listedReachable; });
    EXPECT_EQ(std::count_if(relisted, reads.end(),
                            [](const Reader::Read& read) { return !read.listedReachable; }),
              0);
}

// The unit's address changes under its running server and is announced (the connections to the
// former address go unanswered): read throughout, or only from 10 s after the change, at least
// 90 of 100 reads are answered by it and it is listed reachable after them.
void HttpApiIdentity::newLease(Kind kind, bool whileRead) {
    Unit& unit = addUnit(1, 0, kind);
    ASSERT_TRUE(listed(unit));
    std::optional<Reader> reader;
    if (whileRead) {
        reader.emplace(stack.discovery, unit.host(), readerPeriod());
        ASSERT_TRUE(readerAnswering(*reader, unit));
    }
    auto from = Clock::now();
    ASSERT_TRUE(unit.server->moveTo(ownAddress(1)));
    if (!whileRead) {
        std::this_thread::sleep_for(scaled(10s));
        from = Clock::now();
        reader.emplace(stack.discovery, unit.host(), readerPeriod());
    }
    expectReadsAnswered(*reader, unit, from);
}

// The unit's management port is unplugged while no window is open (it answers "0.0.0.0" as its
// management address from then on, its control port as before); a window opened twice the unit
// hold later has at least 90 of 100 reads answered.
void HttpApiIdentity::managementPortUnplugged(Kind kind) {
    Unit& unit = addUnit(1, 0, kind);
    ASSERT_TRUE(listed(unit));
    {
        const Reader reader(stack.discovery, unit.host(), readerPeriod());
        ASSERT_TRUE(readerAnswering(reader, unit));
    }
    unit.server->setValue(kManagementAddressKey, R"("0.0.0.0")");
    // A while in which nobody asks.
    std::this_thread::sleep_for(scaled(10000ms));
    const auto opened = Clock::now();
    const Reader reader(stack.discovery, unit.host(), readerPeriod());
    expectReadsAnswered(reader, unit, opened);
}

// A window reads the unit; its power is cut (server gone, advert silent) for 15 s, and it comes
// back with a new lease, at its former address or a new one, announced: from the first read after
// its return, at least 90 of 100 reads are answered by it.
void HttpApiIdentity::powerCut(Kind kind, bool backElsewhere) {
    Unit& unit = addUnit(1, 0, kind);
    ASSERT_TRUE(listed(unit));
    const Reader reader(stack.discovery, unit.host(), readerPeriod());
    ASSERT_TRUE(readerAnswering(reader, unit));
    unit.server->stop();
    unit.server->withdraw(true);
    std::this_thread::sleep_for(scaled(15s));
    const auto back = Clock::now();
    if (backElsewhere) {
        ASSERT_TRUE(unit.server->moveTo(ownAddress(1)));
    } else {
        ASSERT_TRUE(unit.server->start());
        unit.server->announce();
    }
    expectReadsAnswered(reader, unit, back);
}

// Every reply of the unit comes 3 s late for 120 s while a window polls it; 20 s in, a change
// (a gain written): the unit is never listed unreachable, and the write reaches it within 10 s
// of its request.
void HttpApiIdentity::everyReplyLate(Kind kind) {
    Unit& unit = addUnit(1, 0, kind);
    ASSERT_TRUE(listed(unit));
    HarbrookDevice& device = registerPolled(unit);
    stack.service.startThread();
    ASSERT_TRUE(waitFor([&] { return unit.server->readsOf(keyOfChannel("gain", 7)) > 0; }));
    unit.server->setFault(HttpApiDevice::Fault::Slow,
                          static_cast<int>(scaled(milliseconds(3000)).count()));
    const auto start = Clock::now();
    std::optional<Clock::time_point> requested;
    std::optional<Clock::time_point> arrived;
    expectNeverUnreachable({&unit}, watched(120s, 32s), [&] {
        if (!requested && Clock::now() >= start + scaled(20s)) {
            DeviceRequest write;
            write.kind = SetMicPreBusSettingsId;
            write.identity = identityOf(device);
            write.device = &device;
            const HBSettingsList* list =
                device.getSettingsList(SettingsListType::MicPre, {-1, -1, 1});
            write.setting = list->getRecordAt(list->findIndex(1));
            write.setting->value = 33;
            write.index = 1;
            requested = Clock::now();
            stack.service.queueRequest(std::move(write));
        }
        if (requested && !arrived && !unit.server->writes().empty()) arrived = Clock::now();
    });
    ASSERT_TRUE(requested);
    ASSERT_TRUE(arrived);
    EXPECT_LE(*arrived - *requested, scaled(10s));
    EXPECT_EQ(unit.server->writes().front(), keyOfChannel("gain", 1) + "=33");
}

// Three units polled as their windows poll them, one clean, one answering some keys 404 and some
// 500, one whose probe key (its interface list) answers 500; 30 % of their links' packets and of
// the responder's packets are lost for 300 s: none is ever listed unreachable.
void HttpApiIdentity::lossThreeWindows(Kind kind) {
    const Unit& clean = addUnit(1, 0, kind);
    const Unit& erring = addUnit(2, 1, kind);
    const Unit& probeKeyFails = addUnit(3, 2, kind);
    for (int channel = 0; channel < 8; ++channel) {
        erring.server->setKeyStatus(keyOfChannel("p48", channel), 404);
        erring.server->setKeyStatus(keyOfChannel("hpf", channel), 500);
    }
    probeKeyFails.server->setKeyStatus(kInterfacesKey, 500);
    const std::vector<const Unit*> all = {&clean, &erring, &probeKeyFails};
    for (const Unit* unit : all) {
        ASSERT_TRUE(waitFor([&] { return listedReachable(stack.discovery, unit->host()); }))
            << unit->host() << "\n";
        registerPolled(*unit);
    }
    stack.service.startThread();
    for (const Unit* unit : all)
        ASSERT_TRUE(waitFor([&] { return unit->server->readsOf(keyOfChannel("gain", 7)) > 0; }));
    // Its windows' keys, read before the watch.
    const auto keysRead = [](const Unit& unit) {
        std::size_t reads = 0;
        for (const char* setting : {"gain", "p48", "hpf"}) {
            for (int channel = 0; channel < 8; ++channel)
                reads += unit.server->readsOf(keyOfChannel(setting, channel));
        }
        return reads;
    };
    std::vector<std::size_t> before;
    for (const Unit* unit : all) {
        unit->server->setLinkLoss(lossyLink());
        before.push_back(keysRead(*unit));
    }
    stack.responder->setLossFraction(0.3);
    expectNeverUnreachable(all, watched(300s, 40s));
    // Still polled all along.
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_GT(keysRead(*all[i]), before[i]) << all[i]->host();
}

// One unit read by a window every 300 ms, 30 % of its link's packets and of the responder's packets
// lost for 600 s: it is never listed unreachable.
void HttpApiIdentity::lossOneWindowLong(Kind kind) {
    Unit& unit = addUnit(1, 0, kind);
    ASSERT_TRUE(listed(unit));
    Reader reader(stack.discovery, unit.host(), readerPeriod());
    ASSERT_TRUE(readerAnswering(reader, unit));
    unit.server->setLinkLoss(lossyLink());
    stack.responder->setLossFraction(0.3);
    const auto from = Clock::now();
    expectNeverUnreachable({&unit}, watched(600s, 40s));
    reader.stop();
    const std::vector<Reader::Read> reads = reader.since(from);
    EXPECT_EQ(listedAfter(reads), reads.size());
    EXPECT_GT(answeredBy(reads, unit), 0u);
}

// A window reads the unit while its web server is stopped and started again (same address and
// port) every 5 s for 120 s: it is never listed unreachable.
void HttpApiIdentity::serverFlaps(Kind kind) {
    Unit& unit = addUnit(1, 0, kind);
    ASSERT_TRUE(listed(unit));
    const Reader reader(stack.discovery, unit.host(), readerPeriod());
    ASSERT_TRUE(readerAnswering(reader, unit));
    auto flapped = Clock::now();
    bool restarted = true;
    expectNeverUnreachable({&unit}, watched(120s, 30s), [&] {
        if (Clock::now() < flapped + scaled(5s)) return;
        unit.server->stop();
        restarted = restarted && unit.server->start();
        flapped = Clock::now();
    });
    EXPECT_TRUE(restarted);
    // And it is read after the last flap.
    EXPECT_TRUE(waitFor([&] { return answeredBy(reader.since(flapped), unit) > 0; }));
}

// A window reads the unit; it is pulled (server gone, advert silent), and `after` later another
// unit of its kind (its own name, serial and gain; its management address by the kind, so one
// that follows its address answers the pulled one's) comes up at its address and port, its
// advert 1 s after its server, as a unit's responder announces once it has probed for its names:
// for the 30 s watched from then on, none of the window's reads since the pull is answered, none
// with the other unit's value, the pulled device is not listed reachable again, and the other unit
// is asked for none of the values read in the pulled device's name.
void HttpApiIdentity::anotherUnitAtPulledAddress(Kind kind, std::chrono::seconds after) {
    Unit& pulled = addUnit(1, 0, kind);
    ASSERT_TRUE(listed(pulled));
    Reader reader(stack.discovery, pulled.host(), readerPeriod());
    ASSERT_TRUE(readerAnswering(reader, pulled));
    const std::uint16_t port = pulled.server->port();
    pulled.server->stop();
    pulled.server->withdraw(true);
    const auto pulledAt = Clock::now();
    std::this_thread::sleep_for(scaled(after));

    units.push_back(makeUnit(500, ownAddress(0), kind, port));
    Unit& other = units.back();
    ASSERT_TRUE(other.server->ok());
    const std::size_t cameFrom = trace.text().size();
    const auto announceAt = Clock::now() + scaled(1s);
    bool announced = false;
    bool seenUnreachable = false;
    bool reachableAgain = false;
    const auto end = Clock::now() + watched(30s, 12s);
    while (Clock::now() < end) {
        if (!announced && Clock::now() >= announceAt) {
            other.server->advertise(*stack.responder, other.advert);
            announced = true;
        }
        const bool reachable = listedReachable(stack.discovery, pulled.host());
        reachableAgain = reachableAgain || (seenUnreachable && reachable);
        seenUnreachable = seenUnreachable || !reachable;
        std::this_thread::sleep_for(5ms);
    }
    reader.stop();
    const std::vector<Reader::Read> reads = reader.since(pulledAt);
    EXPECT_FALSE(reads.empty());
    EXPECT_EQ(std::count_if(reads.begin(), reads.end(), [](const auto& r) { return r.reached; }),
              0);
    EXPECT_EQ(std::count_if(reads.begin(), reads.end(),
                            [&](const auto& r) { return r.value == other.gain; }),
              0);
    EXPECT_FALSE(reachableAgain);
    EXPECT_FALSE(listedReachable(stack.discovery, pulled.host()));
    EXPECT_EQ(listings(trace.text(), pulled.host(), true, cameFrom), 0u);
    EXPECT_EQ(other.server->readsOf(keyOfChannel("gain", 0)), 0u);
    // It was there, as itself.
    EXPECT_TRUE(listedWhereItIs(stack.discovery, other));
}

TEST_P(HttpApiIdentity, OnlyTheDeviceItselfAnswersForIt) {
    const Case& row = GetParam();
    const bool full = fullRun();
    switch (row.row) {
        case Row::MovedAmongMany:
            return movedAmongMany(row.kind, full ? 150 : 24, full ? 5 : 4);
        case Row::ManyMovedAtOnce:
            return movedAmongMany(row.kind, full ? 150 : 24, full ? 120 : 20);
        case Row::WindowThroughPullAndReturn:
            return windowThroughPullAndReturn(row.kind);
        case Row::NewLeaseWhileRead:
            return newLease(row.kind, true);
        case Row::NewLeaseUnread:
            return newLease(row.kind, false);
        case Row::ManagementPortUnplugged:
            return managementPortUnplugged(row.kind);
        case Row::PowerCutBackAtItsAddress:
            return powerCut(row.kind, false);
        case Row::PowerCutBackElsewhere:
            return powerCut(row.kind, true);
        case Row::EveryReplyLate:
            return everyReplyLate(row.kind);
        case Row::LossThreeWindows:
            return lossThreeWindows(row.kind);
        case Row::LossOneWindowLong:
            return lossOneWindowLong(row.kind);
        case Row::ServerFlaps:
            return serverFlaps(row.kind);
        case Row::AnotherUnitAtPulledAddress:
            return anotherUnitAtPulledAddress(row.kind, std::chrono::seconds(row.afterSeconds));
    }
}

// Every row with a unit whose management address follows its address and with one whose
// management address is its own; the new lease also with a firmware that answers none.
// The rows of 30 % loss are the measurement run's alone: scaled to an eighth, the host's mDNS check
// still asks once a second while the querier's reconfirmation and the standing are cut to an
// eighth, and on a loaded machine under the sanitizers a lookup's probes then met nothing that
// tells within the scaled bounds (1 run in 5): the scaled row measures the scaling.
// Each row runs with a web server that keeps its connections and with one that closes each after
// its reply (the units whose management address follows their address); a few rows also with an
// HTTP/1.0 server and one that closes idle connections.
std::vector<Case> table() {
    using Form = HttpApiDevice::ServerForm;
    std::vector<Case> cases;
    for (const Kind kind : {Kind::FollowsItsAddress, Kind::OwnAddress}) {
        const Form form = kind == Kind::FollowsItsAddress ? Form::CloseAfterReply : Form::KeepAlive;
        for (const Row row :
             {Row::MovedAmongMany, Row::ManyMovedAtOnce, Row::WindowThroughPullAndReturn,
              Row::NewLeaseWhileRead, Row::NewLeaseUnread, Row::ManagementPortUnplugged,
              Row::PowerCutBackAtItsAddress, Row::PowerCutBackElsewhere, Row::EveryReplyLate,
              Row::LossThreeWindows, Row::LossOneWindowLong, Row::ServerFlaps}) {
            if ((row == Row::LossThreeWindows || row == Row::LossOneWindowLong) && !fullRun())
                continue;
            cases.push_back({row, kind, 0, form});
        }
        for (const int after : {2, 3, 4, 5, 10, 15, 25})
            cases.push_back({Row::AnotherUnitAtPulledAddress, kind, after, form});
    }
    cases.push_back({Row::NewLeaseWhileRead, Kind::NoneAnswered, 0, Form::Http10});
    cases.push_back({Row::ServerFlaps, Kind::OwnAddress, 0, Form::CloseWhenIdle});
    cases.push_back({Row::AnotherUnitAtPulledAddress, Kind::OwnAddress, 3, Form::CloseWhenIdle});
    cases.push_back({Row::AnotherUnitAtPulledAddress, Kind::Placeholder, 3, Form::KeepAlive});
    return cases;
}

std::string nameOf(const Case& row) {
    static const char* const kRows[] = {"MovedAmongMany",
                                        "ManyMovedAtOnce",
                                        "WindowThroughPullAndReturn",
                                        "NewLeaseWhileRead",
                                        "NewLeaseUnread",
                                        "ManagementPortUnplugged",
                                        "PowerCutBackAtItsAddress",
                                        "PowerCutBackElsewhere",
                                        "EveryReplyLate",
                                        "LossThreeWindows",
                                        "LossOneWindowLong",
                                        "ServerFlaps",
                                        "AnotherUnitAtPulledAddressAfter"};
    static const char* const kKinds[] = {"ManagementFollowsAddress", "OwnManagementAddress",
                                         "NoManagementKey", "PlaceholderManagementAddress"};
    static const char* const kServers[] = {"KeepsConnections", "ClosesAfterEachReply", "Http10",
                                           "ClosesIdleConnections"};
    std::string name = kRows[static_cast<int>(row.row)];
    if (row.row == Row::AnotherUnitAtPulledAddress) name += std::to_string(row.afterSeconds) + "s";
    return name + "_" + kKinds[static_cast<int>(row.kind)] + "_" +
           kServers[static_cast<int>(row.server)];
}

// The case as GoogleTest names its value (CTest's test names carry it).
void PrintTo(const Case& row, std::ostream* out) {
    *out << nameOf(row);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, HttpApiIdentity, ::testing::ValuesIn(table()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return nameOf(info.param);
                         });

}  // namespace
