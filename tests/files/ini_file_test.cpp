// The INI store: its file format, the reader's rules on hand-edited and damaged files, and
// saving (folders made, failure reported, never a half-written file).

#include "files/ini_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/fsuid.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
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
// the file, what is wrong and what was done; a missing file is nothing to say.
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
        {"a link to nothing",
         [&] { std::filesystem::create_symlink(iniFolder / "gone.ini", iniPath()); },
         "cannot be opened: No such file or directory; the defaults are used" + keptNotSaved, ""},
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
        if (kept) {
            EXPECT_EQ(std::filesystem::symlink_status(iniPath()).type(), before);
        } else {
            EXPECT_NE(filestest::readFile(iniPath()).find("servername = ddm.example"),
                      std::string::npos);
        }
        if (*c.aside != '\0') {
            EXPECT_EQ(std::filesystem::file_size(iniFolder / c.aside, ignored), size);
            EXPECT_EQ(filestest::readFile(iniFolder / "Velmora.ini.unusable-1").size(),
                      c.aside == std::string("Velmora.ini.unusable-1") ? size : 7u);
        }
    }
    // What could be read of the random bytes is used, and saved again.
    EXPECT_NE(filestest::readFile(iniPath()).find("username = op"), std::string::npos);
}

// A process forked from this one (so of this program's name, unless `name` is given) that waits
// until it is ended with the object.
class ChildProcess {
public:
    explicit ChildProcess(const char* name = nullptr) {
        int named[2];
        if (::pipe(named) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            if (name != nullptr) ::prctl(PR_SET_NAME, name);
            const char byte = 1;
            if (::write(named[1], &byte, 1) == 1) {
                for (;;)
                    ::pause();
            }
            ::_exit(1);
        }
        // It has its name once it says so.
        char byte = 0;
        if (pid_ > 0 && ::read(named[0], &byte, 1) != 1) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        ::close(named[0]);
        ::close(named[1]);
    }
    ~ChildProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// The id of a process that has ended.
pid_t endedProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// A load removes the temporary files of saves that no running program may still write: the
// process named in the name has ended, or is another program; those of this process and of a
// running one of this program's name stay, and so does every other file.
TEST_F(IniFileTest, ALoadRemovesTheTemporaryFilesOfEndedSaves) {
    const std::filesystem::path iniFolder = iniPath().parent_path();
    std::filesystem::create_directories(iniFolder);
    const ChildProcess sameProgram;
    const ChildProcess otherProgram("other");
    ASSERT_GT(sameProgram.pid(), 0);
    ASSERT_GT(otherProgram.pid(), 0);
    const auto temporary = [](pid_t pid) {
        return "Velmora.ini.tmp-" + std::to_string(pid) + "-0";
    };
    const std::vector<std::string> kept = {
        "Other.ini.tmp-" + std::to_string(endedProcess()) + "-0",
        "Velmora.ini.tmp-x-0",
        "Velmora.ini.unusable-1",
        temporary(::getpid()),
        temporary(sameProgram.pid()),
    };
    const std::vector<std::string> removed = {temporary(endedProcess()),
                                              temporary(otherProgram.pid())};
    for (const auto& names : {kept, removed}) {
        for (const std::string& name : names)
            filestest::writeFile(iniFolder / name, "x");
    }
    IniFile store(L"Velmora.ini");
    store.load();
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filestest::fileNames(iniFolder), expected);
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
