// The kernel's neighbour table for IPv4: the hardware address behind each address on the local
// link that the system has resolved (an address it spoke to), as the calling thread's network
// namespace has it. A TCP connection to a host on the link resolves its address first, so once a
// connection is made the table names the interface that answered it.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

class NeighbourTable {
public:
    // The table as the kernel has it now for the calling thread's network namespace
    // (/proc/thread-self/net/arp); empty when it cannot be read.
    static NeighbourTable read();
    // From the text of /proc/net/arp: its complete entries only.
    static NeighbourTable parse(std::string text);

    // The hardware address behind the address ("aa:bb:cc:dd:ee:ff"); empty when none is known.
    std::string hardwareOf(std::string_view ip) const;
    // Whether the hardware address stands behind any address but those of `own` (a router, a
    // gateway, or several hosts on one interface): then it tells none of them apart.
    bool sharedBeyond(std::string_view hardware, const std::set<std::string>& own) const;

private:
    // Where an entry's address and hardware address lie in the table's text.
    struct Entry {
        std::size_t ip, ipLength, hardware, hardwareLength;
    };
    std::string_view ipAt(const Entry& entry) const {
        return std::string_view(text_).substr(entry.ip, entry.ipLength);
    }
    std::string_view hardwareAt(const Entry& entry) const {
        return std::string_view(text_).substr(entry.hardware, entry.hardwareLength);
    }

    // The text as read, and its complete entries: a table of a thousand neighbours is read once
    // per new connection, so nothing of it is copied out.
    std::string text_;
    std::vector<Entry> entries_;
};
