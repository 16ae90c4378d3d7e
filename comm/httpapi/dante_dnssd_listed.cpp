// DanteDnssd: what it keeps of each listed name beside the list, on the worker: the follow of
// its records, and the requests its reachability calls for.
#include <algorithm>

#include "comm/httpapi/dante_dnssd_parts.h"

using namespace dante_dnssd;

namespace {

// Where a listed device answered: its listed address first, then its endpoints' addresses.
std::vector<std::string> answeredAddresses(const DanteDnssdDevice& record) {
    std::vector<std::string> addresses{record.ip};
    for (const DanteDnssdEndpoint& endpoint : record.endpoints) {
        if (std::find(addresses.begin(), addresses.end(), endpoint.ip) == addresses.end())
            addresses.push_back(endpoint.ip);
    }
    return addresses;
}

}  // namespace

// ---- A listed name's own record -------------------------------------------------------------

DanteDnssd::ListedName& DanteDnssd::listedName(const std::string& name) {
    auto [at, made] = listed_.try_emplace(name);
    if (made) at->second = std::make_unique<ListedName>();
    return *at->second;
}

void DanteDnssd::forgetListed(std::string_view name) {
    if (const auto waiting = attention_.find(name); waiting != attention_.end())
        attention_.erase(waiting);
    if (const auto found = listed_.find(name); found != listed_.end()) listed_.erase(found);
    std::lock_guard lock(mutex_);
    if (const auto found = followedAddresses_.find(name); found != followedAddresses_.end())
        followedAddresses_.erase(found);
}

void DanteDnssd::noteFollowedAddresses(const Follow& followed) {
    std::set<std::string> held;
    for (const auto& [address, interfaces] : followed.addresses)
        held.insert(address);
    std::lock_guard lock(mutex_);
    followedAddresses_.insert_or_assign(*followed.name, std::move(held));
}

// ---- The records of the listed devices, followed ---------------------------------------------

void DanteDnssd::follow(const Lookup& lookup) {
    const std::string& name = lookup.building.serviceName;
    ListedName& listed = listedName(name);
    if (lookup.lookupHost.empty()) return;
    if (listed.follow) {
        // What its records said stays as they reported it; only another host is followed anew.
        if (listed.follow->host == lookup.lookupHost) return;
        // Renamed: what its former host's records asked for (the probes where it answered once
        // that host's addresses left the cache, the re-probes of that host) says nothing of it
        // now: that host's addresses are not the device's any more, and those probes would list
        // it unreachable wherever it is listed now.
        forgetReprobes(name);
        listed.confirmWanted = false;
        listed.confirmAt.reset();
        listed.confirmPause = std::chrono::milliseconds(0);
        listed.follow.reset();
    }
    if (followConnection_ == nullptr &&
        DNSServiceCreateConnection(&followConnection_) != kDNSServiceErr_NoError) {
        followConnection_ = nullptr;
        return;
    }
    listed.follow = std::make_unique<Follow>(*this, lookup);
    Follow& followed = *listed.follow;
    followed.name = &listed_.find(name)->first;
    noteFollowedAddresses(followed);
    // Each reports what the cache holds at once, then every change the network announces.
    followed.resolve = followConnection_;
    if (DNSServiceResolve(&followed.resolve, kDNSServiceFlagsShareConnection, 0, name.c_str(),
                          kHttpServiceType, "local", onFollowedResolve,
                          &followed) != kDNSServiceErr_NoError)
        followed.resolve = nullptr;
    followed.addressQuery = followConnection_;
    if (DNSServiceGetAddrInfo(&followed.addressQuery, kDNSServiceFlagsShareConnection, 0,
                              kDNSServiceProtocol_IPv4, followed.host.c_str(), onFollowedAddress,
                              &followed) != kDNSServiceErr_NoError)
        followed.addressQuery = nullptr;
}

