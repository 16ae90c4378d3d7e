// DanteDnssd: the discovery pipeline (browse, TXT, resolve, addresses, probes, re-probes) on
// the worker.
#include <algorithm>
#include <utility>

#include "comm/httpapi/dante_dnssd_parts.h"
#include "models/catalog.h"
#include "platform/text_encoding.h"

using namespace dante_dnssd;

DanteDnssd::DanteDnssd() : DanteDnssd(Settings{}) {}

DanteDnssd::DanteDnssd(Settings settings) : settings_(std::move(settings)) {
    deviceAdded_.set(settings_.onDeviceAdded);
}

DanteDnssd::~DanteDnssd() {
    exit();
}

void DanteDnssd::setDeviceAddedCallback(std::function<void()> callback) {
    deviceAdded_.set(std::move(callback));
}

// ---- The browse and the step ----------------------------------------------------------------

void DanteDnssd::startBrowse(HttpApiTransport::Clock runClock) {
    if (browse_ != nullptr) return;
    {
        std::lock_guard lock(mutex_);
        runClock_ = std::move(runClock);
    }
    const DNSServiceErrorType error =
        DNSServiceBrowse(&browse_, 0, 0, kHttpServiceType, nullptr, onBrowseReply, this);
    if (error != kDNSServiceErr_NoError) {
        browse_ = nullptr;
        debugPrintf("DanteDnssd: Failed to start browse for %s: %d\n", kHttpServiceType, error);
        return;
    }
    debugPrintf("DanteDnssd: Browsing for %s\n", kHttpServiceType);
}

void DanteDnssd::step() {
    if (browse_ == nullptr && lookups_.empty()) return;
    if (readable(browse_)) DNSServiceProcessResult(browse_);
    const auto now = std::chrono::steady_clock::now();  // of the trace's rate
    const auto running = runNow();                      // of the time-outs
    // Counted on until the trace takes a line again.
    if (droppedNames_ != 0 && nameTrace_.allow(now)) {
        debugPrintf("DanteDnssd: %zu names dropped - more than %zu waiting\n", droppedNames_,
                    kMaxWaitingNames);
        droppedNames_ = 0;
    }
    for (auto it = lookups_.begin(); it != lookups_.end();) {
        Lookup& lookup = **it;
        if (readable(lookup.operation)) DNSServiceProcessResult(lookup.operation);
        if (lookup.operation != nullptr && running >= lookup.deadline) {
            // No answer: the names behind this one must not wait for it. Without anything to
            // go on, the name waits for another try (its answer may have been lost), up to
            // kTriesPerName in all.
            lookup.close();
            lookup.next = lookup.stage == Lookup::Stage::Addresses && !lookup.addresses.empty()
                              ? Lookup::Stage::Probe
                              : Lookup::Stage::Done;
            lookup.unanswered = lookup.next == Lookup::Stage::Done && lookup.tries < kTriesPerName;
            if (nameTrace_.allow(now))
                debugPrintf("DanteDnssd: No answer for '%s' - %s\n",
                            lookup.building.serviceName.c_str(),
                            lookup.unanswered ? "to be tried again" : "giving up");
        }
        pollProbes(lookup);
        if (lookup.operation == nullptr && !lookup.probing) advance(lookup);
        if (!lookup.finished()) {
            ++it;
            continue;
        }
        if (lookup.unanswered) queueRetry(std::move(lookup.building.serviceName), lookup.tries);
        it = lookups_.erase(it);
    }
    // A free lookup goes first to a name whose records the querier's cache holds (answered at
    // once), its newest and its oldest in turn, while those names hold fewer than half the
    // lookups; else in turn to the newest name never seen before, to the name announced again
    // that waited longest, to the name given up longest ago and to the name never seen that
    // waited longest: a device announced once is at most four lookups from its own, and from
    // its next try, however many names are announced again meanwhile or come back new after the
    // querier's cache pushed them out, and a device whose advert the cache holds takes the next
    // lookup that ends among names that wait for the network, wherever it came among names older
    // and newer.
    while (lookups_.size() < kConcurrentLookups) {
        const std::string* const name = nextTurn();
        if (name == nullptr) break;
        const bool fromCache = waitingIndex_.find(*name)->second.list == &cachedNames_;
        auto [taken, tries] = takeWaiting(*name);
        startLookup(std::move(taken), tries + 1, fromCache);
    }
    // The confirmations of devices listed reachable take the free re-probe slots first.
    pollReprobes();
    stepListed();
    startDueReprobes();
    confirmChallenged();
    confirmAskedHosts();
    busy_ = !lookups_.empty() || waitingCount() != 0;
    nameTrace_.tellCountWhenDue(now);
}

void DanteDnssd::startLookup(std::string serviceName, unsigned tries, bool fromCache) {
    // The lookup reads the records as they are now, so the changes its follow reported so far,
    // and a lookup due after a failed request, are served by it.
    if (const auto listed = listed_.find(serviceName); listed != listed_.end()) {
        if (listed->second->follow) listed->second->follow->moved = false;
        listed->second->lookUpAt.reset();
    }
    auto lookup = std::make_unique<Lookup>(*this, std::move(serviceName), tries, fromCache);
    advance(*lookup);
    if (!lookup->finished()) lookups_.push_back(std::move(lookup));
}

