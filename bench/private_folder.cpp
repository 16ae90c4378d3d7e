#include "bench/private_folder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

namespace {

// The folders that live, for a run stopped by a signal: what the handler reads is made of
// atomics and fixed buffers, written before a slot is marked used.
struct Slot {
    std::atomic<bool> used{false};
    std::array<char, 4096> path{};
};
std::array<Slot, 8> g_folders;

// Removes what is in the folder open as `folder` and closes it, with system calls alone (a
// signal handler may make them). Entries that go while it reads may make it skip others, so it
// reads again until a pass removes nothing.
void removeContents(int folder) {
    bool removed = true;
    while (removed) {
        removed = false;
        ::lseek(folder, 0, SEEK_SET);
        alignas(dirent64) char entries[4096];
        ssize_t got = 0;
        while ((got = ::getdents64(folder, entries, sizeof entries)) > 0) {
            for (ssize_t at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
                if (::unlinkat(folder, name, 0) != 0) {
                    const int inner =
                        ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (inner < 0) continue;
                    removeContents(inner);
                    if (::unlinkat(folder, name, AT_REMOVEDIR) != 0) continue;
                }
                removed = true;
            }
        }
    }
    ::close(folder);
}

// A benchmark stopped from outside (^C, kill, a closed terminal) removes its folders, then ends
// as the signal would have ended it (the handler is installed with SA_RESETHAND).
void removeFoldersAndEnd(int signal) {
    for (Slot& slot : g_folders) {
        if (!slot.used.load()) continue;
        const int folder =
            ::open(slot.path.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) continue;
        removeContents(folder);
        ::rmdir(slot.path.data());
    }
    ::raise(signal);
}

// Once per process: a signal that is ignored (nohup) or handled already stays so.
void removeOnStopSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = removeFoldersAndEnd;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&action.sa_mask, signal);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction current {};
            if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
                ::sigaction(signal, &action, nullptr);
        }
    });
}

}  // namespace

PrivateFolder::PrivateFolder(const std::filesystem::path& parent) {
    std::string pattern =
        (parent / ("velmora-" + std::string(program_invocation_short_name) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::filesystem::filesystem_error("cannot make a folder of the benchmark's own",
                                                pattern,
                                                std::error_code(errno, std::generic_category()));
    }
    path_ = pattern;
    removeOnStopSignals();
    static std::mutex slots;
    const std::lock_guard lock(slots);
    for (std::size_t i = 0; i < g_folders.size(); ++i) {
        Slot& slot = g_folders[i];
        if (slot.used.load() || pattern.size() >= slot.path.size()) continue;
        std::memcpy(slot.path.data(), pattern.c_str(), pattern.size() + 1);
        slot.used = true;
        slot_ = static_cast<int>(i);
        break;
    }
}

PrivateFolder::~PrivateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    if (slot_ >= 0) g_folders[static_cast<std::size_t>(slot_)].used = false;
}

RuntimeFolder::RuntimeFolder() {
    if (const char* set = std::getenv("XDG_RUNTIME_DIR"); set != nullptr && *set != '\0') return;
    folder_.emplace();
    ::setenv("XDG_RUNTIME_DIR", folder_->path().c_str(), 1);
}

RuntimeFolder::~RuntimeFolder() {
    if (folder_) ::unsetenv("XDG_RUNTIME_DIR");
}