void DanteDnssd::stepListed() {
    // One descriptor for all the follows: their callbacks note the names whose records changed.
    if (readable(followConnection_)) DNSServiceProcessResult(followConnection_);
    const auto now = runNow();
    for (auto it = attention_.begin(); it != attention_.end();) {
        const auto found = listed_.find(*it);
        if (found == listed_.end()) {
            it = attention_.erase(it);
            continue;
        }
        const std::string& name = found->first;
        ListedName& listed = *found->second;
        Follow* const followed = listed.follow.get();
        bool pending = false;
        if (followed != nullptr && followed->addressless) {
            // Records leave the cache for reasons of the network's (an expiry, a flush after a
            // reconfirmation whose answers were lost): whether the device is gone, only the
            // device can say.
            followed->addressless = false;
            listed.confirmWanted = true;
        }
        if (listed.confirmWanted) {
            listed.confirmWanted =
                (listed.confirmAt && now < *listed.confirmAt) || !startConfirmation(name);
            pending = listed.confirmWanted;
        }
        if (followed != nullptr && followed->renewed) {
            // Found where another device was listed since: looked up there at once (a lookup
            // under way may have probed before, so the next one does).
            if (underWay(name)) {
                pending = true;
            } else {
                followed->renewed = false;
                if (nameTrace_.allow()) {
                    debugPrintf("DanteDnssd: '%s' answered for its address - looking it up again\n",
                                name.c_str());
                }
                lookUpAgain(name);
            }
        }
        if (followed != nullptr && followed->moved) {
            // A lookup under way read the records before they changed: the next one reads them.
            if (underWay(name) || !takeTurn(listed.lookedUpAgainAt, now)) {
                pending = true;
            } else {
                if (nameTrace_.allow()) {
                    debugPrintf("DanteDnssd: '%s' has new records - looking it up again\n",
                                name.c_str());
                }
                lookUpAgain(name);
            }
        }
        if (listed.lookUpAt) {
            if (now < *listed.lookUpAt) {
                pending = true;
            } else {
                listed.lookUpAt.reset();
                lookUpAgain(name);
            }
        }
        it = pending ? std::next(it) : attention_.erase(it);
    }
}

void DanteDnssd::onFollowedResolve(DNSServiceRef, DNSServiceFlags, uint32_t interfaceIndex,
                                   DNSServiceErrorType error, const char*, const char* host,
                                   uint16_t port, uint16_t txtLength, const unsigned char* txt,
                                   void* context) {
    auto& followed = *static_cast<Follow*>(context);
    if (error != kDNSServiceErr_NoError || host == nullptr) return;
    const ResolvedRecords now = resolvedRecords(host, port, txt, txtLength);
    const auto [said, first] = followed.resolved.try_emplace(interfaceIndex, now);
    if (first) {
        // An interface heard from the first time: news only when no interface said it before.
        const bool known =
            std::any_of(followed.resolved.begin(), followed.resolved.end(), [&](const auto& other) {
                return other.first != interfaceIndex && other.second == now;
            });
        if (known) return;
    } else {
        if (said->second == now) return;
        said->second = now;
    }
    followed.moved = true;
    followed.changed();
}

void DanteDnssd::onFollowedAddress(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                   DNSServiceErrorType error, const char*,
                                   const struct sockaddr* address, uint32_t, void* context) {
    auto& followed = *static_cast<Follow*>(context);
    if (error != kDNSServiceErr_NoError || address == nullptr || address->sa_family != AF_INET)
        return;
    const std::string text = ipv4Text(address);
    if ((flags & kDNSServiceFlagsAdd) == 0) {
        // Gone from the cache on one interface (expired, flushed, unconfirmed): the address is
        // gone once no interface holds it, and its return is news again.
        const auto known = followed.addresses.find(text);
        if (known == followed.addresses.end()) return;
        known->second.erase(interfaceIndex);
        if (!known->second.empty()) return;
        followed.addresses.erase(known);
        followed.owner.noteFollowedAddresses(followed);
        followed.owner.leftAt(*followed.name, text);
        if (!followed.addresses.empty()) return;
        followed.addressless = true;
        followed.changed();
        return;
    }
    // Added again or anew: the host answers for the address (a record asked for again is reported
    // again once it is answered for), unless this is the querier's first report of what its cache
    // held.
    const auto cached = followed.cacheToReport.find(text);
    if (cached == followed.cacheToReport.end() || cached->second.erase(interfaceIndex) == 0)
        followed.owner.heldAgainAt(*followed.name, text);
    if (followed.owner.renewedAt(*followed.name, text)) {
        followed.renewed = true;
        followed.changed();
    }
    auto& interfaces = followed.addresses[text];
    const bool news = interfaces.empty();
    interfaces.insert(interfaceIndex);
    if (!news) return;
    followed.owner.noteFollowedAddresses(followed);
    followed.owner.namedByFollowed(*followed.name, text);
    followed.addressless = false;
    followed.moved = true;
    followed.changed();
}

