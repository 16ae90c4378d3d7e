#include "platform/neighbour_table.h"

#include <fstream>
#include <sstream>

namespace {

// The flag of an entry whose hardware address is resolved (ATF_COM in the kernel's ARP flags).
constexpr unsigned kComplete = 0x2;

}  // namespace

NeighbourTable NeighbourTable::read() {
    std::ifstream file("/proc/net/arp");
    std::ostringstream text;
    text << file.rdbuf();
    return parse(text.str());
}

NeighbourTable NeighbourTable::parse(std::string_view text) {
    NeighbourTable table;
    std::istringstream lines{std::string(text)};
    std::string line;
    // The first line names the columns: address, hardware type, flags, hardware address, mask,
    // interface.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string ip, type, flags, hardware;
        if (!(fields >> ip >> type >> flags >> hardware)) continue;
        unsigned value = 0;
        std::istringstream(flags) >> std::hex >> value;
        if ((value & kComplete) == 0 || hardware == "00:00:00:00:00:00") continue;
        table.hardware_[ip] = hardware;
    }
    return table;
}

std::string NeighbourTable::hardwareOf(std::string_view ip) const {
    const auto found = hardware_.find(ip);
    return found == hardware_.end() ? std::string() : found->second;
}

bool NeighbourTable::sharedBeyond(std::string_view hardware,
                                  const std::set<std::string>& own) const {
    for (const auto& [ip, behind] : hardware_) {
        if (behind == hardware && !own.contains(ip)) return true;
    }
    return false;
}
