#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>
#include <system_error>
#include <vector>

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

// Reads the open file whole into `bytes`; why it cannot be, or empty when it was read. `error`
// is then the errno of a failed call, 0 when the file itself is refused.
std::string readRegularFile(int fd, std::size_t maxBytes, std::string& bytes, int& error) {
    error = 0;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        error = errno;
        return systemError("cannot be examined: ");
    }
    if (S_ISDIR(status.st_mode)) return "a folder, not a file";
    if (!S_ISREG(status.st_mode)) return "not a regular file";
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) return tooLarge;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = errno;
            return systemError("cannot be read: ");
        }
        if (got == 0) return {};
        bytes.append(buffer, static_cast<std::size_t>(got));
        if (bytes.size() > maxBytes) return tooLarge;  // a file that grows while it is read
    }
}

// Makes a new temporary file beside `path`, "<name>.tmp-<pid>-<n>": a name of this process that
// no other writer of this host uses, and O_EXCL keeps it from taking one of another host. It is
// made with the user's umask, as the target itself would be. The open descriptor, or -1 and
// `why` says why.
int createTemporary(const std::filesystem::path& path, std::string& name, std::string& why) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path.string() + ".tmp-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter.fetch_add(1));
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            why = systemError("cannot be created: ");
            return -1;
        }
    }
    why = "cannot be created: no free temporary name";
    return -1;
}

}  // namespace

std::filesystem::path fileNamedBy(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    std::filesystem::path file = path;
    // As many links as the kernel follows in one path.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code ignored;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(file, ignored)))
            return file;
        const std::filesystem::path target = std::filesystem::read_symlink(file, error);
        if (error) return {};
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return {};
}

bool writeFileAtomically(const std::filesystem::path& link, std::string_view bytes,
                         std::string* reason) {
    const auto fail = [reason](std::string why) {
        if (reason != nullptr) *reason = std::move(why);
        return false;
    };
    // A link is written through: the file it names is replaced (or made) and the link stays, as
    // the user who made it expects.
    std::error_code error;
    const std::filesystem::path path = fileNamedBy(link, error);
    if (error) return fail("the link cannot be followed: " + error.message());
    std::string temporary;
    std::string why;
    const int fd = createTemporary(path, temporary, why);
    if (fd < 0) return fail(std::move(why));
    // Best effort: where the file system has no locks, the file's age alone keeps it.
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        why = systemError("cannot be written: ");
    } else if (::rename(temporary.c_str(), path.c_str()) != 0) {
        why = systemError("cannot be replaced: ");
    }
    if (!why.empty()) ::unlink(temporary.c_str());
    // Closed, and so unlocked, only after the rename: until then a load elsewhere sees that this
    // save may still rename its file. fsync() has reported any failure to write the bytes back.
    ::close(fd);
    if (!why.empty()) return fail(std::move(why));
    syncFolder(path.parent_path());
    return true;
}

namespace {

// A save takes milliseconds; one stuck on a hung disk holds its lock. A temporary file not
// written to for this long, and not locked, belongs to a save that ended before its rename.
constexpr std::int64_t kAbandonedAfterSeconds = std::int64_t{60} * 60;

// The time the file system stamps on a file written beside `path` now: on a network file
// system that of the host serving it, whose clock stamps every host's temporary files there.
// False when no file can be made there (and then none can be removed either).
bool fileSystemNow(const std::filesystem::path& path, timespec& now) {
    std::string name;
    std::string why;
    const int fd = createTemporary(path, name, why);
    if (fd < 0) return false;
    struct stat status {};
    const bool stamped = writeAll(fd, "-") && ::fstat(fd, &status) == 0;
    ::unlink(name.c_str());
    ::close(fd);
    now = status.st_mtim;
    return stamped;
}

// Whether no save can still rename the temporary file `file`: a regular file not written to
// since kAbandonedAfterSeconds before `now`, whose writer's lock is not held.
bool abandoned(const std::filesystem::path& file, const timespec& now) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    bool unused = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                  now.tv_sec - status.st_mtim.tv_sec >= kAbandonedAfterSeconds;
    // A file system without locks (ENOLCK, EINVAL) leaves the age to decide.
    if (unused && ::flock(fd, LOCK_SH | LOCK_NB) != 0) unused = errno != EWOULDBLOCK;
    ::close(fd);
    return unused;
}

}  // namespace

void removeLeftoverTemporaries(const std::filesystem::path& link) {
    std::error_code error;
    const std::filesystem::path path = fileNamedBy(link, error);
    if (error) return;
    const std::string prefix = path.filename().string() + ".tmp-";
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    std::vector<std::filesystem::path> candidates;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) continue;
        // "<pid>-<counter>"
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const std::size_t dash = rest.find('-');
        if (dash != std::string_view::npos && digits(rest.substr(0, dash)) &&
            digits(rest.substr(dash + 1)))
            candidates.push_back(entry.path());
    }
    timespec now{};
    if (candidates.empty() || !fileSystemNow(path, now)) return;
    for (const auto& file : candidates) {
        if (abandoned(file, now)) ::unlink(file.c_str());
    }
}

bool readSmallFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes,
                   std::string* reason, int* errorNumber) {
    bytes.clear();
    // Opening a named pipe for reading would wait for a writer: open without waiting and look
    // at what was opened before reading.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    int error = errno;
    const std::string why =
        fd < 0 ? systemError("cannot be opened: ") : readRegularFile(fd, maxBytes, bytes, error);
    if (fd >= 0) ::close(fd);
    if (why.empty()) return true;
    bytes.clear();
    if (reason != nullptr) *reason = why;
    if (errorNumber != nullptr) *errorNumber = error;
    return false;
}