void DanteDnssd::listUnreachable(const std::string& name, bool answeredByAnother) {
    std::optional<DanteDnssdDevice> changed;
    {
        std::lock_guard lock(mutex_);
        const auto record = findRecordLocked(name);
        if (record == devices_.end() || !record->online || !record->reachable) return;
        record->reachable = false;
        goodEndpoints_.erase(record->hostName);
        standing_.forget(record->hostName);
        markActiveLocked(record->hostName);
        changed = *record;
    }
    // Probed again where it was, as any device listed unreachable is.
    reprobeSchedule_.listedUnreachable(name, answeredAddresses(*changed), changed->port, runNow(),
                                       answeredByAnother);
    traceAdded(*changed, {});
    if (const auto callback = deviceAdded_.get()) callback();
}

void DanteDnssd::listReachable(const std::string& name) {
    std::optional<DanteDnssdDevice> changed;
    {
        std::lock_guard lock(mutex_);
        const auto record = findRecordLocked(name);
        if (record == devices_.end() || !record->online || record->reachable) return;
        record->reachable = true;
        markActiveLocked(record->hostName);
        changed = *record;
    }
    forgetReprobes(name);
    traceAdded(*changed, {});
    if (const auto callback = deviceAdded_.get()) callback();
}

// ---- Devices whose addresses left the cache, probed where they answered -----------------------

bool DanteDnssd::startConfirmation(const std::string& name) {
    if (reprobes_.size() >= kConcurrentReprobes) return false;
    std::optional<DanteDnssdDevice> record;
    {
        std::lock_guard lock(mutex_);
        const auto found = findRecordLocked(name);
        // Listed unreachable (its re-probes take it) or withdrawn: nothing to confirm.
        if (found == devices_.end() || !found->online || !found->reachable) return true;
        record = *found;
    }
    const bool underWay = std::any_of(reprobes_.begin(), reprobes_.end(), [&](const auto& probes) {
        return probes->building.serviceName == name;
    });
    if (underWay) return true;
    if (nameTrace_.allow()) {
        debugPrintf("DanteDnssd: '%s' has no address in the cache - probing it where it answered\n",
                    name.c_str());
    }
    ReprobeSchedule::Target target{name, answeredAddresses(*record), record->port};
    startProbesOf(std::move(*record), std::move(target), true);
    return true;
}

void DanteDnssd::finishConfirmation(Lookup& lookup) {
    // It answered: it stays listed as it is. Else it is listed unreachable, and probed again;
    // while it still stands where it was asked, confirmed again, paced: a server that fails at
    // once is asked a second later, then twice as long after each time.
    const std::string& name = lookup.building.serviceName;
    ListedName& listed = listedName(name);
    if (lookup.building.reachable) {
        listed.confirmAt.reset();
        listed.confirmPause = std::chrono::milliseconds(0);
        return;
    }
    if (heldByStanding(lookup)) {
        listed.confirmPause = std::clamp<std::chrono::milliseconds>(
            listed.confirmPause * 2, kConfirmAnswerWait, kLongestConfirmPause);
        listed.confirmAt = runNow() + listed.confirmPause;
        listed.confirmWanted = true;
        attention_.insert(name);
        return;
    }
    listUnreachable(name, lookup.answeredByAnother);
}

// ---- Requests that failed, and answers of devices listed unreachable --------------------------

bool DanteDnssd::takeTurn(std::optional<std::chrono::steady_clock::time_point>& last,
                          std::chrono::steady_clock::time_point now) {
    if (last && now - *last < kAskAgainInterval) return false;
    last = now;
    return true;
}

void DanteDnssd::askAgain(std::string_view hostName) {
    std::lock_guard lock(mutex_);
    if (std::find(askedAgain_.begin(), askedAgain_.end(), hostName) == askedAgain_.end())
        askedAgain_.emplace_back(hostName);
}

