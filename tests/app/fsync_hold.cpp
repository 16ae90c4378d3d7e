// A slow disk for the program, preloaded into it (LD_PRELOAD): with VELMORA_FSYNC_HOLD naming a
// folder that holds "armed", every flush of a regular file or of a folder (fsync(), fdatasync())
// is held, as a slow USB disk or a busy network home holds a save's flushes: the n-th flush held
// (from 1) makes "held" and "held-<n>" there and returns only once "released" or "released-<n>"
// is there too. Everything else passes.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace {

bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

void touch(const std::string& path) {
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (made >= 0) ::close(made);
}

// Holds a flush of `fd` while the test says so.
void hold(int fd) {
    static std::atomic<unsigned> held{0};
    struct stat status {};
    const char* folder = std::getenv("VELMORA_FSYNC_HOLD");
    if (folder == nullptr || !exists(std::string(folder) + "/armed") || ::fstat(fd, &status) != 0 ||
        !(S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)))
        return;
    const std::string suffix = "-" + std::to_string(held.fetch_add(1) + 1);
    const std::string released = std::string(folder) + "/released";
    const std::string releasedThis = released + suffix;
    touch(std::string(folder) + "/held" + suffix);
    touch(std::string(folder) + "/held");
    while (!exists(released) && !exists(releasedThis))
        ::usleep(5000);
}

}  // namespace

extern "C" int fsync(int fd) {
    hold(fd);
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
    hold(fd);
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}
