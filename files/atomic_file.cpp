#include "files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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

}  // namespace

bool writeFileAtomically(const std::filesystem::path& link, std::string_view bytes,
                         std::string* reason) {
    const auto fail = [reason](std::string why) {
        if (reason != nullptr) *reason = std::move(why);
        return false;
    };
    // A link is written through: the file it names is replaced and the link stays, as the
    // user who made it expects.
    std::filesystem::path path = link;
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(link, error))) {
        path = std::filesystem::canonical(link, error);
        if (error) return fail("the link names no file: " + error.message());
    }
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