void DanteDnssd::advance(Lookup& lookup) {
    const Lookup::Stage stage = lookup.next;
    lookup.next = Lookup::Stage::Done;  // unless an answer moves it on
    DanteDnssdDevice& building = lookup.building;
    switch (stage) {
        case Lookup::Stage::Txt: {
            char fullName[kDNSServiceMaxDomainName] = {};
            if (DNSServiceConstructFullName(fullName, building.serviceName.c_str(),
                                            kHttpServiceType, "local.") != kDNSServiceErr_NoError) {
                if (nameTrace_.allow())
                    debugPrintf("DanteDnssd: Failed to construct fullname for '%s'\n",
                                building.serviceName.c_str());
                return;
            }
            if (nameTrace_.allow())
                debugPrintf("DanteDnssd: Querying TXT record for '%s'\n",
                            building.serviceName.c_str());
            DNSServiceRef ref = nullptr;
            const DNSServiceErrorType error =
                DNSServiceQueryRecord(&ref, 0, 0, fullName, kDNSServiceType_TXT,
                                      kDNSServiceClass_IN, onTxtReply, &lookup);
            lookup.open(stage, error, ref, "query TXT for", building.serviceName);
            return;
        }
        case Lookup::Stage::Resolve: {
            if (nameTrace_.allow())
                debugPrintf("DanteDnssd: Resolving '%s'\n", building.serviceName.c_str());
            DNSServiceRef ref = nullptr;
            const DNSServiceErrorType error =
                DNSServiceResolve(&ref, 0, 0, building.serviceName.c_str(), kHttpServiceType,
                                  "local", onResolveReply, &lookup);
            lookup.open(stage, error, ref, "resolve", building.serviceName);
            return;
        }
        case Lookup::Stage::Addresses: {
            lookup.addresses.clear();
            lookup.addressesOn.clear();
            if (nameTrace_.allow())
                debugPrintf("DanteDnssd: Getting address for '%s'\n", building.hostName.c_str());
            DNSServiceRef ref = nullptr;
            const DNSServiceErrorType error =
                DNSServiceGetAddrInfo(&ref, 0, 0, kDNSServiceProtocol_IPv4,
                                      lookup.lookupHost.c_str(), onAddrInfoReply, &lookup);
            lookup.open(stage, error, ref, "get address for", building.hostName);
            return;
        }
        case Lookup::Stage::Probe:
            if (!lookup.reprobe) preferNewAddresses(lookup);
            lookup.probes = probeOrder(lookup.addresses, building.port);
            lookup.probeIndex = 0;
            lookup.probingManagement = false;
            lookup.probeTransport = std::make_unique<HttpApiTransport>(settings_.http, runClock_);
            lookup.probeDeadline = failOverDeadline(*lookup.probeTransport);
            lookup.probing = true;
            startProbe(lookup);
            return;
        case Lookup::Stage::Done:
            return;
    }
}

void DanteDnssd::exit() {
    lookups_.clear();
    reprobes_.clear();
    reprobeSchedule_.clear();
    attention_.clear();
    listed_.clear();  // the follows' operations before their connection
    if (followConnection_ != nullptr) DNSServiceRefDeallocate(followConnection_);
    followConnection_ = nullptr;
    cachedNames_.clear();
    newNames_.clear();
    namesAgain_.clear();
    retries_.clear();
    waitingIndex_.clear();
    turn_ = 0;
    seen_.clear();
    seenOrder_.clear();
    droppedNames_ = 0;
    if (browse_ != nullptr) DNSServiceRefDeallocate(browse_);
    browse_ = nullptr;
    busy_ = false;
    std::lock_guard lock(mutex_);
    runClock_ = {};
    askedAgain_.clear();
    reprobeWanted_.clear();
    answered_.clear();
    answeredByOthers_.clear();
    disowned_.clear();
    standing_.clear();
    whoAnswers_.clear();
    listings_.clear();
    followedAddresses_.clear();
    taken_.clear();
    if (devices_.empty() && goodEndpoints_.empty()) return;
    devices_.clear();
    goodEndpoints_.clear();
    debugPrintf("DanteDnssd: Exited\n");
}

// ---- The names waiting ----------------------------------------------------------------------

