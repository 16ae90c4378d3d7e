#pragma once

// DanteDnssd: discovery of the HTTP-API devices. It browses DNS-SD for "_http._tcp" adverts,
// keeps those whose TXT record names the maker and an HTTP-API model, resolves host and port,
// collects the host's IPv4 addresses, probes the device over HTTP for its network interfaces
// and keeps the list of device records the device list page shows. It also reads and writes
// device values with fail-over between a device's endpoints (for the HTTP-API service).
//
// The pipeline runs on the worker, one step per turn (step()): each discovered name passes a
// TXT query, a resolve and an address query, then the HTTP probes. Up to kConcurrentLookups
// names are looked up at once, each with at most one open operation; the others wait, at most
// kMaxWaitingNames of them (as many as the querier's cache holds): names not yet looked up whose
// SRV and TXT records the querier's cache holds (a device's advert carries them: their lookup is
// answered at once), which take the free lookups first, their newest and oldest in turn, up to
// half the lookups unless no other name waits; names
// never seen before (taken newest and oldest first by turns), names announced again in arrival
// order, names whose lookup got no answer in the order they were given up, the free lookups taken
// by each in turn, so a flood of names announced again and again never keeps a device announced
// once from its lookup, nor from another try of it, nor does a flood of more names than the cache
// holds, which come back new each time the cache pushed them out, nor do names older and newer than
// a device whose advert the cache holds; a withdrawn, expired or pushed-out name is dropped
// wherever it is. Nothing in it waits: every DNS-SD operation is closed after operationTimeout when
// no answer came, and the probes are polled on the worker's turns (all of a name's end within the
// transport's failOverMs, as a read's do), so names that never answer hold neither the device
// announced after them for longer than one time-out, nor the worker. Every time-out is judged on
// the clock startBrowse was given (the worker loop's run time), after what came for the operation
// or probe was read: a hold of the worker is no device's silence. A device listed unreachable is
// probed again, on a schedule that backs off (ReprobeSchedule), at most kConcurrentReprobes at a
// time beside the lookups. Every listed device's records are followed while it is listed (its
// resolve and its host's addresses stay open, all the follows' operations on one shared
// connection, so one descriptor serves any number of devices): what the records say now is
// compared with what they said before (the SRV target and port and the TXT values per interface,
// the host's addresses across interfaces as one set; never what a probe found), and a change
// looks the name up afresh, so a device that moved is listed at its new address. Reachable means
// it answers: a listed device whose addresses all left the querier's cache is probed where it
// answered, and one whose requests no endpoint answers has its records confirmed and is looked up
// again; either is listed unreachable only when no probe is answered and no endpoint a probe
// asked still stands for it (a lost probe is no verdict: it is probed again until it answers or
// its standing there lapses). Any answer of a device
// listed unreachable (a probe's or a request's) lists it reachable. Who answers at an address is
// decided by the device's own records (WhoAnswers): an address is the device's while its host's
// address record for it stands in the querier's cache unchallenged, whatever connection carried
// the request; a failure there, or a management address naming another unit, challenges it, and
// its host's answer to the confirmation that follows ends the challenge, or the record's leaving
// the cache (the address is not the device's then). An answer is the device's
// when its API gives it (a 2xx reply in the API's form), or when any reply, an error status
// included, comes from an endpoint that stands for it (EndpointStanding: its API answered there
// with success, and has not been asked there for Settings::standing without one); and never while
// its address is challenged, nor when it comes from another device's endpoint: one that another
// listed device (another host, not of the same serial) advertises while the device's own records no
// longer hold its address (they went silent there), or that was taken from the device: from the
// moment another such device is listed reachable at an endpoint the device's records name, until
// the device answers for its address there again (its address record renewed when asked for again,
// or back after it left the cache) or is listed elsewhere; a device every endpoint of which is
// taken is listed unreachable then. An answer that is not the device's (another device's, a host
// that is not its API, an endpoint whose standing lapsed) is no answer of it: nothing is asked of
// another device's endpoint in its name, and a request that only such answers met lists it
// unreachable. What the discovery keeps of a listed name beside its record lives in one record of
// its own, dropped with the name.
//
// Threads: the device list, the good-endpoint cache, the endpoints' standing, the addresses the
// followed records hold, the endpoints taken and the clock are guarded by one lock, held only to
// copy, append or change them or to read the clock (never during a DNS-SD call or an HTTP request);
// the readers (findDevice, devices, getValue, setValue) may run on any thread. getValue and
// setValue take the caller's transport, whose requests they wait for.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "comm/callback_slot.h"
#include "comm/httpapi/endpoint_standing.h"
#include "comm/httpapi/http_api_json.h"
#include "comm/httpapi/http_api_transport.h"
#include "comm/httpapi/reprobe_schedule.h"
#include "comm/httpapi/who_answers.h"
#include "platform/dnssd/dns_sd.h"
#include "platform/neighbour_table.h"
#include "platform/trace_rate_limit.h"
#include "settings/device_identity.h"

