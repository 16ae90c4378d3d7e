#pragma once

// Writing a whole file so that it is either the old file or the complete new one: the bytes go
// to a temporary file beside it, which is flushed to the disk and then renamed over the
// target. A crash or a full disk in between leaves the old file as it was.

#include <filesystem>
#include <string>
#include <string_view>

// Writes `bytes` as the whole content of `path`; when `path` is a symbolic link, of the file it
// names (the link stays). False when any step failed (the folder is missing or not writable,
// the disk is full, the rename was refused, the link names nothing); the temporary file is
// then removed, the target is unchanged and `reason` (when given) says which step failed and
// why, e.g. "cannot be written: No space left on device".
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* reason = nullptr);

// Removes the temporary files that writeFileAtomically(path) left beside the file (of a
// process that ended during a save): each names the process that wrote it, and one of a process
// that may still be saving (this one, or a running one of this user with this program's name)
// is kept.
void removeLeftoverTemporaries(const std::filesystem::path& path);

// Reads a whole regular file of at most `maxBytes` bytes into `bytes`. False when it cannot be
// opened or read, is larger than that, or is no regular file: a named pipe, a device or a
// folder is refused before anything is read from it, so it cannot block the reader. Then
// `reason` (when given) says why, e.g. "not a regular file".
bool readSmallFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& bytes,
                   std::string* reason = nullptr);
