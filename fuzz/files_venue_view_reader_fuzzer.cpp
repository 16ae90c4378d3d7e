// Reads arbitrary bytes as "VenueViews.xml" into a registry, then saves the registry and reads
// that back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/venue_view_file.h"

namespace {

const std::filesystem::path& fuzzFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("velmora-venue-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(fuzzFolder() / "VenueViews.xml", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    VenueViewRegistry registry;
    if (VenueViewFile(registry, fuzzFolder()).load() &&
        VenueViewFile(registry, fuzzFolder()).save()) {
        VenueViewRegistry again;
        VenueViewFile(again, fuzzFolder()).load();
    }
    return 0;
}