void DanteDnssd::reprobeSoon(std::string_view hostName) {
    std::lock_guard lock(mutex_);
    if (std::find(reprobeWanted_.begin(), reprobeWanted_.end(), hostName) == reprobeWanted_.end())
        reprobeWanted_.emplace_back(hostName);
}

void DanteDnssd::confirmAskedHosts() {
    std::vector<std::string> failed;    // hosts whose requests no endpoint answered
    std::vector<std::string> answered;  // hosts listed unreachable that answered
    std::vector<std::string> byOthers;  // hosts whose request only something else answered
    std::vector<std::string> lapsed;    // hosts whose every standing endpoint lapsed
    std::vector<std::string> wanted;    // hosts listed unreachable that a window asks for
    std::vector<std::string> nowhere;   // names whose host answers for none of their addresses
    {
        std::lock_guard lock(mutex_);
        if (standing_.failing()) lapsed = standing_.expire(standingNowLocked());
        if (askedAgain_.empty() && answered_.empty() && answeredByOthers_.empty() &&
            reprobeWanted_.empty() && lapsed.empty() && disowned_.empty())
            return;
        failed.swap(askedAgain_);
        wanted.swap(reprobeWanted_);
        answered.swap(answered_);
        byOthers.swap(answeredByOthers_);
        for (const std::string& name : disowned_) {
            const auto record = findRecordLocked(name);
            if (record != devices_.end() && record->online && record->reachable &&
                answersNowhereLocked(record->hostName))
                nowhere.push_back(name);
        }
        disowned_.clear();
    }
    // Its host no longer answers for the addresses it was listed at: not there any more.
    for (const std::string& name : nowhere) {
        debugPrintf("DanteDnssd: '%s' is not where it was listed - listed unreachable\n",
                    name.c_str());
        listUnreachable(name, false);
    }
    // The online records of those hosts: all of a failed host's, the unreachable ones of a host
    // that answered, the reachable ones of a host that only something else answered or whose
    // standing lapsed.
    std::vector<std::string> failedNames;
    std::vector<std::string> answeredNames;
    std::vector<std::string> lapsedNames;
    std::vector<std::string> byOthersNames;
    std::vector<std::string> wantedNames;
    {
        std::lock_guard lock(mutex_);
        for (const DanteDnssdDevice& device : devices_) {
            if (!device.online) continue;
            const auto of = [&](const std::vector<std::string>& hosts) {
                return std::find(hosts.begin(), hosts.end(), device.hostName) != hosts.end();
            };
            if (of(answered) && !device.reachable) {
                answeredNames.push_back(device.serviceName);
                continue;
            }
            if (of(wanted) && !device.reachable) wantedNames.push_back(device.serviceName);
            if (of(failed)) failedNames.push_back(device.serviceName);
            if (!device.reachable) continue;
            if (of(lapsed)) {
                lapsedNames.push_back(device.serviceName);
            } else if (of(byOthers)) {
                byOthersNames.push_back(device.serviceName);
            }
        }
    }
    const auto now = runNow();
    for (const std::string& name : wantedNames)
        reprobeSchedule_.wanted(name, now);
    for (const std::string& name : answeredNames) {
        // It answers: reachable at once, whatever lookup came before. Looked up again for what
        // its listing as unreachable may have left out (its interfaces, its management address).
        listReachable(name);
        if (takeTurn(listedName(name).lookedUpAgainAt, now)) lookUpAgain(name);
    }
    // Asked for the standing's time without a success (silence, error statuses): its probe
    // decides, since a lossy link may have lost that many requests of a device that answers. One
    // that answers its probe stays listed; one that does not is listed unreachable, its standing
    // gone.
    for (const std::string& name : lapsedNames) {
        debugPrintf("DanteDnssd: No success from '%s' in %lld ms of asking - probing it\n",
                    name.c_str(), static_cast<long long>(settings_.standing.count()));
        lookUpAgain(name);
    }
    // An answer of another device, or of a host that is not its API, is no answer of the
    // device: it is listed unreachable and probed again, as one that no probe reaches.
    for (const std::string& name : byOthersNames) {
        debugPrintf(
            "DanteDnssd: '%s' answered only by another device or a host that is not its API - "
            "listed unreachable\n",
            name.c_str());
        listUnreachable(name, true);
    }
    for (const std::string& name : failedNames) {
        ListedName& listed = listedName(name);
        if (!takeTurn(listed.confirmedAt, now)) continue;
        if (!listed.follow) {
            // Not followed: looked up afresh at once.
            lookUpAgain(name);
            continue;
        }
        if (nameTrace_.allow())
            debugPrintf("DanteDnssd: No answer from '%s' - asking for its records again\n",
                        name.c_str());
        // Whoever answers for them confirms or replaces them (its following then reports a new
        // target, port or address); what nobody confirms leaves the cache, and the device is then
        // probed where it answered. Presence stays with the PTR record, which is not asked
        // about. Then it is looked up again: its probes tell whether it answers.
        reconfirmRecords(name, listed.follow->host);
        listed.lookUpAt = now + kConfirmAnswerWait;
        attention_.insert(name);
    }
}