void DanteDnssd::queueName(const char* name) {
    const bool seenBefore = rememberName(name);
    if (underWay(name)) return;
    // A device's advert carries its SRV and TXT records: when the querier's cache holds them,
    // the name's lookup is answered from the cache at once, so it waits apart from the names
    // whose lookups wait for the network (a made-up name comes without them). Only a name not
    // yet looked up: one whose lookup ended is announced again among the others, so names
    // sent again and again with records of their own do not take those turns over.
    const auto cached = [name] {
        return DNSServiceResolveIsCached(0, name, kHttpServiceType, "local") != 0;
    };
    bool answeredAtOnce = false;
    if (const auto waiting = waitingIndex_.find(name); waiting != waitingIndex_.end()) {
        // Announced again while it waits, it keeps its place: a device announces itself more
        // than once, a second or more apart, and moving would either lose it its place among
        // the new names or let a name repeated without end overtake them. Only a name waiting
        // for another try goes among the names announced again: its announcement gives it its
        // turns there, and the names sent again and again must not fill the tries' list. A
        // name whose records the cache holds by now goes among those the cache answers.
        if (waiting->second.list == &cachedNames_) return;
        answeredAtOnce = waiting->second.list != &namesAgain_ && cached();
        if (!answeredAtOnce && waiting->second.list != &retries_) return;
        unqueue(waiting);
    } else {
        answeredAtOnce = !seenBefore && cached();
        if (waitingCount() == kMaxWaitingNames) {
            ++droppedNames_;
            // No name announced again pushes out one never seen before.
            if (seenBefore && !answeredAtOnce) return;
            makeRoom();
        }
    }
    NameList& list = answeredAtOnce ? cachedNames_ : seenBefore ? namesAgain_ : newNames_;
    enqueue(list, &list == &newNames_ ? list.begin() : list.end(), name);
}

void DanteDnssd::queueRetry(std::string name, unsigned tries) {
    if (waitingCount() == kMaxWaitingNames) {
        ++droppedNames_;
        makeRoom();
    }
    enqueue(retries_, retries_.end(), std::move(name), tries);
}

void DanteDnssd::lookUpAgain(const std::string& name) {
    // Records the cache does not hold wait for the network as any name announced again does.
    if (DNSServiceResolveIsCached(0, name.c_str(), kHttpServiceType, "local") == 0) {
        queueName(name.c_str());
        return;
    }
    rememberName(name);
    if (underWay(name)) return;
    if (const auto waiting = waitingIndex_.find(name); waiting != waitingIndex_.end()) {
        if (waiting->second.list == &cachedNames_) return;
        unqueue(waiting);
    } else if (waitingCount() == kMaxWaitingNames) {
        ++droppedNames_;
        makeRoom();
    }
    enqueue(cachedNames_, cachedNames_.end(), name);
}

void DanteDnssd::enqueue(NameList& list, NameList::iterator before, std::string name,
                         unsigned tries) {
    const auto at = list.insert(before, std::move(name));
    waitingIndex_.emplace(*at, WaitingPlace{&list, at, tries});
}

bool DanteDnssd::underWay(std::string_view name) const {
    return std::any_of(lookups_.begin(), lookups_.end(),
                       [&](const auto& lookup) { return lookup->building.serviceName == name; });
}

void DanteDnssd::makeRoom() {
    const std::string& dropped = !namesAgain_.empty() ? namesAgain_.back()
                                 : !newNames_.empty() ? newNames_.back()
                                 : !retries_.empty()  ? retries_.back()
                                                      : cachedNames_.back();
    unqueue(waitingIndex_.find(dropped));
}

void DanteDnssd::unqueue(WaitingIndex::iterator waiting) {
    // The index's key is a view of the listed text: it goes first.
    const WaitingPlace place = waiting->second;
    waitingIndex_.erase(waiting);
    place.list->erase(place.at);
}

const std::string* DanteDnssd::nextTurn() {
    const auto first = [](const NameList& list) { return list.empty() ? nullptr : &list.front(); };
    const auto last = [](const NameList& list) { return list.empty() ? nullptr : &list.back(); };
    // The names the cache answers go first, its newest and its oldest in turn, in half the
    // lookups (all when no other name waits): made-up adverts that carry records of their own
    // still hold their lookups for a probe of a host that may never answer, and must neither
    // keep a device's advert waiting behind them all nor the names that wait for the network
    // from every lookup.
    const auto cacheTurn = [&]() -> const std::string* {
        if (cachedNames_.empty()) return nullptr;
        cachedNewestNext_ = !cachedNewestNext_;
        return cachedNewestNext_ ? last(cachedNames_) : first(cachedNames_);
    };
    const auto fromCache = std::count_if(lookups_.begin(), lookups_.end(),
                                         [](const auto& lookup) { return lookup->fromCache; });
    if (static_cast<std::size_t>(fromCache) < kConcurrentLookups / 2) {
        if (const std::string* const name = cacheTurn()) return name;
    }
    const std::string* const turns[] = {first(newNames_), first(namesAgain_), first(retries_),
                                        last(newNames_)};
    for (std::size_t looked = 0; looked < std::size(turns); ++looked) {
        const std::string* const name = turns[turn_];
        turn_ = (turn_ + 1) % std::size(turns);
        if (name != nullptr) return name;
    }
    return cacheTurn();
}

std::pair<std::string, unsigned> DanteDnssd::takeWaiting(const std::string& name) {
    const auto waiting = waitingIndex_.find(name);
    const WaitingPlace place = waiting->second;
    waitingIndex_.erase(waiting);
    std::pair<std::string, unsigned> taken{std::move(*place.at), place.tries};
    place.list->erase(place.at);
    return taken;
}

bool DanteDnssd::rememberName(std::string_view name) {
    if (const auto found = seen_.find(name); found != seen_.end()) {
        seenOrder_.splice(seenOrder_.end(), seenOrder_, found->second);
        return true;
    }
    if (seen_.size() == kRememberedNames) {
        seen_.erase(seenOrder_.front());
        seenOrder_.pop_front();
    }
    seenOrder_.emplace_back(name);
    seen_.emplace(seenOrder_.back(), std::prev(seenOrder_.end()));
    return false;
}

