#pragma once

// PrivateFolder: a folder of the benchmark's own in a place every user shares (/tmp, /dev/shm).
// It is made fresh under a name nobody can guess beforehand (mkdtemp(3): "velmora-", the
// program's name, "-" and six random characters; mode 0700), so that whatever another user or
// an earlier run left in that place, at any name, is neither used nor written through; and it
// is removed with everything in it when the object ends, or when a signal that stops a run from
// outside (SIGINT, SIGTERM, SIGHUP) ends the process first. Nobody else may enter it, so
// nothing in it is a link that another planted, and the removal follows none.

#include <filesystem>
#include <optional>

class PrivateFolder {
public:
    // In `parent` (the temporary folder: $TMPDIR, else /tmp). Throws when it cannot be made:
    // a benchmark without its folder has nothing to measure.
    explicit PrivateFolder(
        const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
    int slot_ = -1;  // where the signal handler finds it; none when all are taken
};

// While it lives, $XDG_RUNTIME_DIR names a private folder when it named none: without one, a Qt
// program makes its runtime folder by a fixed name in the temporary folder ("runtime-<user>")
// and leaves it there. For the benchmarks that start Qt, or start programs that do.
class RuntimeFolder {
public:
    RuntimeFolder();
    ~RuntimeFolder();
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

private:
    std::optional<PrivateFolder> folder_;
};
