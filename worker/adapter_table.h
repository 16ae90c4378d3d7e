#pragma once

// The adapter table: the computer's network adapters that the configuration manager offers as
// Dante interfaces, in the manager's order, each with its interface indexes, MAC and IPv4
// address, followed by the "None" entry, which is always last. The interfaces dialog shows it;
// the browse takes the interface indexes of the selected adapters from it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One adapter as the system reports it.
struct SystemAdapter {
    std::wstring name;  // the system's name ("eth0"), the adapter's friendly name here
    std::uint32_t ipv4Index = 0;
    std::uint32_t ipv6Index = 0;
    bool hasMac = false;
    std::array<std::uint8_t, 6> mac{};
    std::string ipv4Address;  // dotted; empty when it has none
    bool up = false;
};

// The system's adapters now (the interface list of the Dante runtime: /sys/class/net and the
// kernel's address list); empty when they cannot be read.
std::vector<SystemAdapter> readSystemAdapters();

// One entry of the table.
struct AdapterInfo {
    std::uint32_t ipv4Index = 0;  // 0 for "None"
    std::uint32_t ipv6Index = 0;
    std::wstring friendlyName;  // "None" for the last entry
    std::wstring macAddress;    // "%02X:..." of a 6-byte address, else empty
    std::wstring ipAddress;     // dotted, or "No Address"
};

inline constexpr wchar_t kNoneAdapterName[] = L"None";

class AdapterTable {
public:
    // The table of one "None" entry.
    AdapterTable();

    // One entry per manager interface that matches a system adapter by name, in the manager's
    // order, then "None".
    static AdapterTable build(const std::vector<std::wstring>& managerInterfaces,
                              const std::vector<SystemAdapter>& system);

    const std::vector<AdapterInfo>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }

    // Position of the entry with the friendly name; the "None" entry when the name is empty or
    // not found.
    std::size_t findAdapter(const std::wstring& name) const;
    // The friendly name of that entry ("None" when not found), and its IPv4 index (0 for
    // "None").
    const std::wstring& friendlyName(const std::wstring& name) const;
    std::uint32_t adapterIndex(const std::wstring& name) const;

    // The trace "DanteNetwork::printAdapterInfo()" with every entry.
    void print() const;

private:
    std::vector<AdapterInfo> entries_;
};