inline constexpr char kHttpServiceType[] = "_http._tcp";
inline constexpr char kHarbrookMakerName[] = "Harbrook";
inline constexpr char kInterfacesKey[] = "network.interfaces";
inline constexpr char kManagementAddressKey[] = "_oem_custom_tree.mgmt_ip_address";

// One discovery of a device.
struct DanteDnssdDevice {
    std::string serviceName;  // the DNS-SD instance name
    std::string vendor, product, model, serial, version, firmwareGeneration;
    std::string hostName;  // the resolved target without a trailing ".local."
    std::uint16_t port = 0;
    std::string ip;
    std::string managementIp;
    // What the device answered for its management address where it tells one unit from another
    // (a specific unicast address other than the one asked, tellsNoUnitApart), at an address that
    // was the device's all through the probe: the one answer of its API that may tell one unit
    // from another (its interface list names addresses, roles and links only). A unit naming
    // another such address challenges the address (WhoAnswers). Empty while none was learned.
    std::string identity;
    bool online = false;
    bool active = false;
    std::vector<DanteDnssdEndpoint> endpoints;
    bool reachable = false;
    friend bool operator==(const DanteDnssdDevice&, const DanteDnssdDevice&) = default;
};

class DanteDnssd {
public:
    // Names looked up at once: a burst of names whose records never come costs a device
    // announced after it at most one operation time-out.
    static constexpr std::size_t kConcurrentLookups = 16;
    // Names waiting for a lookup: as many as the querier's cache holds records (platform/dnssd,
    // MdnsQuerierSettings::cacheCeiling). A name waits only while the cache holds its PTR record
    // (its removal, the cache's making room included, drops it), so names the cache pushes out
    // and reports again make room for themselves and never push out a name that waits. Beyond
    // it the newest name announced again is dropped (the arriving one when it is one), or, when
    // none waits, the name never seen before that waited longest, then the newest name waiting
    // for another try, last the newest name whose records the cache holds (a name dropped is
    // looked up again when it is announced anew).
    static constexpr std::size_t kMaxWaitingNames = 65536;
    // Names remembered as seen, the one seen longest ago forgotten first: a name seen again
    // waits among the names announced again, not among the new ones. As many as the querier's
    // cache holds records (platform/dnssd, MdnsQuerierSettings::cacheCeiling): every name a
    // browse can list at once is remembered, so made-up names sent again and again never come
    // back as new, however many of them the cache holds.
    static constexpr std::size_t kRememberedNames = 65536;
    // Lookups of one name in all while its DNS-SD operations get no answer within their
    // time-out and it is not announced again meanwhile: an answer lost under a flood of packets
    // costs a device one more lookup, not its place in the list.
    static constexpr unsigned kTriesPerName = 3;
    // Trace lines about single names (found, queried, given up); a flood of made-up names is
    // told beyond it by a count a second. A device added to the list or gone offline is always
    // traced.
    static constexpr std::uint32_t kNameTraceLinesPerSecond = 20;
    // Re-probes of devices listed unreachable under way at most at once, apart from the lookups:
    // every due re-probe starts while fewer run, and neither the lookups nor the re-probes wait
    // for the other. A host that takes the connection and never replies holds its re-probe for
    // the probes' bound (Timeouts::failOverMs, 8 s) once a minute (Settings::longestReprobe), so
    // 32 keep the schedule of 32 x 60 / 8 = 240 such hosts; beyond them the most overdue go
    // first, each host in turn. Made-up adverts of hosts that never answer cost at most this many
    // connections at a time.
    static constexpr std::size_t kConcurrentReprobes = 32;
    // A listed name whose requests failed has its records confirmed at most once in this time
    // (the querier's reconfirmation takes 10 s), and is looked up again for new records or an
    // answer at most once in it: a device whose records change without end costs a lookup in
    // this time, not one a turn.
    static constexpr std::chrono::seconds kAskAgainInterval{10};
    // A followed device whose requests failed is looked up again this long after its records
    // were asked for: a device that answers has answered by then, and a move it announces is
    // looked up at its new address first.
    static constexpr std::chrono::seconds kConfirmAnswerWait{1};
    // How long a request waits for the verdict on an address challenged before it (its host asked
    // whether it still answers for it): one query and its answer, which a host sends at once for
    // its own address record. Beyond it nothing is sent there in the device's name, and the
    // request fails as one that nothing answered; the devices behind it wait no longer.
    static constexpr std::chrono::milliseconds kVerdictWait{1000};
    // How long a request held back, or an answer that came while its address came in question,
    // waits for its host's answer for the address (the querier asks at once and 1, 2 and 4 s
    // later, so a few lost queries or answers still leave time), within its own bound. It holds
    // only its own request: nothing was sent.
    static constexpr std::chrono::milliseconds kHeldWait{4000};
    // A challenge not settled within this time (the querier's reconfirmation is 10 s) ends as not
    // the device's: its host was renamed or its follow went meanwhile, and nothing would end it.
    static constexpr std::chrono::milliseconds kChallengeBound{12000};
    // A listed device still standing where its lookup found no answer is confirmed again, paced
    // from a second, twice as long each time, at most this far apart.
    static constexpr std::chrono::milliseconds kLongestConfirmPause{8000};

