#include "bench/private_folder.h"

#include <errno.h>
#include <stdlib.h>

#include <string>
#include <system_error>

PrivateFolder::PrivateFolder(const std::filesystem::path& parent) {
    std::string pattern =
        (parent / ("velmora-" + std::string(program_invocation_short_name) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::filesystem::filesystem_error("cannot make a folder of the benchmark's own",
                                                pattern,
                                                std::error_code(errno, std::generic_category()));
    }
    path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}