void DanteDnssd::dropName(const char* name) {
    if (const auto found = waitingIndex_.find(name); found != waitingIndex_.end()) unqueue(found);
    // Forgotten as seen: a device that announces itself after its advert was withdrawn (a
    // restart, a cable put back) is new again.
    if (const auto found = seen_.find(name); found != seen_.end()) {
        const NameList::iterator text = found->second;
        seen_.erase(found);
        seenOrder_.erase(text);
    }
    // Its lookup ends, probes included: a device no longer advertised is not added.
    std::erase_if(lookups_,
                  [&](const auto& lookup) { return lookup->building.serviceName == name; });
    forgetListed(name);
}

// ---- DNS-SD callbacks -----------------------------------------------------------------------

void DanteDnssd::onBrowseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t,
                               DNSServiceErrorType error, const char* name, const char* type,
                               const char* domain, void* context) {
    auto* self = static_cast<DanteDnssd*>(context);
    if (error != kDNSServiceErr_NoError) {
        debugPrintf("DanteDnssd: Browse error: %d\n", error);
        return;
    }
    if ((flags & kDNSServiceFlagsAdd) != 0) {
        if (self->nameTrace_.allow())
            debugPrintf("DanteDnssd: Discovered '%s' in %s%s\n", name, type, domain);
        self->queueName(name);
        return;
    }
    // Withdrawn or expired.
    self->dropName(name);
    self->forgetReprobes(name);
    {
        std::lock_guard lock(self->mutex_);
        const auto found = self->findRecordLocked(name);
        if (found == self->devices_.end()) {
            if (self->nameTrace_.allow())
                debugPrintf("DanteDnssd: Removed '%s' in %s%s\n", name, type, domain);
            return;
        }
        found->online = false;
        // Another record of the host that is still advertised stands in for this one; with none
        // left, where its API answered is forgotten with it.
        self->markActiveLocked(found->hostName);
        if (std::none_of(self->devices_.begin(), self->devices_.end(), [&](const auto& d) {
                return d.online && d.hostName == found->hostName;
            })) {
            self->standing_.forget(found->hostName);
            self->whoAnswers_.forget(found->hostName);
            self->listings_.erase(found->hostName);
            self->taken_.erase(found->hostName);
        }
        // Not limited: a device of the list went offline.
        debugPrintf("DanteDnssd: Device offline - '%s'\n", name);
    }
    // The list shows only advertised devices: it changed.
    if (const auto callback = self->deviceAdded_.get()) callback();
}

void DanteDnssd::onTxtReply(DNSServiceRef, DNSServiceFlags flags, uint32_t,
                            DNSServiceErrorType error, const char*, uint16_t, uint16_t,
                            uint16_t length, const void* data, uint32_t, void* context) {
    auto& lookup = *static_cast<Lookup*>(context);
    const char* name = lookup.building.serviceName.c_str();
    const bool traced = lookup.owner.nameTrace_.allow();
    if (error != kDNSServiceErr_NoError) {
        if (traced) debugPrintf("DanteDnssd: TXT query error for '%s': %d\n", name, error);
    } else if ((flags & kDNSServiceFlagsAdd) != 0) {
        if (traced) debugPrintf("DanteDnssd: TXT record for '%s':\n", name);
        if (parseTxtRecord(static_cast<const std::uint8_t*>(data), length, lookup.building,
                           traced)) {
            lookup.next = Lookup::Stage::Resolve;
        } else if (traced) {
            debugPrintf("DanteDnssd: '%s' did not match vendor/product filter - skipping\n", name);
        }
    }
    lookup.close();  // one answer is enough
}

void DanteDnssd::onResolveReply(DNSServiceRef, DNSServiceFlags, uint32_t interfaceIndex,
                                DNSServiceErrorType error, const char*, const char* host,
                                uint16_t port, uint16_t txtLength, const unsigned char* txt,
                                void* context) {
    auto& lookup = *static_cast<Lookup*>(context);
    const bool traced = lookup.owner.nameTrace_.allow();
    if (error != kDNSServiceErr_NoError) {
        if (traced)
            debugPrintf("DanteDnssd: Resolve error for '%s': %d\n",
                        lookup.building.serviceName.c_str(), error);
    } else if (!parseTxtRecord(txt, txtLength, lookup.building, false)) {
        // The resolve gives the latest TXT record the cache holds, where the TXT query gave the
        // first: a device's new announcement (a firmware update) may have changed it since.
        if (traced)
            debugPrintf("DanteDnssd: '%s' did not match vendor/product filter - skipping\n",
                        lookup.building.serviceName.c_str());
    } else {
        const std::uint16_t hostPort = ntohs(port);
        if (traced)
            debugPrintf("DanteDnssd: Resolved '%s' -> hostname '%s', port %u\n",
                        lookup.building.serviceName.c_str(), host, static_cast<unsigned>(hostPort));
        lookup.lookupHost = host;
        lookup.resolved = resolvedRecords(host, port, txt, txtLength);
        lookup.resolvedOn = interfaceIndex;
        lookup.building.hostName = withoutLocalSuffix(host);
        lookup.building.port = hostPort;
        lookup.next = Lookup::Stage::Addresses;
    }
    lookup.close();
}