void DanteDnssd::reconfirmRecords(const std::string& name, const std::string& target) {
    {
        // The querier's new wait replaces the one a challenge of its address awaits.
        std::lock_guard lock(mutex_);
        const auto record = findRecordLocked(name);
        if (record != devices_.end()) whoAnswers_.askedAgain(record->hostName, runNow());
    }
    char fullName[kDNSServiceMaxDomainName] = {};
    if (DNSServiceConstructFullName(fullName, name.c_str(), kHttpServiceType, "local.") ==
        kDNSServiceErr_NoError) {
        DNSServiceReconfirmRecord(0, 0, fullName, kDNSServiceType_SRV, kDNSServiceClass_IN, 0,
                                  nullptr);
    }
    DNSServiceReconfirmRecord(0, 0, target.c_str(), kDNSServiceType_A, kDNSServiceClass_IN, 0,
                              nullptr);
}

bool DanteDnssd::renewedAt(const std::string& name, const std::string& ip) {
    std::lock_guard lock(mutex_);
    const auto record = findRecordLocked(name);
    if (record == devices_.end()) return false;
    const auto found = taken_.find(record->hostName);
    if (found == taken_.end()) return false;
    bool released = false;
    for (TakenEndpoint& entry : found->second) {
        if (entry.ip != ip || entry.released) continue;
        entry.released = true;
        released = true;
    }
    return released;
}

void DanteDnssd::listedAt(const DanteDnssdDevice& record) {
    std::vector<DanteDnssdEndpoint> at = record.endpoints;
    at.push_back({record.ip, record.port, DanteDnssdEndpoint::FoundAt, true});
    // From now on nothing answered at its endpoints counts for another listed device whose
    // records name them, until that device answers for its address there (a device pulled
    // without a goodbye, its address given to this one, never does; two units with one address
    // both do) or is listed elsewhere. Its records are asked for again: one that still answers
    // for them renews them at once, and one that went silent there loses them within the
    // querier's reconfirmation.
    std::vector<std::string> takenFrom;  // names of the devices it took endpoints from
    std::vector<std::string> nowhere;    // of those, the ones listed reachable nowhere else now
    {
        std::lock_guard lock(mutex_);
        ++listings_[record.hostName];
        standing_.keepOnly(record.hostName, at);
        if (const auto own = taken_.find(record.hostName); own != taken_.end()) {
            std::erase_if(own->second, [&](const TakenEndpoint& e) {
                return !listsEndpoint(record, e.ip, e.port);
            });
            if (own->second.empty()) taken_.erase(own);
        }
        std::set<std::string> hosts;
        for (const DanteDnssdDevice& other : devices_) {
            if (!other.online || other.hostName == record.hostName ||
                (!record.serial.empty() && other.serial == record.serial))
                continue;
            bool took = false;
            for (const DanteDnssdEndpoint& e : at) {
                if (!listsEndpoint(other, e.ip, e.port)) continue;
                // Taken by this one before (and perhaps answered for since): nothing new, so that
                // units with one address settle after each was listed once.
                std::vector<TakenEndpoint>& entries = taken_[other.hostName];
                const bool before =
                    std::any_of(entries.begin(), entries.end(), [&](const TakenEndpoint& t) {
                        return t.ip == e.ip && t.port == e.port && t.by == record.hostName;
                    });
                if (before) continue;
                entries.push_back({e.ip, e.port, record.hostName, false});
                took = true;
            }
            if (!took) continue;
            takenFrom.push_back(other.serviceName);
            hosts.insert(other.hostName);
        }
        for (const DanteDnssdDevice& other : devices_) {
            if (other.online && other.reachable && hosts.contains(other.hostName) &&
                answersNowhereLocked(other.hostName))
                nowhere.push_back(other.serviceName);
        }
    }
    for (const std::string& name : takenFrom) {
        const auto listed = listed_.find(name);
        if (listed == listed_.end() || !listed->second->follow) continue;
        if (nameTrace_.allow()) {
            debugPrintf(
                "DanteDnssd: '%s' is listed where '%s' is now - asking for its records again\n",
                name.c_str(), record.serviceName.c_str());
        }
        reconfirmRecords(name, listed->second->follow->host);
    }
    for (const std::string& name : nowhere) {
        debugPrintf("DanteDnssd: '%s' is listed where '%s' is now - listed unreachable\n",
                    name.c_str(), record.serviceName.c_str());
        listUnreachable(name, true);
    }
}