    struct Settings {
        std::chrono::milliseconds operationTimeout{5000};  // one DNS-SD operation
        HttpApiTransport::Timeouts http;
        // A device listed unreachable is probed again this long after, then twice as long after
        // each re-probe it did not answer, at most `longestReprobe`.
        std::chrono::milliseconds firstReprobe{4000};
        std::chrono::milliseconds longestReprobe{60000};
        // An endpoint stands for a device while the device, being asked, answers there with
        // success within this time (EndpointStanding); a device asked this long without a
        // success at any endpoint that stood for it is listed unreachable.
        std::chrono::milliseconds standing{30000};
        // Called on the worker after the listed devices changed: a record was added, or came
        // back, or became reachable or unreachable, or its advert was withdrawn (the page's
        // WM_USER+11).
        std::function<void()> onDeviceAdded;
        // The kernel's neighbour table as it is now (none: NeighbourTable::read), read before a
        // request goes out on a new connection (mayCarry).
        std::function<NeighbourTable()> neighbours;
    };

    DanteDnssd();
    explicit DanteDnssd(Settings settings);
    ~DanteDnssd();
    DanteDnssd(const DanteDnssd&) = delete;
    DanteDnssd& operator=(const DanteDnssd&) = delete;

    // Sets the callback of a change of the listed devices (any thread, also while the worker
    // steps the discovery).
    void setDeviceAddedCallback(std::function<void()> callback);

    // --- The worker ----------------------------------------------------------------------
    // `runClock`: the clock every time-out of the pipeline is judged on, how far the worker's
    // loop has run (RunClock::now: a hold of the worker anywhere in its turn is no time); none:
    // the steady clock.
    void startBrowse(HttpApiTransport::Clock runClock = {});
    void step();
    // Ends every operation and the browse, forgets the queue and every record.
    void exit();

    // --- Any thread ----------------------------------------------------------------------
    // Whether a name was being looked up or waiting at the end of the last step.
    bool isBusy() const { return busy_; }
    std::vector<DanteDnssdDevice> devices() const;
    // What the device list shows: every record that is online and active, as an identity
    // (manufacturer = vendor, Dante name = service name, default name = host name, model,
    // product "Model <model>", reachable as probed).
    std::vector<DeviceIdentity> listedDevices() const;
    // The active record of the host, or none.
    std::optional<DanteDnssdDevice> findDevice(std::string_view hostName) const;
    // The value at the key path from the first endpoint of the host where the device answers;
    // none when it answers nowhere, or its answer holds none (a status other than 2xx: the device
    // lacks the key; malformed JSON; a reply without a value). `reached`: whether the device
    // answered. The device answers where its API replies (a 2xx reply in the API's form), and
    // with any reply at an endpoint that stands for it (heardAt); another reply says
    // nothing of the device: a host that is not the device (another one at its former address) or
    // a device that serves no value of its API. Another device's endpoint is not asked in its
    // name. A request that no endpoint answered as the device, and that something else answered,
    // lists it unreachable at the worker's next step. Both forms end within the transport's
    // failOverMs, however many endpoints do not answer.
    std::optional<std::string> getValue(HttpApiTransport& transport, std::string_view hostName,
                                        std::string_view keyPath, bool* reached = nullptr);
    // Writes the value through the first endpoint that answers; whether it confirmed the write.
    // `sendNow`, when given, is asked right before the write's bytes go out at an endpoint (after
    // any check of who answers there): false ends the write unsent, saying nothing of the host.
    // `by` (the transport's clock): the write and any check before it end by then at the latest
    // (a change's own bound, which began at the user's action).
    bool setValue(HttpApiTransport& transport, std::string_view hostName, std::string_view keyPath,
                  std::string_view value, const std::function<bool()>& sendNow = {},
                  HttpApiTransport::Deadline by = HttpApiTransport::Deadline::max());
    // Requests to the host got no answer from any endpoint: the worker's next step asks the
    // network to confirm its records (a device that moved answers with its new ones, which its
    // followed records then report) and looks it up again, which lists it unreachable when no
    // probe is answered. Any thread.
    void askAgain(std::string_view hostName);
    // A window asks for the host's device while it is listed unreachable: its next re-probe
    // comes at the worker's next step, not after its backed-off interval, so a device that
    // answers again is listed reachable within seconds while someone waits for it. Any thread.
    void reprobeSoon(std::string_view hostName);
    // The endpoints of the host in the order they are tried: the cached good one, then every
    // record's endpoints and own address (role 2), by role and link up first; no pair twice.
    std::vector<DanteDnssdEndpoint> candidateEndpoints(std::string_view hostName) const;