void DanteDnssd::onAddrInfoReply(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                 DNSServiceErrorType error, const char*,
                                 const struct sockaddr* address, uint32_t, void* context) {
    auto& lookup = *static_cast<Lookup*>(context);
    if (error != kDNSServiceErr_NoError) {
        if (lookup.owner.nameTrace_.allow())
            debugPrintf("DanteDnssd: Address info error for '%s': %d\n",
                        lookup.building.hostName.c_str(), error);
        lookup.close();
        return;
    }
    if ((flags & kDNSServiceFlagsAdd) != 0 && address != nullptr && address->sa_family == AF_INET) {
        std::string text = ipv4Text(address);
        lookup.owner.namedBy(lookup.building.hostName, lookup.building.serial, text);
        auto& interfaces = lookup.addressesOn[text];
        if (interfaces.empty()) lookup.addresses.push_back(std::move(text));
        interfaces.insert(interfaceIndex);
    }
    if ((flags & kDNSServiceFlagsMoreComing) == 0) {
        if (!lookup.addresses.empty()) lookup.next = Lookup::Stage::Probe;
        lookup.close();
    }
}

// ---- TXT and probes -------------------------------------------------------------------------

bool DanteDnssd::parseTxtRecord(const std::uint8_t* txt, std::size_t length,
                                DanteDnssdDevice& record, bool traceEntries) {
    std::size_t offset = 0;
    while (offset < length) {
        const std::size_t size = txt[offset];
        if (offset + 1 + size > length) break;  // runs past the end
        const std::string entry(reinterpret_cast<const char*>(txt + offset + 1), size);
        offset += 1 + size;
        const std::size_t colon = entry.find(':');
        if (colon == std::string::npos) {
            if (traceEntries)
                debugPrintf("  TXT '%s': %s\n", record.serviceName.c_str(), entry.c_str());
            continue;
        }
        const std::string key = entry.substr(0, colon);
        std::string value = entry.substr(colon + 1);
        if (traceEntries)
            debugPrintf("  TXT '%s': %s = %s\n", record.serviceName.c_str(), key.c_str(),
                        value.c_str());
        if (key == "vendor") {
            record.vendor = std::move(value);
        } else if (key == "product") {
            const std::size_t digit = value.find_first_of("0123456789");
            record.model = digit == std::string::npos ? std::string() : value.substr(digit);
            record.product = std::move(value);
        } else if (key == "serial") {
            record.serial = std::move(value);
        } else if (key == "version") {
            record.version = std::move(value);
        } else if (key == "firmware_generation") {
            record.firmwareGeneration = std::move(value);
        }
    }
    return record.vendor.starts_with(kHarbrookMakerName) && !record.model.empty() &&
           isHttpApiModel(fromUtf8(record.model));
}

std::vector<DanteDnssdEndpoint> DanteDnssd::probeOrder(const std::vector<std::string>& addresses,
                                                       std::uint16_t port) {
    std::vector<DanteDnssdEndpoint> probes;
    auto add = [&probes](const std::string& ip, std::uint16_t probePort) {
        const DanteDnssdEndpoint probe{ip, probePort, DanteDnssdEndpoint::FoundAt, true};
        if (std::find(probes.begin(), probes.end(), probe) == probes.end()) probes.push_back(probe);
    };
    if (addresses.empty()) return probes;
    add(addresses.front(), port);
    for (const std::string& address : addresses) {
        add(address, 80);
        if (port != 80) add(address, port);
    }
    return probes;
}

void DanteDnssd::startProbe(Lookup& lookup) {
    if (lookup.probeIndex >= lookup.probes.size()) {
        finishProbes(lookup);
        return;
    }
    // The probes of a name are bounded together as a read over a host's endpoints is: hosts
    // whose every address takes a connection and never replies hold a lookup no longer than
    // that, whatever number of addresses they have.
    if (lookup.probeTransport->now() >= lookup.probeDeadline) {
        if (!lookup.probingManagement && nameTrace_.allow())
            debugPrintf("DanteDnssd: No answer from '%s' within %ld ms - %zu probes not made\n",
                        lookup.building.serviceName.c_str(), settings_.http.failOverMs,
                        lookup.probes.size() - lookup.probeIndex);
        finishProbes(lookup);
        return;
    }
    const DanteDnssdEndpoint& probe = lookup.probes[lookup.probeIndex];
    const char* key = lookup.probingManagement ? kManagementAddressKey : kInterfacesKey;
    if (!lookup.probingManagement) {
        lookup.asked.push_back(probe);
        lookup.seen = {};
        {
            std::lock_guard lock(mutex_);
            lookup.era = whoAnswers_.era(lookup.building.hostName, probe.ip);
        }
        if (nameTrace_.allow())
            debugPrintf("DanteDnssd: Fetching interfaces from %s:%u\n", probe.ip.c_str(),
                        static_cast<unsigned>(probe.port));
    }
    // A connection request or its answer lost on the way (a lossy link) is no verdict: the
    // transport makes the connection again while the probe's share of the bound leaves time (the
    // management read, the last of the name's, has what is left).
    const std::size_t left =
        lookup.probingManagement ? 1 : lookup.probes.size() - lookup.probeIndex;
    if (!lookup.probeTransport->startRead(
            probe.ip, probe.port, key,
            [this, &lookup](const HttpApiTransport::Reply& reply) { onProbeReply(lookup, reply); },
            lookup.probeDeadline,
            lookup.probeTransport->connectionShare(lookup.probeDeadline, left),
            connectionCheck(lookup.building.hostName, probe, lookup.seen, true))) {
        onProbeReply(lookup, {});
    }
}

