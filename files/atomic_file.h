#pragma once

// Writing a whole file so that it is either the old file or the complete new one: the bytes go
// to a temporary file beside it, which is flushed to the disk and then renamed over the
// target. A crash or a full disk in between leaves the old file as it was.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// The file that writing `path` writes: when `path` is a symbolic link (or a chain of them), the
// file it names, also when that file does not exist (yet); else `path` itself. `error` is set
// when a link cannot be read or the chain does not end (ELOOP).
std::filesystem::path fileNamedBy(const std::filesystem::path& path, std::error_code& error);

// Writes `bytes` as the whole content of `path`; when `path` is a symbolic link, of the file it
// names, which is made when it does not exist (the link stays). False when any step failed (the
// folder is missing or not writable, the disk is full, the rename was refused, the link cannot
// be followed); the temporary file is then removed, the target is unchanged and `reason` (when
// given) says which step failed and why, e.g. "cannot be written: No space left on device".
// The temporary file is held under an exclusive flock() until it is renamed, which tells
// removeLeftoverTemporaries() that a save is under way, from any process, pid namespace or host
// that shares the lock.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* reason = nullptr);

// Removes the temporary files that writeFileAtomically(path) left beside the file of a save
// that ended before its rename (a process killed during a save). Only a file that no save can
// still rename is removed: not written to for an hour, by the file system's own clock (that of
// the host serving the folder), and not locked by a writer. A pid in its name is never trusted:
// a writer in another pid namespace or on another host sharing the folder writes pids that mean
// nothing here.
void removeLeftoverTemporaries(const std::filesystem::path& path);

// Reads a whole regular file of at most `maxBytes` bytes into `bytes`. False when it cannot be
// opened or read, is larger than that, or is no regular file: a named pipe, a device or a
// folder is refused before anything is read from it, so it cannot block the reader. Then
// `reason` (when given) says why, e.g. "not a regular file", and `errorNumber` (when given) is
// the errno of the failed system call, 0 when the file itself was refused.
bool readSmallFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes,
                   std::string* reason = nullptr, int* errorNumber = nullptr);