    // --- Steps, public for their tests -------------------------------------------------------
    // Splits the TXT strings ("key:value") into the record, tracing each when `traceEntries`;
    // false when it is no HTTP-API model of the maker.
    static bool parseTxtRecord(const std::uint8_t* txt, std::size_t length,
                               DanteDnssdDevice& record, bool traceEntries);
    // The probe order: (first address, port), then per address (address, 80) and, when the
    // port is not 80, (address, port); no pair twice.
    static std::vector<DanteDnssdEndpoint> probeOrder(const std::vector<std::string>& addresses,
                                                      std::uint16_t port);
    // Appends a record, or renews the record of the same service name (a device advertising
    // again after its advert was withdrawn), and makes one record of its host active: by
    // preference one still advertised, then a reachable one, then one on port 80.
    void addRecord(DanteDnssdDevice record);

private:
    // One name on its way through the pipeline, the records of a listed device followed, and
    // what is kept about a listed name (dante_dnssd_parts.h).
    struct Lookup;
    // What answered a request of a host's at an endpoint, as far as it tells of the device: the
    // device; another unit (another device's endpoint, an address that is not the device's, a
    // host that is not its API); or nothing that counts (silence, a request held back, or an
    // address challenged: its answers are neither taken nor counted against the device); or an
    // answer that came while its address came in question since its request was sent: taken only
    // once its host answered for the address.
    enum class Unit { Device, Another, Unknown, InQuestion };
    struct Follow;
    struct ListedName;

    void startLookup(std::string serviceName, unsigned tries, bool fromCache);
    void advance(Lookup& lookup);
    void startProbe(Lookup& lookup);
    void onProbeReply(Lookup& lookup, const HttpApiTransport::Reply& reply);
    void pollProbes(Lookup& lookup);
    // The probe's interface list and management address are read: the probe lists the device
    // where it answered, or goes on to the next probe.
    void onProbed(Lookup& lookup);
    void finishProbes(Lookup& lookup);
    // A lookup or confirmation of a device listed reachable whose probes got no answer that
    // tells anything (silence, or a unit not known): whether an endpoint it asked still stands
    // for the device. One lost request is no verdict: the device stays listed as it is and is
    // probed again, until it answers or its standing there lapses (each probe asks it there).
    // A probe its API answered while its address came in question holds it whatever its standing:
    // its host's answer decides.
    bool heldByStanding(const Lookup& lookup);
    // The re-probes and confirmations: the running ones polled; the due re-probes started.
    void pollReprobes();
    void startDueReprobes();
    void startReprobe(ReprobeSchedule::Target target);
    void finishReprobe(Lookup& lookup);
    // Ends the name's re-probes, scheduled or under way, and its confirmation (its advert was
    // withdrawn, or it answered, or it was renamed).
    void forgetReprobes(std::string_view name);
    // The name's own record, made when it is first needed.
    ListedName& listedName(const std::string& name);
    // Drops the name's record, its follow and whatever it waited for (its advert was withdrawn).
    void forgetListed(std::string_view name);
    // Follows the records of a device just listed, unless they are followed already (for another
    // host, in place of what was followed, whose probes under way and due end with it).
    void follow(const Lookup& lookup);
    // Reads what came for the followed records, and serves the names that asked for the step's
    // attention: a device whose records changed is looked up afresh, one whose addresses all left
    // the cache is probed where it answered, one whose records were asked for again is looked up.
    void stepListed();
    // Confirms the records of the hosts whose requests failed (askAgain) and looks them up
    // again later; lists reachable the hosts listed unreachable that answered a request, and
    // unreachable those whose request only something else answered; looks up again those whose
    // every standing endpoint lapsed (their probe decides).
    void confirmAskedHosts();
    // Probes a device listed reachable whose addresses all left the cache at the addresses it
    // answered on; false when no slot is free (kConcurrentReprobes).
    bool startConfirmation(const std::string& name);
    void finishConfirmation(Lookup& lookup);
    // Starts probes of the record's addresses for a re-probe or a confirmation.
    void startProbesOf(DanteDnssdDevice record, ReprobeSchedule::Target target, bool confirming);
    // Lists the device of the name unreachable (no probe at the addresses it answered on got an
    // answer), as a lookup whose probes got no answer does.
    // `answeredByAnother`: something else answered where it was (its re-probes keep their pace
    // when a window wants it).
    void listUnreachable(const std::string& name, bool answeredByAnother);
    // Lists the device of the name reachable again: a request to it was answered.
    void listReachable(const std::string& name);
    // The addresses of a lookup about to be probed, those the name was not listed with first: a
    // device that moved answers there, while its former address stays in the cache a second
    // after the new one came.
    void preferNewAddresses(Lookup& lookup) const;
    std::chrono::steady_clock::time_point runNow() const {
        return runClock_ ? runClock_() : std::chrono::steady_clock::now();
    }
    static void traceAdded(const DanteDnssdDevice& record,
                           const std::vector<std::string>& addresses);
    using NameList = std::list<std::string>;
    // Where a waiting name is: its list and its place there, and the lookups it had since it
    // was last announced (only a name waiting for another try had any).
    struct WaitingPlace {
        NameList* list;
        NameList::iterator at;
        unsigned tries = 0;
    };
    // Keyed by views of the listed texts.
    using WaitingIndex = std::unordered_map<std::string_view, WaitingPlace>;

