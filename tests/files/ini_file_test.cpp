// The INI store: its file format, the reader's rules on hand-edited and damaged files, and
// saving (folders made, failure reported, never a half-written file).

#include "files/ini_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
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

// Something at the path that could not be read is never written over, whatever the store
// holds by then; a missing file is created.
TEST_F(IniFileTest, AFileThatCouldNotBeReadIsNotSavedOver) {
    const std::filesystem::path folder = iniPath().parent_path();
    std::error_code ignored;
    struct Case {
        const char* what;
        std::function<void()> make;
        bool saved;
    };
    const Case cases[] = {
        {"missing", [] {}, true},
        {"over 1 MiB",
         [&] { filestest::writeFile(iniPath(), std::string((std::size_t{1} << 20) + 1, ';')); },
         false},
        {"a link to nothing",
         [&] { std::filesystem::create_symlink(folder / "gone.ini", iniPath()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        c.make();
        const auto before = std::filesystem::symlink_status(iniPath()).type();
        const std::uintmax_t size = std::filesystem::file_size(iniPath(), ignored);
        IniFile store(L"Velmora.ini");
        store.load();
        store.addSection(L"ddm");
        store.setValue(L"ddm", L"servername", L"ddm.example");
        EXPECT_EQ(store.save(), c.saved);
        if (c.saved) {
            EXPECT_NE(filestest::readFile(iniPath()).find("servername = ddm.example"),
                      std::string::npos);
        } else {
            EXPECT_EQ(std::filesystem::symlink_status(iniPath()).type(), before);
            EXPECT_EQ(std::filesystem::file_size(iniPath(), ignored), size);
        }
    }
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
