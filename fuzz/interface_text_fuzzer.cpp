// The readers of the system's interface texts: /etc/resolv.conf (name server and domain),
// /proc/net/route (default gateway of an interface) and the files of an interface folder of
// /sys/class/net (operstate, speed, ifalias, type, uevent), fed with arbitrary texts. The
// folder readers read a folder of this process's own, written afresh for each input.
//
// Input: byte 0 chooses the reader (0 resolver, 1 route, 2 interface folder) and, for the
// folder, bits 2-3 the interface flags (IFF_UP, IFF_RUNNING); the rest is the text. For the
// folder the text is split at 0 bytes into the five files in the order above.
#include <net/if.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dante/runtime/aud_interface_sysfs.h"

namespace {

volatile std::size_t sink;

const char* const kFiles[] = {"operstate", "speed", "ifalias", "type", "uevent"};

// The interface folder of this process, removed when the process ends.
struct Folder {
    std::string path;
    Folder() {
        char folder[] = "/tmp/velmora-fuzz-ifXXXXXX";
        if (const char* made = mkdtemp(folder)) path = made;
    }
    ~Folder() {
        if (path.empty()) return;
        for (const char* name : kFiles)
            std::remove((path + "/" + name).c_str());
        ::rmdir(path.c_str());
    }
};

void writeFolder(const std::string& folder, std::string_view text) {
    for (const char* name : kFiles) {
        const std::size_t end = std::min(text.find('\0'), text.size());
        const std::string path = folder + "/" + name;
        if (FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, end, file);
            std::fclose(file);
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Folder made;
    const std::string& folder = made.path;
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0: {
            std::uint32_t server = 0;
            char suffix[64];
            aud_resolver_parse(text.c_str(), &server, suffix, sizeof suffix);
            sink = sink + server + suffix[0];
            break;
        }
        case 1: {
            std::uint32_t gateway = 0;
            sink = sink + aud_route_default_gateway(text.c_str(), "eth0", &gateway) + gateway;
            break;
        }
        default: {
            if (folder.empty()) return 0;
            writeFolder(folder, text);
            const unsigned flags =
                ((data[0] & 4) != 0 ? IFF_UP : 0u) | ((data[0] & 8) != 0 ? IFF_RUNNING : 0u);
            std::uint32_t mbits = 0;
            char alias[64];
            sink = sink + aud_sysfs_interface_kind(folder.c_str(), flags) +
                   aud_sysfs_interface_up(folder.c_str(), flags) +
                   static_cast<std::size_t>(aud_sysfs_interface_speed(folder.c_str(), &mbits)) +
                   mbits;
            aud_sysfs_interface_alias(folder.c_str(), alias, sizeof alias);
            sink = sink + alias[0];
            break;
        }
    }
    return 0;
}