    void queueName(const char* name);
    void queueRetry(std::string name, unsigned tries);
    // A listed name to be looked up afresh (its records changed, or requests to it failed): among
    // the names the cache answers when the cache holds its records, so no flood of names that
    // wait for the network keeps it from its lookup; else as a name announced again.
    void lookUpAgain(const std::string& name);
    void enqueue(NameList& list, NameList::iterator before, std::string name, unsigned tries = 0);
    bool underWay(std::string_view name) const;
    // Makes room for one more waiting name when kMaxWaitingNames wait: drops the newest name
    // announced again, else the oldest new name, else the newest name waiting for another try,
    // else the newest name whose records the cache holds.
    void makeRoom();
    void dropName(const char* name);
    void unqueue(WaitingIndex::iterator waiting);
    // The name the next free lookup takes: one whose records the cache holds (its newest and its
    // oldest in turn) while fewer than half the lookups are such names' (or when no other name
    // waits), else by turns the newest new one, the first announced again, the first to be tried
    // again, the oldest new one (the next turn that has one waiting); none when no name waits.
    const std::string* nextTurn();
    // Takes a waiting name out of its list: the name, and the lookups it had.
    std::pair<std::string, unsigned> takeWaiting(const std::string& name);
    std::size_t waitingCount() const {
        return cachedNames_.size() + newNames_.size() + namesAgain_.size() + retries_.size();
    }
    // Remembers the name as seen latest; whether it was seen before.
    bool rememberName(std::string_view name);
    void markActiveLocked(const std::string& hostName);
    // The record of the service name, or devices_.end(); under the lock.
    std::vector<DanteDnssdDevice>::iterator findRecordLocked(std::string_view serviceName);
    void cacheGoodEndpoint(const std::string& hostName, const DanteDnssdEndpoint& endpoint);
    void forgetGoodEndpoint(const std::string& hostName);
    // What answered a request of the host's at the endpoint, noting it in the endpoints'
    // standing: nothing of another device's endpoint (`recordsNow`: a lookup's probe at the
    // addresses the host's records hold now, its own advert, which only a taken endpoint makes
    // another's), nor of an address that is not the device's; nothing that counts while the
    // address is challenged; else the API's reply is the device's, and any reply at an endpoint
    // that stands for it. A silence at an endpoint the device is listed at (a connection not
    // made included) is a failure there: it is noted as asking without success. A connection not
    // made also challenges the address; a request that went out did so on a connection judged
    // the device's (mayCarry), so its silence is the device's or the link's. Nothing counts when
    // the address's verdict changed since the request was sent (`era`, WhoAnswers::era when it
    // was sent). An answer over a connection made late
    // challenges the address before it is taken (InQuestion). Any thread.
    Unit heardAt(const std::string& hostName, const DanteDnssdEndpoint& endpoint,
                 const HttpApiTransport::Reply& reply, std::uint64_t era, bool recordsNow = false);
    // Another host's address record names the address (its lookup or its follow heard it): each
    // listed device of another host and serial whose records hold it is asked whether it still
    // answers for it, before anything that answers there is taken in its name. Any thread.
    void namedBy(const std::string& host, const std::string& serial, const std::string& ip);
    // The same, for an address a listed name's followed records hold anew.
    void namedByFollowed(const std::string& name, const std::string& ip);
    // The era of the host's address (WhoAnswers::era). Any thread.
    std::uint64_t eraOf(const std::string& hostName, const std::string& ip) const;
    // Challenges the endpoint's address for the host when the host is listed there and its
    // followed records hold the address (only such a challenge can be answered); whether the
    // address is in question now. Needs mutex_.
    bool challengeLocked(const std::string& hostName, const DanteDnssdEndpoint& endpoint,
                         WhoAnswers::Cause cause = WhoAnswers::Cause::Failure);
    // Asks the network once to confirm each address newly challenged (the querier asks several
    // times within its reconfirmation), and ends the challenges that outlasted it (the worker).
    void confirmChallenged();
    // Waits for the verdict on the host's address while it is challenged (its host's answer
    // comes within milliseconds where it answers at all), at most kVerdictWait, the deadline or
    // the transport's abandon; the verdict then. Any thread but the worker.
    WhoAnswers::Verdict awaitVerdict(const HttpApiTransport& transport, const std::string& host,
                                     const std::string& ip, HttpApiTransport::Deadline deadline,
                                     std::chrono::milliseconds wait = kVerdictWait);
    // Whether the host answered for the address since its last challenge and nothing changed
    // since: what answers there now is the device's.
    bool vouchedNow(const std::string& host, const std::string& ip) const;
    // The followed records of the name hold the address again, or do not any more (WhoAnswers).
    void heldAgainAt(const std::string& name, const std::string& ip);
    void leftAt(const std::string& name, const std::string& ip);
    // The host's address is not its device's any more (its record left the cache, or its
    // challenge outlasted the querier's reconfirmation): its listed names are listed unreachable
    // at the next step when none of their addresses is the device's. Needs mutex_.
    void disownLocked(const std::string& hostName);
    // Another unit answers at the endpoint's address (a management address naming another unit,
    // or another interface holding the address): not the device's there meanwhile, its host is
    // asked, and its names are listed unreachable where none of their addresses is the device's;
    // whether the address is in question now. Needs mutex_.
    bool anotherUnitAtLocked(const std::string& hostName, const DanteDnssdEndpoint& endpoint);
    // Judges a probe's management address against the identity its host showed: the device's
    // own (a specific unicast address, the one learned) vouches for the address (the device
    // answers there, whatever was in question); another specific one makes the address not the
    // device's at once and asks its host whether it still answers for it. Whether the probe may
    // be taken as the device's. Needs mutex_.
    bool judgeManagementLocked(const std::string& host, const DanteDnssdEndpoint& probe,
                               const std::optional<std::string>& value, std::uint64_t era);
    // A record about to be listed takes the identity its host showed before; one that never
    // showed any, listed reachable, takes the management address it answered when that tells
    // units apart. Needs mutex_.
    void learnIdentityLocked(DanteDnssdDevice& record);
    // The identity of the host's online records; empty when never learned. Needs mutex_.
    std::string identityLocked(std::string_view hostName) const;
    // Whether the endpoint is another device's for the host: another listed device (another host,
    // not of the same serial) advertises it, while it is taken from the host (TakenEndpoint) or no
    // record of the host's holds its address (the host's records went silent there; a record not
    // followed holds what it lists; `recordsNow`: they hold it). The host's standing there ends
    // when it is. Needs mutex_.
    bool othersEndpointLocked(std::string_view hostName, const DanteDnssdEndpoint& endpoint,
                              bool recordsNow = false);
    // An endpoint taken from a host: another device (`by`) was listed reachable there while the
    // host's records named it (each other device once). It stays taken until the host answers
    // for its address there (`released`: both are there, as units with one address are), and
    // goes when the host is listed reachable without it or leaves the list.
    struct TakenEndpoint {
        std::string ip;
        std::uint16_t port = 0;
        std::string by;
        bool released = false;
    };
    // Whether the endpoint is taken from the host and not answered for since. Needs mutex_.
    bool takenLocked(std::string_view hostName, const DanteDnssdEndpoint& endpoint) const;
    // Whether every endpoint the host's records name is another device's now. Needs mutex_.
    bool answersNowhereLocked(const std::string& hostName);
    // The followed address of the name was answered for (its record renewed when asked for
    // again, or back after it left the cache): what was taken from its host there is released;
    // whether anything was.
    bool renewedAt(const std::string& name, const std::string& ip);
    // Makes a request at an endpoint, by the deadline, its connection by `connectBy`, on a
    // connection `mayCarry` lets it go out on; what answered it, and whether it reached the host.
    // None: the request was withdrawn unsent.
    using EndpointRequest = std::function<std::optional<HttpApiTransport::Reply>(
        const DanteDnssdEndpoint& endpoint, HttpApiTransport::Deadline deadline,
        HttpApiTransport::Deadline connectBy, const HttpApiTransport::MayCarry& mayCarry)>;
    // What a request's connection check saw: the hardware address behind the connection's
    // address where it tells units apart (empty: it tells nothing, or the connection was kept).
    struct ConnectionSeen {
        std::string hardware;
        // The request goes out again because its host answered for the address in this era (0:
        // not so): a connection made late in it is not asked about again.
        std::uint64_t vouchedEra = 0;
    };
    // Whether a request in the host's name may go out on the connection at the endpoint. A kept
    // connection that carried the host's requests may. A new one may when the hardware address
    // behind it is the one noted where the device answered, however it was made; a different
    // one makes the address not the device's (another unit answers there) and holds the request
    // back. Where the hardware address tells nothing (none known, or it stands behind other
    // hosts' addresses too), a connection made late, one made again under a request, or one
    // after the endpoint's kept connection was reset puts the address in question and holds the
    // request back, as does an address in question. Only where the address can be put in
    // question (the host is listed there and its followed records hold it): elsewhere the host's
    // own records just named the address; at an address no record of the host's holds (only its
    // interface list names it) such a connection carries nothing. A
    // `probe` asks who answers at the address, and what it reads judges that (its management
    // address): only a different hardware address holds it back, or an address not the device's
    // when no management address of its own would tell it is back. Any thread but the worker's
    // lock holders.
    bool mayCarry(const std::string& host, const DanteDnssdEndpoint& endpoint,
                  const HttpApiTransport::Connection& connection, ConnectionSeen& seen, bool probe);
    HttpApiTransport::MayCarry connectionCheck(const std::string& host,
                                               const DanteDnssdEndpoint& endpoint,
                                               ConnectionSeen& seen, bool probe = false);
    // The hardware address seen for a request the device answered as itself, in the era it was
    // sent in, is noted as the device's there (WhoAnswers::noteHardware).
    void noteHardwareSeen(const std::string& host, const DanteDnssdEndpoint& endpoint,
                          const ConnectionSeen& seen, std::uint64_t era);
    // Makes the request at the host's endpoints in order (candidateEndpoints; not at another
    // device's) until the device answers, within the transport's failOverMs, each endpoint's
    // connection made by its share of what is left (a connection request lost on the way is made
    // again within it); whether it did. A request that got no connection is no time of asking
    // the host (EndpointStanding). A request that no endpoint answered as the device asks for
    // the host's records again
    // (askAgain), and lists it unreachable at the worker's next step when something else
    // answered it. One cut short by the transport's abandon, or withdrawn unsent, says nothing of
    // the host.
    // A request held back (its connection may not be the device's) waits for its host's answer
    // for the address, by its deadline, and goes out again at the endpoint once the host
    // answered; it fails there when the address is not the device's. An answer that came while
    // its address came in question is taken once the host answered for the address. `once` (a
    // write): a request that went out at an endpoint is not made at another, whatever came of it.
    bool askEndpoints(HttpApiTransport& transport, const std::string& host,
                      const EndpointRequest& request,
                      HttpApiTransport::Deadline by = HttpApiTransport::Deadline::max(),
                      bool once = false);
    // The transport's turn with a host, from its making to its end (askEndpoints): a transport
    // asks one host at a time, so the hosts it asks in turn wait meanwhile, and that wait is no
    // time of their standing (EndpointStanding::beginTurn).
    class AskingTurn {
    public:
        AskingTurn(DanteDnssd& discovery, const HttpApiTransport& transport,
                   const std::string& host);
        ~AskingTurn();
        AskingTurn(const AskingTurn&) = delete;
        AskingTurn& operator=(const AskingTurn&) = delete;

