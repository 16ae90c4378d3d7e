#include "bench/private_folder.h"

#include <errno.h>
#include <stdlib.h>

#include <cstdlib>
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

RuntimeFolder::RuntimeFolder() {
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set != nullptr && *set != '\0') return;
    folder_.emplace();
    ::setenv("XDG_RUNTIME_DIR", folder_->path().c_str(), 1);
}

RuntimeFolder::~RuntimeFolder() {
    if (folder_) ::unsetenv("XDG_RUNTIME_DIR");
}
