/*
 * Reads the computer's network interfaces through the Dante runtime and joins them by name with
 * the configuration manager's list. readSystemAdapters takes a snapshot, AdapterTable::build picks
 * from it, and the lookups then work on the finished entries alone. A lookup that finds nothing
 * falls back to the closing "None" entry, so entries_ must never be empty.
 */
#include "worker/adapter_table.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>

#include "dante/runtime/aud_interface.h"
#include "dante/runtime/aud_memory.h"
#include "platform/text_encoding.h"
#include "settings/ansi_text.h"
#include "settings/trace.h"

namespace {

constexpr wchar_t kNoAddress[] = L"No Address";

std::wstring macText(const std::array<std::uint8_t, 6>& mac) {
    // Twelve digits, five colons and the terminating zero make 18 characters.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return fromUtf8(text);
}

AdapterInfo noneEntry() {
    return {0, 0, kNoneAdapterName, L"00:00:00:00:00:00", kNoAddress};
}

}  // namespace

std::vector<SystemAdapter> readSystemAdapters() {
    aud_interface* list = nullptr;
    unsigned count = 0;
    std::vector<SystemAdapter> adapters;
    // A failed read gives the caller the same empty vector as a computer without interfaces.
    if (aud_interface_list(&list, &count) != AUD_SUCCESS) return adapters;
    for (unsigned i = 0; i < count; ++i) {
        const aud_interface& entry = list[i];
        SystemAdapter adapter;
        adapter.name = fromUtf8(entry.adapter_name);
        adapter.ipv4Index = entry.index;
        adapter.ipv6Index = entry.index;  // one index per interface on Linux
        // Six zero bytes count as no MAC address, and build then leaves the MAC text empty.
        adapter.hasMac = std::any_of(std::begin(entry.mac), std::end(entry.mac),
                                     [](std::uint8_t byte) { return byte != 0; });
        std::copy(std::begin(entry.mac), std::end(entry.mac), adapter.mac.begin());
        if (entry.address.len != 0) {
            char dotted[INET_ADDRSTRLEN] = {};
            if (inet_ntop(AF_INET, &entry.address.sin.sin_addr, dotted, sizeof dotted) != nullptr)
                adapter.ipv4Address = dotted;
        }
        adapter.up = entry.up != 0;
        adapters.push_back(std::move(adapter));
    }
    // The runtime allocated the list, and by now everything needed from it has been copied into
    // adapters.
    aud_free(list);
    return adapters;
}

AdapterTable::AdapterTable() : entries_{noneEntry()} {}

AdapterTable AdapterTable::build(const std::vector<std::wstring>& managerInterfaces,
                                 const std::vector<SystemAdapter>& system) {
    AdapterTable table;
    // Drops the "None" entry the constructor made, since it has to come after the adapters.
    table.entries_.clear();
    for (const std::wstring& name : managerInterfaces) {
        const auto adapter =
            std::find_if(system.begin(), system.end(),
                         [&name](const SystemAdapter& a) { return a.name == name; });
        // A manager interface unknown to the system is skipped, while one that is down still gets
        // its entry. Manager names eth1, wlan0, eth0 against system adapters eth0, eth1 give eth1,
        // eth0, None.
        if (adapter == system.end()) continue;
        table.entries_.push_back({adapter->ipv4Index, adapter->ipv6Index, adapter->name,
                                  adapter->hasMac ? macText(adapter->mac) : std::wstring(),
                                  adapter->ipv4Address.empty() ? std::wstring(kNoAddress)
                                                               : fromUtf8(adapter->ipv4Address)});
    }
    table.entries_.push_back(noneEntry());
    return table;
}

std::size_t AdapterTable::findAdapter(const std::wstring& name) const {
    // The subtraction needs at least one entry, which the constructor and build both provide. With
    // the entries eth1, eth0, None, looking up wlan0 gives position 2.
    const std::size_t none = entries_.size() - 1;
    if (name.empty()) return none;
    for (std::size_t i = 0; i < none; ++i) {
        if (entries_[i].friendlyName == name) return i;
    }
    return none;
}

const std::wstring& AdapterTable::friendlyName(const std::wstring& name) const {
    // The reference points into entries_, so it must not be kept beyond the table or an assignment
    // to it.
    return entries_[findAdapter(name)].friendlyName;
}

std::uint32_t AdapterTable::adapterIndex(const std::wstring& name) const {
    return entries_[findAdapter(name)].ipv4Index;
}

void AdapterTable::print() const {
    debugPrintf("DanteNetwork::printAdapterInfo()\n");
    debugPrintf("Number Of Adapters: %d\n", static_cast<int>(entries_.size()));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const AdapterInfo& entry = entries_[i];
        debugPrintf("\nAdapter: %d\n", static_cast<int>(i));
        debugPrintf("ipv4Index: %d\n", static_cast<int>(entry.ipv4Index));
        debugPrintf("ipv6Index: %d\n", static_cast<int>(entry.ipv6Index));
        debugPrintf("friendlyName: %s\n", toAnsi(entry.friendlyName).c_str());
        debugPrintf("macAddress: %s\n", toAnsi(entry.macAddress).c_str());
        debugPrintf("ipAddress: %s\n", toAnsi(entry.ipAddress).c_str());
    }
    debugPrintf("\n");
}