    private:
        DanteDnssd& discovery_;
        EndpointStanding::Asker asker_;
    };
    // Whether the record's records still hold the address (the follow's view; a record not
    // followed: yes). Needs mutex_.
    bool holdsAddressLocked(const DanteDnssdDevice& record, const std::string& ip) const;
    // Whether a record of the host's holds the address (holdsAddressLocked): only then can its
    // host be asked about it; an address only its interface lists name cannot. Needs mutex_.
    bool recordsHoldLocked(std::string_view hostName, const std::string& ip) const;
    // The hardware address behind the address in the table, where it tells the host's unit
    // apart (it stands behind no other host's address); empty where it tells nothing. Needs
    // mutex_.
    std::string hardwareTellingLocked(const NeighbourTable& table, std::string_view hostName,
                                      const std::string& ip) const;
    // Ends the host's standing everywhere (it is listed unreachable).
    void forgetStanding(const std::string& hostName);
    // The record was listed reachable where it is now: the host's standing elsewhere ends (found
    // elsewhere) and so do the endpoints taken from it that it no longer names; its endpoints are
    // taken from the other listed devices whose records name them (those listed nowhere else are
    // listed unreachable), and their records are asked for again, so that a device still there
    // answers for them and one that went silent there leaves the cache.
    void listedAt(const DanteDnssdDevice& record);
    // Asks the network to confirm the name's SRV and address records: what nobody confirms leaves
    // the cache within the querier's reconfirmation time. A challenge of its address awaits the new
    // reconfirmation.
    void reconfirmRecords(const std::string& name, const std::string& target);
    // The time of the endpoints' standing: the discovery's clock (runNow). Needs mutex_ off the
    // worker.
    std::chrono::steady_clock::time_point standingNowLocked() const { return runNow(); }
    // Notes the addresses the name's followed records hold (a follow made or changed).
    void noteFollowedAddresses(const Follow& followed);

