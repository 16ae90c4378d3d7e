#pragma once

// IniSaver: saves the INI store off the window thread. A save writes the file through a
// temporary one and flushes both to the disk, which a busy disk (a build writing beside the
// program, a slow USB disk, a busy network home) may take a long while to do: the window thread
// hands over a copy of the store and goes on. A save that has begun ends before the process
// does, however long the disk takes: the program's end waits for every save (waitForAllSaves),
// on every way it ends but SIGKILL: after the main dialog, from an exit() under the run
// (EndOnExit), and a second SIGTERM or SIGINT waits for it too (CloseCriticalSection). So the
// file is the new one, never the old one with a temporary file beside it.
//
// Threads: save() on the window thread; each save runs on a thread of its own, one at a time
// and in the order they were asked for (a save asked while one runs waits, and only the latest
// copy asked meanwhile is written).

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
    // Waits until the saves of every saver, also of one gone already, have ended, at most until
    // `deadline`; true when they have. For a caller that reads the file, or runs the program
    // again, in the same process.
    static bool waitForAllSaves(std::chrono::steady_clock::time_point deadline);
    // The same, however long the disk takes: for the end of the process, where no window is left
    // to serve.
    static void waitForAllSaves();

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared>& shared);
    // Shared with the thread of a save, which may outlive the saver.
    std::shared_ptr<Shared> shared_;
};
