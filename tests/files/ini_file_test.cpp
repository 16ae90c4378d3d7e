// The INI store: its file format, the reader's rules on hand-edited and damaged files, and
// saving (folders made, failure reported, never a half-written file).

#include "files/ini_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <system_error>

#include "tests/files/files_test_support.h"
#include "tests/platform/stderr_capture.h"

namespace {

// A store whose local application-data folder is a fresh temporary folder.
class IniFileTest : public testing::Test {
protected:
    void SetUp() override {
        const char* old = getenv("XDG_DATA_HOME");
        if (old != nullptr) oldDataHome_ = old;
        hadDataHome_ = old != nullptr;
        setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
    }
    void TearDown() override {
        if (hadDataHome_) {
            setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
    }
    std::filesystem::path iniPath() const {
        return folder / "Harbrook" / "Velmora" / "Velmora.ini";
    }
    IniFile parsed(std::string_view bytes) const {
        IniFile store(L"Velmora.ini");
        store.parse(bytes);
        return store;
    }

    filestest::TempFolder folder;

private:
    std::string oldDataHome_;
    bool hadDataHome_ = false;
};

TEST_F(IniFileTest, SavesSortedWithCrLfAndMakesTheFolders) {
    IniFile store(L"Velmora.ini");
    EXPECT_EQ(store.path(), iniPath());
    store.addSection(L"window");
    store.setValue(L"window", L"posTop", L"10");
    store.setValue(L"window", L"posLeft", L"-4");
    store.addSection(L"ddm");
    store.setValue(L"ddm", L"servername", L"ddm.example");
    store.setValue(L"ddm", L"username", L"J\u00f6rg");
    ASSERT_TRUE(store.save());
    EXPECT_EQ(filestest::readFile(iniPath()),
              "; Harbrook Initialization File\r\n"
              "\r\n[ddm]\r\n"
              "    servername = ddm.example\r\n"
              "    username = J\xc3\xb6rg\r\n"
              "\r\n[window]\r\n"
              "    posLeft = -4\r\n"
              "    posTop = 10\r\n");
    EXPECT_EQ(filestest::fileNames(iniPath().parent_path()),
              std::vector<std::string>{"Velmora.ini"});

    IniFile loaded(L"Velmora.ini");
    loaded.load();
    EXPECT_EQ(loaded.sections(), store.sections());
}

TEST_F(IniFileTest, AStoreWithoutSectionsWritesNothing) {
    IniFile store(L"Velmora.ini");
    EXPECT_TRUE(store.save());
    EXPECT_FALSE(std::filesystem::exists(folder / "Harbrook"));

    std::filesystem::create_directories(iniPath().parent_path());
    filestest::writeFile(iniPath(), "kept");
    EXPECT_TRUE(store.save());
    EXPECT_EQ(filestest::readFile(iniPath()), "kept");
}

// The trace names the file and why it was not saved.
TEST_F(IniFileTest, AFailedSaveIsReportedAndKeepsTheOldFile) {
    std::filesystem::create_directories(iniPath().parent_path());
    filestest::writeFile(iniPath(), "old");
    IniFile store(L"Velmora.ini");
    store.addSection(L"ddm");
    const StderrCapture trace;
    {
        const filestest::FileSizeLimit disk(8);  // a disk that fills up during the save
        EXPECT_FALSE(store.save());
    }
    EXPECT_EQ(filestest::readFile(iniPath()), "old");
    EXPECT_EQ(filestest::fileNames(iniPath().parent_path()),
              std::vector<std::string>{"Velmora.ini"});
    EXPECT_NE(trace.text().find(iniPath().string() + ": not saved: cannot be written: " +
                                std::generic_category().message(EFBIG)),
              std::string::npos)
        << trace.text();

    // "Harbrook" is a file, not a folder: the folders cannot be made.
    std::filesystem::remove_all(folder / "Harbrook");
    filestest::writeFile(folder / "Harbrook", "");
    EXPECT_FALSE(store.save());
    EXPECT_NE(trace.text().find(iniPath().string() + ": not saved: the folder " +
                                iniPath().parent_path().string() + " cannot be made"),
              std::string::npos)
        << trace.text();
}

TEST_F(IniFileTest, ReaderRules) {
    const struct {
        const char* name;
        std::string file;
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    } cases[] = {
        {"blanks vanish from names and values", "[ My Section ]\r\n ser ver =  a b c\r\n",
         L"MySection", L"server", L"abc"},
        {"tabs stay", "[s]\r\n\tkey\t= a\tb\r\n", L"s", L"key\t", L"a\tb"},
        {"a value line takes the key last read", "[s]\r\nk = 1\r\n= x\r\n", L"s", L"k", L"x"},
        {"a key without '=' runs into the next lines", "[s]\r\nab\r\ncd = v\r\n", L"s", L"ab\r\ncd",
         L"v"},
        {"a comment is skipped", "[s]\r\n; k = 1\r\nk = 2\r\n", L"s", L"k", L"2"},
        {"the last of duplicate keys wins", "[s]\r\nk = 1\r\nk = 2\r\n", L"s", L"k", L"2"},
        {"a header without ']' ends at its line", "[s\r\nk = 1\r\n", L"s", L"k", L"1"},
        {"UTF-8 keys and values", "[s]\r\n\xc3\xa9t\xc3\xa9 = \xe4\xb8\xad\r\n", L"s",
         L"\u00e9t\u00e9", L"\u4e2d"},
        {"binary bytes around a good line",
         std::string("\x00\x01\r\n[s]\x07\r\nk = v\r\n\x00\x80", 19), L"s", L"k", L"v"},
        {"a byte-order mark before the first section", "\xEF\xBB\xBF[ddm]\r\nk = v\r\n", L"ddm",
         L"k", L"v"},
        {"backslashes are plain bytes in a file without the escapes line",
         "[s]\r\nk = DOMAIN\\user\\x41\r\n", L"s", L"k", L"DOMAIN\\user\\x41"},
        {"a file with the escapes line decodes them",
         "; Escapes: \\\\ is a backslash and \\xHH the byte of hexadecimal value HH\r\n"
         "[s\\x5D]\r\nk\\x3D = a\\x20\\\\x41\\xb\\x0D\\x0A\r\n",
         L"s]", L"k=", L"a \\x41\\xb\r\n"},
        {"a value keeps its first 1023 bytes",
         "[s]\r\nk = " + std::string(1 << 20, 'v') + "\r\nn = 2\r\n", L"s", L"n", L"2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IniFile store = parsed(c.file);
        EXPECT_TRUE(store.hasSection(c.section));
        EXPECT_EQ(store.getValue(c.section, c.key), c.value);
    }
    EXPECT_EQ(parsed("[s]\r\nk = " + std::string(5000, 'v')).getValue(L"s", L"k"),
              std::wstring(1023, L'v'));
}

// What the program writes it reads back as it wrote it, however often it is loaded and saved:
// control bytes, line ends, blanks and backslashes in values (and a ']' in a section name, an
// '=' or a leading ';' in a key) add no key or section, and the file is never set aside.
TEST_F(IniFileTest, WhatIsSavedReadsBackAsItWasWritten) {
    IniFile store(L"Velmora.ini");
    store.addSection(L"ddm");
    store.setValue(L"ddm", L"username", L"op\x1b[A");
    store.setValue(L"ddm", L"servername", L"host\r\n[window]\r\n    showCmd = 7");
    store.setValue(L"ddm", L"password", L"DOMAIN\\user\\x41\t\x7f");
    store.addSection(L"odd]name");
    store.setValue(L"odd]name", L";k=ey", L"");
    // Blanks are the one thing the reader drops, from every file.
    auto written = store.sections();
    std::erase(written.at(L"ddm").at(L"servername"), L' ');
    ASSERT_TRUE(store.save());
    for (int start = 0; start < 3; ++start) {
        SCOPED_TRACE(start);
        IniFile loaded(L"Velmora.ini");
        EXPECT_EQ(loaded.load(), "");
        EXPECT_EQ(loaded.sections(), written);
        EXPECT_EQ(filestest::fileNames(iniPath().parent_path()),
                  std::vector<std::string>{"Velmora.ini"});
        ASSERT_TRUE(loaded.save());
    }
}

// A named pipe is refused without waiting for a writer; a file over the limit is not read.
// Either way the store keeps its defaults and the trace names the file and the reason.
TEST_F(IniFileTest, WhatIsNotReadIsTracedWithItsReason) {
    std::filesystem::create_directories(iniPath().parent_path());
    const StderrCapture trace;
    IniFile store(L"Velmora.ini");
    EXPECT_TRUE(filestest::returnsOnAPipeWithoutWriter(iniPath(), [&] { store.load(); }));
    EXPECT_TRUE(store.sections().empty());
    EXPECT_NE(trace.text().find(iniPath().string() + ": not a regular file"), std::string::npos);

    std::filesystem::remove(iniPath());
    filestest::writeFile(iniPath(), "[ddm]\r\n" + std::string(std::size_t{1} << 20, ';'));
    store.load();
    EXPECT_TRUE(store.sections().empty());
    EXPECT_NE(trace.text().find(iniPath().string() + ": larger than 1048576 bytes"),
              std::string::npos);
}

// While it exists, this thread's file accesses are checked as those of user `nobody`, with the
// tree under `folder` made that user's: root, whose accesses ignore permissions, meets a file
// it may not read as a plain user does. Nothing for a plain user.
class AccessAsNobody {
public:
    explicit AccessAsNobody(const std::filesystem::path& folder) {
        if (::geteuid() != 0) return;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            ::lchown(entry.path().c_str(), kNobody, kNobody);
        ::chown(folder.c_str(), kNobody, kNobody);
        ::setfsgid(kNobody);
        ::setfsuid(kNobody);
        active_ = true;
    }
    ~AccessAsNobody() {
        if (!active_) return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    AccessAsNobody(const AccessAsNobody&) = delete;
    AccessAsNobody& operator=(const AccessAsNobody&) = delete;

private:
    static constexpr uid_t kNobody = 65534;
    bool active_ = false;
};

// A settings file that cannot be used is never lost: a regular file (too large, not readable,
// not text) is set aside under another name and the settings are saved anew; anything else
// there is kept as it is and not written over. Either way load() says so in one line that names
// the file, what is wrong and what was done; a missing file (also behind a link) is nothing to
// say, and the save makes it.
TEST_F(IniFileTest, AFileThatCannotBeUsedIsSetAsideOrKept) {
    const std::filesystem::path iniFolder = iniPath().parent_path();
    const std::string random("[ddm]\r\nusername = op\r\n\x00\x9f\xff\x01garbage\xc3", 30);
    std::error_code ignored;
    struct Case {
        const char* what;
        std::function<void()> make;
        // What load() says after "<file>: "; empty for nothing.
        std::string notice;
        // Where the old file is afterwards (empty: where it was).
        const char* aside;
    };
    const std::string keptNotSaved = ", and it is kept as it is: the settings are not saved";
    const std::string setAside = ", and it is set aside as Velmora.ini.unusable-";
    const Case cases[] = {
        {"missing", [] {}, "", ""},
        {"a folder", [&] { std::filesystem::create_directory(iniPath()); },
         "a folder, not a file; the defaults are used" + keptNotSaved, ""},
        {"a link into a folder that does not exist",
         [&] { std::filesystem::create_symlink(iniFolder / "gone" / "gone.ini", iniPath()); },
         "cannot be opened: No such file or directory; the defaults are used" + keptNotSaved, ""},
        // The first run with a link the user made, or a file an earlier run set aside behind
        // it: the save makes the file through the link.
        {"a link to a file not made yet",
         [&] { std::filesystem::create_symlink(iniFolder / "gone.ini", iniPath()); }, "", ""},
        {"over 1 MiB",
         [&] { filestest::writeFile(iniPath(), std::string(std::size_t{2} << 20, ';')); },
         "larger than 1048576 bytes; the defaults are used" + setAside +
             "1 before a new one is written",
         "Velmora.ini.unusable-1"},
        {"not readable",
         [&] {
             filestest::writeFile(iniPath(), "[ddm]\r\n");
             std::filesystem::permissions(iniPath(), std::filesystem::perms::none);
         },
         "cannot be opened: Permission denied; the defaults are used" + setAside +
             "1 before a new one is written",
         "Velmora.ini.unusable-1"},
        {"random bytes, with one set aside before",
         [&] {
             filestest::writeFile(iniFolder / "Velmora.ini.unusable-1", "earlier");
             filestest::writeFile(iniPath(), random);
         },
         "it holds bytes that are no text; what could be read of it is used" + setAside +
             "2 before a new one is written",
         "Velmora.ini.unusable-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(iniFolder);
        std::filesystem::create_directories(iniFolder);
        c.make();
        const auto before = std::filesystem::symlink_status(iniPath()).type();
        const std::uintmax_t size = std::filesystem::file_size(iniPath(), ignored);
        const StderrCapture output;
        setTraceEnabled(false);
        IniFile store(L"Velmora.ini");
        std::string notice;
        {
            const AccessAsNobody access(folder.path());
            notice = store.load();
        }
        EXPECT_EQ(notice, c.notice.empty() ? "" : iniPath().string() + ": " + c.notice);
        EXPECT_EQ(output.text(), "") << "the caller says it";
        store.addSection(L"ddm");
        store.setValue(L"ddm", L"servername", L"ddm.example");
        const bool kept = c.notice.find(keptNotSaved) != std::string::npos;
        EXPECT_EQ(store.save(), !kept);
        if (before != std::filesystem::file_type::not_found) {
            EXPECT_EQ(std::filesystem::symlink_status(iniPath()).type(), before);
        }
        if (!kept) {
            EXPECT_NE(filestest::readFile(iniPath()).find("servername = ddm.example"),
                      std::string::npos);
        }
        if (*c.aside != '\0') {
            EXPECT_EQ(std::filesystem::file_size(iniFolder / c.aside, ignored), size);
            // By size: a file set aside for its mode is not readable by a plain user.
            EXPECT_EQ(std::filesystem::file_size(iniFolder / "Velmora.ini.unusable-1", ignored),
                      c.aside == std::string("Velmora.ini.unusable-1") ? size : 7u);
        }
    }
    // What could be read of the random bytes is used, and saved again.
    EXPECT_NE(filestest::readFile(iniPath()).find("username = op"), std::string::npos);
}

// The id of a process that has ended.
pid_t endedProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// A load removes a temporary file only when no save can still rename it: not written to for
// over an hour and not locked by its writer. The pid its name holds means nothing: a writer in
// another pid namespace or on another host sharing the folder names pids that are not ours.
TEST_F(IniFileTest, ALoadRemovesOnlyTheTemporaryFilesOfAbandonedSaves) {
    const std::filesystem::path iniFolder = iniPath().parent_path();
    std::filesystem::create_directories(iniFolder);
    const pid_t ended = endedProcess();
    const auto temporary = [](pid_t pid, int n) {
        return "Velmora.ini.tmp-" + std::to_string(pid) + "-" + std::to_string(n);
    };
    const std::string writing = temporary(ended, 0);  // a save under way elsewhere
    const std::string locked = temporary(ended, 1);   // a save stuck on a slow disk
    const std::vector<std::string> keptOld = {
        "Other.ini.tmp-" + std::to_string(ended) + "-0",
        "Velmora.ini.tmp-x-0",
        "Velmora.ini.unusable-1",
        locked,
    };
    const std::vector<std::string> removed = {temporary(ended, 2), temporary(::getpid(), 0)};
    const auto twoHoursAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    for (const auto& names : {keptOld, removed}) {
        for (const std::string& name : names) {
            filestest::writeFile(iniFolder / name, "x");
            std::filesystem::last_write_time(iniFolder / name, twoHoursAgo);
        }
    }
    filestest::writeFile(iniFolder / writing, "x");
    const int lock = ::open((iniFolder / locked).c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    IniFile store(L"Velmora.ini");
    store.load();
    ::close(lock);
    std::vector<std::string> expected = keptOld;
    expected.push_back(writing);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filestest::fileNames(iniFolder), expected);
    // The save under way lands.
    EXPECT_EQ(::rename((iniFolder / writing).c_str(), iniPath().c_str()), 0);
}

// A settings file kept elsewhere behind a link is saved through the link, which stays.
TEST_F(IniFileTest, ALinkToTheFileIsSavedThroughAndKept) {
    const std::filesystem::path kept = folder / "elsewhere" / "Velmora.ini";
    std::filesystem::create_directories(kept.parent_path());
    filestest::writeFile(kept, "[ddm]\r\nusername = op\r\n");
    std::filesystem::create_directories(iniPath().parent_path());
    std::filesystem::create_symlink(kept, iniPath());
    IniFile store(L"Velmora.ini");
    store.load();
    store.setValue(L"ddm", L"servername", L"ddm.example");
    ASSERT_TRUE(store.save());
    EXPECT_TRUE(std::filesystem::is_symlink(iniPath()));
    const std::string saved = filestest::readFile(kept);
    EXPECT_NE(saved.find("username = op"), std::string::npos);
    EXPECT_NE(saved.find("servername = ddm.example"), std::string::npos);
}

// A linked settings file that cannot be used is set aside beside itself, not the link: the link
// stays and the save writes the new file through it.
TEST_F(IniFileTest, AnUnusableLinkedFileIsSetAsideBesideItself) {
    const std::filesystem::path linked = folder / "elsewhere" / "Velmora.ini";
    std::filesystem::create_directories(linked.parent_path());
    const std::string old = "[ddm]\r\nusername = op\x01\r\n";
    filestest::writeFile(linked, old);
    std::filesystem::create_directories(iniPath().parent_path());
    std::filesystem::create_symlink(linked, iniPath());
    IniFile store(L"Velmora.ini");
    const std::string aside = linked.string() + ".unusable-1";
    EXPECT_EQ(store.load(), iniPath().string() +
                                ": it holds bytes that are no text; what could be read of it is "
                                "used, and it is set aside as " +
                                aside + " before a new one is written");
    EXPECT_EQ(filestest::readFile(aside), old);
    store.setValue(L"ddm", L"servername", L"ddm.example");
    ASSERT_TRUE(store.save());
    EXPECT_TRUE(std::filesystem::is_symlink(iniPath()));
    EXPECT_EQ(filestest::fileNames(iniPath().parent_path()),
              std::vector<std::string>{"Velmora.ini"});
    EXPECT_NE(filestest::readFile(linked).find("servername = ddm.example"), std::string::npos);
}

// While it exists, this process can open no more files (EMFILE): a read that fails for a reason
// that passes, as EIO or ESTALE on a network folder do.
class NoFreeDescriptor {
public:
    NoFreeDescriptor() {
        getrlimit(RLIMIT_NOFILE, &previous_);
        const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowestFree);
        rlimit limited = previous_;
        limited.rlim_cur = static_cast<rlim_t>(lowestFree);
        setrlimit(RLIMIT_NOFILE, &limited);
    }
    ~NoFreeDescriptor() { setrlimit(RLIMIT_NOFILE, &previous_); }
    NoFreeDescriptor(const NoFreeDescriptor&) = delete;
    NoFreeDescriptor& operator=(const NoFreeDescriptor&) = delete;

private:
    rlimit previous_{};
};

// A file that could not be read for a passing reason is kept as it is, said so, and no save of
// the run writes over it: it may read well at the next start.
TEST_F(IniFileTest, AReadThatFailsForAPassingReasonKeepsTheFile) {
    std::filesystem::create_directories(iniPath().parent_path());
    const std::string old = "[ddm]\r\nusername = op\r\n";
    filestest::writeFile(iniPath(), old);
    IniFile store(L"Velmora.ini");
    std::string notice;
    {
        const NoFreeDescriptor exhausted;
        notice = store.load();
    }
    EXPECT_EQ(notice, iniPath().string() +
                          ": cannot be opened: " + std::generic_category().message(EMFILE) +
                          "; the defaults are used, and it is kept as it is: the settings are "
                          "not saved");
    store.addSection(L"ddm");
    EXPECT_FALSE(store.save());
    EXPECT_EQ(filestest::readFile(iniPath()), old);
    EXPECT_EQ(filestest::fileNames(iniPath().parent_path()),
              std::vector<std::string>{"Velmora.ini"});
}

TEST_F(IniFileTest, KeysOutsideAnExistingSectionAreDropped) {
    const IniFile store = parsed("k = 1\r\n[]\r\nj = 2\r\n[ddm]\r\nconnection = auto\r\n");
    EXPECT_EQ(store.sections().size(), 1u);
    EXPECT_EQ(store.getValue(L"ddm", L"connection"), L"auto");
    EXPECT_FALSE(store.hasSection(L"DDM"));
    EXPECT_EQ(store.getValue(L"DDM", L"connection"), L"");
}

TEST_F(IniFileTest, SetValueNeedsTheSection) {
    IniFile store(L"Velmora.ini");
    store.setValue(L"ddm", L"username", L"x");
    EXPECT_FALSE(store.hasSection(L"ddm"));
    EXPECT_EQ(store.getValue(L"ddm", L"username"), L"");
    store.addSection(L"ddm");
    store.setValue(L"ddm", L"username", L"x");
    store.addSection(L"ddm");  // adding again keeps the keys
    EXPECT_EQ(store.getValue(L"ddm", L"username"), L"x");
}

}  // namespace
