/*
 * Builds each folder path afresh from the environment, the password entry or the install prefix,
 * without checking that it exists.
 */
#include "files/app_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// An environment variable that holds an absolute path; empty otherwise.
std::filesystem::path absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An empty value fails here too: its first character is the terminator.
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

}  // namespace

std::filesystem::path userProfileFolder() {
    std::filesystem::path home = absoluteFromEnvironment("HOME");
    if (!home.empty()) return home;
    // Also reached when HOME is relative; the path copies pw_dir, whose static storage a later
    // getpwuid() may overwrite.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "/";
}

std::filesystem::path localAppDataFolder() {
    std::filesystem::path data = absoluteFromEnvironment("XDG_DATA_HOME");
    if (!data.empty()) return data;
    // With no home found this gives "/.local/share".
    return userProfileFolder() / ".local" / "share";
}

std::filesystem::path programFilesFolder() {
    return std::filesystem::path(VELMORA_INSTALL_PREFIX) / "share";
}
