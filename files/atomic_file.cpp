#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Flushes the folder's entry of a renamed file, so the rename itself survives a crash.
void syncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string systemError(const char* what) {
    return what + std::generic_category().message(errno);
}

// Reads the open file whole into `bytes`; why it cannot be, or empty when it was read.
std::string readRegularFile(int fd, std::size_t maxBytes, std::string& bytes) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return systemError("cannot be examined: ");
    if (S_ISDIR(status.st_mode)) return "a folder, not a file";
    if (!S_ISREG(status.st_mode)) return "not a regular file";
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) return tooLarge;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return systemError("cannot be read: ");
        if (got == 0) return {};
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > maxBytes) return tooLarge;  // a file that grows while it is read
    }
}

// The file that writing `link` writes: the one it names when it is a symbolic link (`error`
// says why when that names nothing), else `link` itself.
std::filesystem::path fileBehind(const std::filesystem::path& link, std::error_code& error) {
    std::error_code ignored;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(link, ignored))) return link;
    return std::filesystem::canonical(link, error);
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& link, std::string_view bytes,
                         std::string* reason) {
    const auto fail = [reason](std::string why) {
        if (reason != nullptr) *reason = std::move(why);
        return false;
    };
    // A link is written through: the file it names is replaced and the link stays, as the
    // user who made it expects.
    std::error_code error;
    const std::filesystem::path path = fileBehind(link, error);
    if (error) return fail("the link names no file: " + error.message());
    // A temporary name of this process that no other writer uses; created with the user's
    // umask, as the target itself would be.
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = path.string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                    std::to_string(counter.fetch_add(1));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return fail(systemError("cannot be created: "));
    }
    if (fd < 0) return fail("cannot be created: no free temporary name");
    std::string why;
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) why = systemError("cannot be written: ");
    if (::close(fd) != 0 && why.empty()) why = systemError("cannot be written: ");
    if (why.empty() && ::rename(temporary.c_str(), path.c_str()) != 0)
        why = systemError("cannot be replaced: ");
    if (!why.empty()) {
        ::unlink(temporary.c_str());
        return fail(std::move(why));
    }
    syncFolder(path.parent_path());
    return true;
}

namespace {

// The name the kernel keeps for process `pid` (its "comm"); empty when there is none.
std::string processName(const std::string& pid) {
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Whether a save may still be writing the temporary file of process `pid`: it is this process,
// or a running one of this user with this program's name.
bool mayStillWrite(const std::string& pid) {
    if (pid == std::to_string(::getpid())) return true;
    struct stat process {};
    if (::stat(("/proc/" + pid).c_str(), &process) != 0 || process.st_uid != ::getuid())
        return false;
    const std::string name = processName(pid);
    return !name.empty() && name == processName("self");
}

}  // namespace

void removeLeftoverTemporaries(const std::filesystem::path& link) {
    std::error_code error;
    const std::filesystem::path path = fileBehind(link, error);
    if (error) return;
    const std::string prefix = path.filename().string() + ".tmp-";
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        // "<pid>-<counter>"
        const std::string rest = name.substr(prefix.size());
        const std::size_t dash = rest.find('-');
        const auto digits = [](std::string_view text) {
            return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
        };
        if (dash == std::string::npos || !digits(rest.substr(0, dash)) ||
            !digits(std::string_view(rest).substr(dash + 1)))
            continue;
        if (!mayStillWrite(rest.substr(0, dash))) ::unlink(entry.path().c_str());
    }
}

bool readSmallFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes,
                   std::string* reason) {
    bytes.clear();
    // Opening a named pipe for reading would wait for a writer: open without waiting and look
    // at what was opened before reading.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const std::string why =
        fd < 0 ? systemError("cannot be opened: ") : readRegularFile(fd, maxBytes, bytes);
    if (fd >= 0) ::close(fd);
    if (why.empty()) return true;
    bytes.clear();
    if (reason != nullptr) *reason = why;
    return false;
}
