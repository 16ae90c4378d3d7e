#pragma once

// A neighbour table of the test's own: the hardware address behind each address, as the kernel's
// would name it once a unit answered there on the link (loopback has none). It must outlive the
// discovery it is given to.

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/neighbour_table.h"

class TestLink {
public:
    void put(const std::string& ip, const std::string& hardware) {
        std::lock_guard lock(mutex_);
        hardware_[ip] = hardware;
    }
    std::function<NeighbourTable()> table() {
        return [this] {
            std::lock_guard lock(mutex_);
            std::string text = "IP address HW type Flags HW address Mask Device\n";
            for (const auto& [ip, hardware] : hardware_)
                text += ip + " 0x1 0x2 " + hardware + " * eth0\n";
            return NeighbourTable::parse(text);
        };
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> hardware_;
};