    static void onBrowseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t,
                              DNSServiceErrorType error, const char* name, const char* type,
                              const char* domain, void* context);
    static void onTxtReply(DNSServiceRef, DNSServiceFlags flags, uint32_t,
                           DNSServiceErrorType error, const char* fullName, uint16_t type,
                           uint16_t rrClass, uint16_t length, const void* data, uint32_t ttl,
                           void* context);
    static void onResolveReply(DNSServiceRef, DNSServiceFlags flags, uint32_t,
                               DNSServiceErrorType error, const char* fullName, const char* host,
                               uint16_t port, uint16_t txtLength, const unsigned char* txt,
                               void* context);
    static void onAddrInfoReply(DNSServiceRef, DNSServiceFlags flags, uint32_t,
                                DNSServiceErrorType error, const char* host,
                                const struct sockaddr* address, uint32_t ttl, void* context);
    static void onFollowedResolve(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                  DNSServiceErrorType error, const char* fullName, const char* host,
                                  uint16_t port, uint16_t txtLength, const unsigned char* txt,
                                  void* context);
    static void onFollowedAddress(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                  DNSServiceErrorType error, const char* host,
                                  const struct sockaddr* address, uint32_t ttl, void* context);

    Settings settings_;
    CallbackSlot<std::function<void()>> deviceAdded_;  // settings_.onDeviceAdded, then as set
    // From startBrowse, until exit: set on the worker under mutex_, read there without it and on
    // other threads under it (the endpoints' standing).
    HttpApiTransport::Clock runClock_;

    // The pipeline, on the worker only.
    DNSServiceRef browse_ = nullptr;
    std::list<std::unique_ptr<Lookup>> lookups_;  // at most kConcurrentLookups
    NameList cachedNames_;                        // answered by the cache: the oldest first
    NameList newNames_;                           // never seen before: the newest first
    NameList namesAgain_;                         // announced again: the oldest first
    NameList retries_;                            // another try: the oldest given up first
    WaitingIndex waitingIndex_;                   // the four lists
    std::size_t turn_ = 0;                        // of the next free lookup (nextTurn)
    bool cachedNewestNext_ = false;               // the cache's names: newest and oldest in turn
    // The names seen, the one seen longest ago first; the index's keys are views of its texts.
    NameList seenOrder_;
    std::unordered_map<std::string_view, NameList::iterator> seen_;
    std::size_t droppedNames_ = 0;  // since the last step's trace line
    ReprobeSchedule reprobeSchedule_{settings_.firstReprobe, settings_.longestReprobe};
    std::list<std::unique_ptr<Lookup>> reprobes_;  // at most kConcurrentReprobes
    // What is kept about each listed name, by name; the follows' operations share one connection.
    std::map<std::string, std::unique_ptr<ListedName>, std::less<>> listed_;
    DNSServiceRef followConnection_ = nullptr;
    // The listed names with something for the step to do (records changed, addresses gone, a
    // lookup due), until it is done; an index of listed_, whose names leave it with them.
    std::set<std::string, std::less<>> attention_;
    // Whether a turn may be taken now (none in the last kAskAgainInterval); notes it if so.
    static bool takeTurn(std::optional<std::chrono::steady_clock::time_point>& last,
                         std::chrono::steady_clock::time_point now);
    TraceRateLimit nameTrace_{kNameTraceLinesPerSecond, "DanteDnssd: ",
                              " lines about single names not traced (more than " +
                                  std::to_string(kNameTraceLinesPerSecond) + " a second)\n"};

    std::atomic<bool> busy_{false};

    // The list and the cache.
    mutable std::mutex mutex_;
    std::vector<DanteDnssdDevice> devices_;
    std::map<std::string, DanteDnssdEndpoint, std::less<>> goodEndpoints_;
    // Where each host's device answered as itself (heardAt).
    EndpointStanding standing_{settings_.standing,
                               std::chrono::milliseconds(settings_.http.failOverMs)};
    // Which addresses are challenged, or not the device's, for each host; told when a verdict
    // comes.
    WhoAnswers whoAnswers_;
    std::condition_variable verdictChanged_;
    // By listed name, the addresses its followed records hold now (a name not followed: none).
    std::map<std::string, std::set<std::string>, std::less<>> followedAddresses_;
    // By host, the endpoints taken from it.
    std::map<std::string, std::vector<TakenEndpoint>, std::less<>> taken_;
    std::vector<std::string> askedAgain_;     // hosts given to askAgain, until the next step
    std::vector<std::string> reprobeWanted_;  // hosts given to reprobeSoon, until the next step
    // Hosts listed unreachable that answered a request, until the next step.
    std::vector<std::string> answered_;
    // Hosts whose request only something else answered (another device, a host that is not its
    // API), until the next step.
    std::vector<std::string> answeredByOthers_;
    // Names whose challenged address left the cache (their host did not answer for it), until the
    // next step: listed unreachable when they answer nowhere now.
    std::vector<std::string> disowned_;
    // By host, how often its device was listed reachable at its endpoints (listedAt): a request
    // that began before a listing says nothing of the device where it is listed now.
    std::map<std::string, std::uint64_t, std::less<>> listings_;
    // How often the host was listed so far (0: never). Needs mutex_.
    std::uint64_t listingLocked(std::string_view host) const;
};
