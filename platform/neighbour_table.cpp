#include "platform/neighbour_table.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <utility>

namespace {

// The flag of an entry whose hardware address is resolved (ATF_COM in the kernel's ARP flags).
constexpr unsigned kComplete = 0x2;

// The next field of the line from `at` on (fields are separated by spaces); empty at its end.
std::string_view nextField(std::string_view line, std::size_t& at) {
    const std::size_t begin = line.find_first_not_of(' ', at);
    if (begin == std::string_view::npos) {
        at = line.size();
        return {};
    }
    const std::size_t end = std::min(line.find(' ', begin), line.size());
    at = end;
    return line.substr(begin, end - begin);
}

}  // namespace

NeighbourTable NeighbourTable::read() {
    // Read whole with plain reads: a process with many connections to new hosts reads it once
    // per connection. The calling thread's table: its connections are made in its network
    // namespace, which /proc/net (the process leader's) need not be.
    std::string text;
    const int file = ::open("/proc/thread-self/net/arp", O_RDONLY | O_CLOEXEC);
    if (file < 0) return {};
    char chunk[16384];
    ssize_t got = 0;
    while ((got = ::read(file, chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(got));
    ::close(file);
    return parse(std::move(text));
}

NeighbourTable NeighbourTable::parse(std::string content) {
    NeighbourTable table;
    table.text_ = std::move(content);
    const std::string_view text = table.text_;
    // The first line names the columns: address, hardware type, flags, hardware address, mask,
    // interface.
    std::size_t lineStart = text.find('\n');
    while (lineStart != std::string_view::npos && lineStart + 1 < text.size()) {
        const std::size_t lineEnd = std::min(text.find('\n', lineStart + 1), text.size());
        const std::string_view line = text.substr(lineStart + 1, lineEnd - lineStart - 1);
        lineStart = lineEnd < text.size() ? lineEnd : std::string_view::npos;
        std::size_t at = 0;
        const std::string_view ip = nextField(line, at);
        nextField(line, at);  // the hardware type
        std::string_view flags = nextField(line, at);
        const std::string_view hardware = nextField(line, at);
        if (hardware.empty() || hardware == "00:00:00:00:00:00") continue;
        if (flags.starts_with("0x")) flags.remove_prefix(2);
        unsigned value = 0;
        if (std::from_chars(flags.data(), flags.data() + flags.size(), value, 16).ec != std::errc{})
            continue;
        if ((value & kComplete) == 0) continue;
        const auto offset = [&](std::string_view field) {
            return static_cast<std::size_t>(field.data() - text.data());
        };
        table.entries_.push_back({offset(ip), ip.size(), offset(hardware), hardware.size()});
    }
    return table;
}

std::string NeighbourTable::hardwareOf(std::string_view ip) const {
    for (const Entry& entry : entries_) {
        if (ipAt(entry) == ip) return std::string(hardwareAt(entry));
    }
    return {};
}

bool NeighbourTable::sharedBeyond(std::string_view hardware,
                                  const std::set<std::string>& own) const {
    for (const Entry& entry : entries_) {
        if (hardwareAt(entry) == hardware && !own.contains(std::string(ipAt(entry)))) return true;
    }
    return false;
}