void DanteDnssd::onProbeReply(Lookup& lookup, const HttpApiTransport::Reply& reply) {
    const DanteDnssdEndpoint probe = lookup.probes[lookup.probeIndex];
    DanteDnssdDevice& building = lookup.building;
    if (lookup.probingManagement) {
        lookup.probingManagement = false;
        lookup.managementReply = reply;
        onProbed(lookup);
        return;
    }
    lookup.interfacesReply = reply;
    if (!reply.answered()) {
        // A silence there, noted as one.
        heardAt(building.hostName, probe, reply, lookup.era, !lookup.reprobe.has_value());
        if (nameTrace_.allow())
            debugPrintf("DanteDnssd: No interfaces response from %s (unreachable)\n",
                        probe.ip.c_str());
        ++lookup.probeIndex;
        startProbe(lookup);
        return;
    }
    // Whatever answered, its interface list or an error status (a firmware without that key),
    // is judged with the management read that follows (onProbed).
    building.endpoints = httpApiInterfaces(reply.body);
    if (building.endpoints.empty()) building.endpoints = {probe};
    building.ip = probe.ip;
    building.port = probe.port;
    building.reachable = false;
    lookup.probingManagement = true;
    startProbe(lookup);
}

void DanteDnssd::pollProbes(Lookup& lookup) {
    if (lookup.probing) lookup.probeTransport->poll(0);
}

void DanteDnssd::onProbed(Lookup& lookup) {
    const DanteDnssdEndpoint probe = lookup.probes[lookup.probeIndex];
    DanteDnssdDevice& building = lookup.building;
    const std::string& host = building.hostName;
    // A lookup probes the addresses the name's records hold now, which are another device's only
    // where one was taken from it; a re-probe or a confirmation those it was listed with, which
    // may be another device's by now.
    const bool recordsNow = !lookup.reprobe.has_value();
    const std::optional<std::string> value =
        lookup.managementReply.answer == HttpApiTransport::Answer::Api
            ? httpApiReplyValue(lookup.managementReply.body)
            : std::nullopt;
    bool mayBeDevice = false;
    bool inQuestion = false;
    {
        // Who answered is judged before anything of the answer is noted: what another unit says
        // renews nothing of the device's. An answer of the API whose address came in question
        // while the probe was under way is neither: its host's answer will tell.
        std::lock_guard lock(mutex_);
        inQuestion = whoAnswers_.era(host, probe.ip) != lookup.era &&
                     lookup.interfacesReply.answer == HttpApiTransport::Answer::Api;
        mayBeDevice = !inQuestion && judgeManagementLocked(host, probe, value, lookup.era);
    }
    Unit unit = Unit::Unknown;
    if (mayBeDevice) {
        // Vouched for by its own management address: judged in the era that began there.
        const std::uint64_t era = eraOf(host, probe.ip);
        unit = heardAt(host, probe, lookup.interfacesReply, era, recordsNow);
        if (unit != Unit::Device) {
            const Unit management = heardAt(host, probe, lookup.managementReply, era, recordsNow);
            if (unit == Unit::Unknown || management == Unit::Device) unit = management;
        }
        // Nobody waits on the worker for the host's answer: the probe counts as unanswered.
        if (unit == Unit::InQuestion) {
            inQuestion = true;
            unit = Unit::Unknown;
        }
    } else if (!inQuestion && lookup.interfacesReply.answered()) {
        unit = Unit::Another;
    }
    lookup.answeredInQuestion = lookup.answeredInQuestion || inQuestion;
    if (unit == Unit::Device && value && !tellsNoUnitApart(*value, probe.ip)) {
        std::lock_guard lock(mutex_);
        const std::string known = identityLocked(host);
        if (*value != known) {
            // Its host answered for the address since the last change (judgeManagementLocked let
            // nothing else through): what the device says of itself now tells its unit from now
            // on (a new lease of its management port).
            for (DanteDnssdDevice& device : devices_) {
                if (device.hostName == host) device.identity = *value;
            }
            if (!known.empty())
                debugPrintf(
                    "DanteDnssd: '%s' answers at %s:%u, its host answering for that address, "
                    "with the management address '%s' now (was '%s')\n",
                    host.c_str(), probe.ip.c_str(), static_cast<unsigned>(probe.port),
                    value->c_str(), known.c_str());
        }
    }
    if (unit != Unit::Device) {
        lookup.answeredByAnother = lookup.answeredByAnother || unit == Unit::Another;
        building.reachable = false;
        if (nameTrace_.allow())
            debugPrintf("DanteDnssd: No answer of the API from %s:%u (unreachable)\n",
                        probe.ip.c_str(), static_cast<unsigned>(probe.port));
        ++lookup.probeIndex;
        startProbe(lookup);
        return;
    }
    noteHardwareSeen(host, probe, lookup.seen, eraOf(host, probe.ip));
    building.reachable = true;
    building.managementIp = value.value_or(std::string());
    finishProbes(lookup);
}

