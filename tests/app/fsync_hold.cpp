// A slow disk for the program, preloaded into it (LD_PRELOAD): with VELMORA_FSYNC_HOLD naming a
// folder that holds "armed", fsync() of a regular file makes "held" there and returns only once
// "released" is there too, as a slow USB disk or a busy network home holds a save's flush.
// Everything else passes.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern "C" int fsync(int fd) {
    struct stat status {};
    const char* folder = std::getenv("VELMORA_FSYNC_HOLD");
    if (folder != nullptr && ::access((std::string(folder) + "/armed").c_str(), F_OK) == 0 &&
        ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const std::string held = std::string(folder) + "/held";
        const std::string released = std::string(folder) + "/released";
        const int made = ::open(held.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (made >= 0) ::close(made);
        while (::access(released.c_str(), F_OK) != 0)
            ::usleep(5000);
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}
