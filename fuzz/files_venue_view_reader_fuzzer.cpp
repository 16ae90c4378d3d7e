// Reads arbitrary bytes as "VenueViews.xml" into a registry, then saves the registry and reads
// that back.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "files/venue_view_file.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path folder = writeFuzzFile("VenueViews.xml", data, size);
    VenueViewRegistry registry;
    if (VenueViewFile(registry, folder).load() && VenueViewFile(registry, folder).save()) {
        VenueViewRegistry again;
        VenueViewFile(again, folder).load();
    }
    return 0;
}