// ---- Addresses whose device is in question ---------------------------------------------------

void DanteDnssd::confirmChallenged() {
    std::vector<WhoAnswers::Address> due;
    {
        std::lock_guard lock(mutex_);
        for (const WhoAnswers::Address& ended : whoAnswers_.overdue(runNow(), kChallengeBound)) {
            debugPrintf("DanteDnssd: '%s' was not confirmed at %s - not the device there\n",
                        ended.host.c_str(), ended.ip.c_str());
            disownLocked(ended.host);
            verdictChanged_.notify_all();
        }
        due = whoAnswers_.due();
    }
    for (const WhoAnswers::Address& address : due) {
        in_addr parsed{};
        if (::inet_pton(AF_INET, address.ip.c_str(), &parsed) != 1) continue;
        // The one record alone: the host's other addresses are left as they are. The querier asks
        // for it several times within its reconfirmation; its host's answer is reported as the
        // address added again, and a record nobody confirms leaves the cache.
        const std::string full = address.host + ".local.";
        DNSServiceReconfirmRecord(0, 0, full.c_str(), kDNSServiceType_A, kDNSServiceClass_IN,
                                  sizeof parsed.s_addr, &parsed.s_addr);
    }
}

void DanteDnssd::namedByFollowed(const std::string& name, const std::string& ip) {
    std::string host;
    std::string serial;
    {
        std::lock_guard lock(mutex_);
        const auto record = findRecordLocked(name);
        if (record == devices_.end()) return;
        host = record->hostName;
        serial = record->serial;
    }
    namedBy(host, serial, ip);
}

void DanteDnssd::heldAgainAt(const std::string& name, const std::string& ip) {
    std::lock_guard lock(mutex_);
    const auto record = findRecordLocked(name);
    if (record == devices_.end()) return;
    whoAnswers_.heldAgain(record->hostName, ip);
    verdictChanged_.notify_all();
}

void DanteDnssd::leftAt(const std::string& name, const std::string& ip) {
    std::lock_guard lock(mutex_);
    const auto record = findRecordLocked(name);
    if (record == devices_.end() || !whoAnswers_.left(record->hostName, ip)) return;
    verdictChanged_.notify_all();
    debugPrintf("DanteDnssd: '%s' no longer answers for %s - not the device there\n",
                record->hostName.c_str(), ip.c_str());
    // A device that showed a management address of its own is probed where it answered once its
    // last address left (its confirmation): its own address read there says it is still there.
    // Another is not there any more.
    if (identityLocked(record->hostName).empty()) disownLocked(record->hostName);
}

void DanteDnssd::disownLocked(const std::string& hostName) {
    goodEndpoints_.erase(hostName);
    for (const DanteDnssdDevice& device : devices_) {
        if (!device.online || device.hostName != hostName) continue;
        if (std::find(disowned_.begin(), disowned_.end(), device.serviceName) == disowned_.end())
            disowned_.push_back(device.serviceName);
    }
}
