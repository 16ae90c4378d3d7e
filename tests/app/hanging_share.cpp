// A share that stops answering, for the run-script tests: a FUSE file system that shows folder
// BACKING at MOUNT, served by this process alone, one request at a time, for the calls that a
// program's save and its removal make (look, list, create, close, remove). Stopped (SIGSTOP), it
// answers nothing more, as a network share whose server went away: a call on the share waits until
// the server goes on, or until its caller is killed. SIGTERM, SIGINT or SIGHUP end it, and it
// unmounts the share as it ends.
//
//   velmora_hanging_share BACKING MOUNT
//
// It says why on standard error and ends with status 1 when the share cannot be mounted (no
// /dev/fuse, or one that is not the user's to open).

#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

std::string backing;

std::string inBacking(const char* path) {
    return backing + path;
}

int getAttributes(const char* path, struct stat* status, fuse_file_info* /*file*/) {
    return ::lstat(inBacking(path).c_str(), status) == 0 ? 0 : -errno;
}

int listFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t /*offset*/,
               fuse_file_info* /*file*/, fuse_readdir_flags /*flags*/) {
    DIR* folder = ::opendir(inBacking(path).c_str());
    if (folder == nullptr) return -errno;
    while (const dirent* entry = ::readdir(folder)) {
        if (fill(buffer, entry->d_name, nullptr, 0, static_cast<fuse_fill_dir_flags>(0)) != 0)
            break;
    }
    ::closedir(folder);
    return 0;
}

int create(const char* path, mode_t mode, fuse_file_info* file) {
    const int fd = ::open(inBacking(path).c_str(), file->flags | O_CLOEXEC, mode);
    if (fd < 0) return -errno;
    file->fh = static_cast<uint64_t>(fd);
    // Its close asks the server nothing, as a close with nothing to write back asks a network
    // share nothing: a process killed while the share hangs ends.
    file->noflush = 1;
    return 0;
}

int release(const char* /*path*/, fuse_file_info* file) {
    ::close(static_cast<int>(file->fh));
    return 0;
}

int removeFile(const char* path) {
    return ::unlink(inBacking(path).c_str()) == 0 ? 0 : -errno;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BACKING MOUNT\n", argv[0]);
        return 2;
    }
    backing = argv[1];
    fuse_operations operations{};
    operations.getattr = getAttributes;
    operations.readdir = listFolder;
    operations.create = create;
    operations.release = release;
    operations.unlink = removeFile;
    // In the foreground, single-threaded: a stopped process reads no request at all.
    char foreground[] = "-f";
    char singleThreaded[] = "-s";
    char* arguments[] = {argv[0], foreground, singleThreaded, argv[2], nullptr};
    return fuse_main(4, arguments, &operations, nullptr) == 0 ? 0 : 1;
}
