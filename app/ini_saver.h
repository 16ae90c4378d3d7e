#pragma once

// IniSaver: saves the INI store off the window thread. A save writes the file through a
// temporary one and flushes both to the disk, which a busy disk (a build writing beside the
// program) may take a long while to do: the window thread hands over a copy of the store and
// goes on, and the program's end waits for the saves at most until a bound, so that a slow
// disk never holds the end of the process. A save still under way then ends with the process:
// the file is the old one or the new one, never a part of either (a temporary file of the
// interrupted save may be left beside it, which a start removes once it has lain an hour). A
// second SIGTERM or SIGINT waits for a save under way (CloseCriticalSection).
//
// Threads: save() and waitUntil() on the window thread; each save runs on a thread of its own,
// one at a time and in the order they were asked for (a save asked while one runs waits, and
// only the latest copy asked meanwhile is written).

#include <chrono>
#include <memory>

class IniFile;

class IniSaver {
public:
    IniSaver();
    ~IniSaver();
    IniSaver(const IniSaver&) = delete;
    IniSaver& operator=(const IniSaver&) = delete;

    // Saves a copy of the store as it is now (IniFile::save), without waiting for the disk.
    void save(const IniFile& ini);
    // Waits until every save asked for has ended, at most until `deadline`; true when they have.
    bool waitUntil(std::chrono::steady_clock::time_point deadline);
    // Waits until the saves of every saver, also of one gone already, have ended, at most until
    // `deadline`; true when they have. For a caller that reads the file, or runs the program
    // again, in the same process.
    static bool waitForAllSaves(std::chrono::steady_clock::time_point deadline);

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared>& shared);
    // Shared with the thread of a save, which may outlive the saver.
    std::shared_ptr<Shared> shared_;
};