bool DanteDnssd::judgeManagementLocked(const std::string& host, const DanteDnssdEndpoint& probe,
                                       const std::optional<std::string>& value, std::uint64_t era) {
    // The address's verdict changed while the probe was under way: what answered it may have
    // been another unit.
    if (whoAnswers_.era(host, probe.ip) != era) return false;
    if (!value || tellsNoUnitApart(*value, probe.ip)) return true;
    const std::string known = identityLocked(host);
    if (known.empty() || whoAnswers_.vouched(host, probe.ip, era)) return true;
    if (*value == known) {
        // The device's own management address, read there: it answers at that address, whatever
        // was in question there.
        if (whoAnswers_.vouch(host, probe.ip)) {
            verdictChanged_.notify_all();
            debugPrintf("DanteDnssd: '%s' answers at %s:%u with its own management address\n",
                        host.c_str(), probe.ip.c_str(), static_cast<unsigned>(probe.port));
        }
        return true;
    }
    // It names another unit than the one known: not the device there from now on, until its host
    // answers for the address.
    anotherUnitAtLocked(host, probe);
    return false;
}

bool DanteDnssd::heldByStanding(const Lookup& lookup) {
    if (lookup.answeredByAnother) return false;
    const DanteDnssdDevice& building = lookup.building;
    if (!listed_.contains(building.serviceName)) return false;  // withdrawn meanwhile
    const auto now = runNow();
    std::optional<DanteDnssdEndpoint> standing;
    {
        std::lock_guard lock(mutex_);
        const auto record = findRecordLocked(building.serviceName);
        if (record == devices_.end() || !record->online || !record->reachable ||
            record->hostName != building.hostName)
            return false;
        // Held a standing's time from the device's last success at most, whatever failed since.
        const auto answered = standing_.lastSuccess(building.hostName);
        if (!lookup.answeredInQuestion && (!answered || now - *answered >= settings_.standing))
            return false;
        const std::vector<DanteDnssdEndpoint> stands = standing_.endpoints(building.hostName);
        for (const DanteDnssdEndpoint& asked : lookup.asked) {
            if (std::any_of(stands.begin(), stands.end(),
                            [&](const auto& e) { return sameEndpoint(e, asked); }))
                standing = asked;
        }
    }
    if (lookup.answeredInQuestion) {
        // Its API answered while its host is asked whether the address is still its own: that
        // answer, not this probe, decides.
        if (nameTrace_.allow())
            debugPrintf(
                "DanteDnssd: '%s' answered its probe while its address is in question - "
                "probed again\n",
                building.serviceName.c_str());
        return true;
    }
    if (!standing) return false;
    if (nameTrace_.allow())
        debugPrintf(
            "DanteDnssd: No probe of '%s' answered, and it still stands at %s:%u - probed again\n",
            building.serviceName.c_str(), standing->ip.c_str(),
            static_cast<unsigned>(standing->port));
    return true;
}

void DanteDnssd::traceAdded(const DanteDnssdDevice& record,
                            const std::vector<std::string>& addresses) {
    debugPrintf(
        "DanteDnssd: Device added - hostname: '%s', IP: %s:%u, reachable: %d, endpoints: "
        "%d, mgmt: %s, product: %s\n",
        record.hostName.c_str(), record.ip.c_str(), static_cast<unsigned>(record.port),
        static_cast<int>(record.reachable), static_cast<int>(record.endpoints.size()),
        record.managementIp.c_str(), record.product.c_str());
    for (std::size_t i = 0; i < addresses.size(); ++i)
        debugPrintf("  resolved addr[%d]: %s\n", static_cast<int>(i), addresses[i].c_str());
    for (std::size_t i = 0; i < record.endpoints.size(); ++i) {
        const DanteDnssdEndpoint& endpoint = record.endpoints[i];
        debugPrintf("  endpoint[%d]: %s:%u role=%d link=%d\n", static_cast<int>(i),
                    endpoint.ip.c_str(), static_cast<unsigned>(endpoint.port), endpoint.role,
                    static_cast<int>(endpoint.link));
    }
}

void DanteDnssd::finishProbes(Lookup& lookup) {
    // The transport goes with the lookup, after the step: this runs inside its poll.
    lookup.probing = false;
    if (lookup.confirming) {
        finishConfirmation(lookup);
        return;
    }
    if (lookup.reprobe) {
        finishReprobe(lookup);
        return;
    }
    DanteDnssdDevice& building = lookup.building;
    const std::vector<std::string>& addresses = lookup.addresses;
    if (!building.reachable && heldByStanding(lookup)) {
        // Its records are read again: a device that moved is probed at its new address first.
        listedName(building.serviceName).lookUpAt = runNow() + kConfirmAnswerWait;
        attention_.insert(building.serviceName);
        return;
    }
    if (!building.reachable) {
        building.ip = addresses.empty() ? std::string() : addresses.front();
        building.endpoints.clear();
        forgetStanding(building.hostName);
    }
    building.online = true;
    building.active = true;
    const DanteDnssdDevice record = building;
    const auto listedNow = [&]() -> std::optional<DanteDnssdDevice> {
        std::lock_guard lock(mutex_);
        const auto listed = findRecordLocked(record.serviceName);
        if (listed == devices_.end()) return std::nullopt;
        return *listed;
    };
    const std::optional<DanteDnssdDevice> before = listedNow();
    // Its records followed before it is listed: a failure right after the listing can then be
    // asked about (WhoAnswers), as any later one.
    follow(lookup);
    addRecord(record);
    // Not limited: the limit is for the chatter about names, not for the devices listed.
    traceAdded(record, addresses);
    if (record.reachable) {
        reprobeSchedule_.forget(record.serviceName);
        listedAt(record);
    } else {
        reprobeSchedule_.listedUnreachable(record.serviceName, addresses, record.port, runNow(),
                                           lookup.answeredByAnother);
    }
    // Looked up again and found as listed (a lapse's or a failed request's lookup it answered):
    // the list has nothing new, and its refresh would only pause the worker.
    if (before == listedNow()) return;
    if (const auto callback = deviceAdded_.get()) callback();
}

// ---- Re-probes of the devices listed unreachable ---------------------------------------------

void DanteDnssd::pollReprobes() {
    for (auto it = reprobes_.begin(); it != reprobes_.end();) {
        Lookup& reprobe = **it;
        pollProbes(reprobe);
        it = reprobe.finished() ? reprobes_.erase(it) : std::next(it);
    }
}

void DanteDnssd::startDueReprobes() {
    while (reprobes_.size() < kConcurrentReprobes) {
        std::optional<ReprobeSchedule::Target> due = reprobeSchedule_.takeDue(runNow());
        if (!due) break;
        startReprobe(std::move(*due));
    }
}

void DanteDnssd::startReprobe(ReprobeSchedule::Target target) {
    std::optional<DanteDnssdDevice> record;
    {
        std::lock_guard lock(mutex_);
        const auto found = findRecordLocked(target.name);
        // Withdrawn or found reachable meanwhile: nothing to probe.
        if (found == devices_.end() || !found->online || found->reachable) return;
        record = *found;
    }
    if (nameTrace_.allow())
        debugPrintf("DanteDnssd: Probing '%s' again - listed unreachable\n", target.name.c_str());
    startProbesOf(std::move(*record), std::move(target), false);
}

void DanteDnssd::startProbesOf(DanteDnssdDevice record, ReprobeSchedule::Target target,
                               bool confirming) {
    auto probes = std::make_unique<Lookup>(*this, target.name, 0, false);
    probes->building = std::move(record);
    probes->building.reachable = false;  // until a probe is answered
    probes->building.port = target.port;
    probes->addresses = target.addresses;
    probes->reprobe = std::move(target);
    probes->confirming = confirming;
    probes->next = Lookup::Stage::Probe;
    advance(*probes);
    if (!probes->finished()) reprobes_.push_back(std::move(probes));
}

void DanteDnssd::finishReprobe(Lookup& lookup) {
    const DanteDnssdDevice& found = lookup.building;
    std::optional<DanteDnssdDevice> changed;
    {
        std::lock_guard lock(mutex_);
        const auto record = findRecordLocked(found.serviceName);
        // Withdrawn or found reachable by a lookup meanwhile: the re-probe says nothing new.
        if (record == devices_.end() || !record->online || record->reachable) return;
        if (found.reachable) {
            record->ip = found.ip;
            record->port = found.port;
            record->endpoints = found.endpoints;
            record->managementIp = found.managementIp;
            record->reachable = true;
            learnIdentityLocked(*record);
            markActiveLocked(record->hostName);
            changed = *record;
        }
    }
    if (!changed) {
        lookup.reprobe->answeredByAnother = lookup.answeredByAnother;
        reprobeSchedule_.stillUnreachable(std::move(*lookup.reprobe), runNow());
        return;
    }
    listedAt(*changed);
    // The device's reachability changed: told as its addition was.
    traceAdded(*changed, lookup.addresses);
    if (const auto callback = deviceAdded_.get()) callback();
}

void DanteDnssd::forgetReprobes(std::string_view name) {
    reprobeSchedule_.forget(name);
    std::erase_if(reprobes_,
                  [&](const auto& reprobe) { return reprobe->building.serviceName == name; });
}

void DanteDnssd::preferNewAddresses(Lookup& lookup) const {
    std::vector<std::string> former;
    {
        std::lock_guard lock(mutex_);
        for (const DanteDnssdDevice& device : devices_) {
            if (device.serviceName != lookup.building.serviceName) continue;
            former.push_back(device.ip);
            for (const DanteDnssdEndpoint& endpoint : device.endpoints)
                former.push_back(endpoint.ip);
        }
    }
    if (former.empty()) return;
    std::stable_partition(
        lookup.addresses.begin(), lookup.addresses.end(), [&](const auto& address) {
            return std::find(former.begin(), former.end(), address) == former.end();
        });
}
