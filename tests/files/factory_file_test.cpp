// "Factory.xml": factory mode follows the text of "factory_mode", read exactly as written.

#include <gtest/gtest.h>

#include <atomic>

#include "files/xml_base_file.h"
#include "tests/files/files_test_support.h"

namespace {

// Loading and enabling are separate results: a factory root without the mode element, or with
// another text in it, still loads. Case is ignored, so TRUE enables the mode, but blanks are not
// trimmed, so " true" does not. Another root name, an unclosed root or no file makes load() return
// false.
TEST(FactoryFile, ModeFollowsTheFile) {
    const struct {
        const char* xml;  // null: no file
        bool loads;
        bool mode;
    } cases[] = {
        {"<?xml version=\"1.0\"?><factory><factory_mode>true</factory_mode></factory>", true, true},
        {"<factory><factory_mode>TRUE</factory_mode></factory>", true, true},
        {"<factory><factory_mode> true</factory_mode></factory>", true, false},
        {"<factory><factory_mode>yes</factory_mode></factory>", true, false},
        {"<factory><factory_mode/></factory>", true, false},
        {"<factory/>", true, false},
        {"<factories><factory_mode>true</factory_mode></factories>", false, false},
        {"<factory><factory_mode>true</factory_mode>", false, false},
        {nullptr, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml ? c.xml : "no file");
        filestest::TempFolder folder;
        if (c.xml != nullptr) filestest::writeFile(folder / "Factory.xml", c.xml);
        // Declared before the file object that takes its address, so it outlives that object.
        std::atomic<bool> g_factoryMode{false};
        FactoryFile file(folder.path(), &g_factoryMode);
        EXPECT_EQ(file.load(), c.loads);
        EXPECT_EQ(g_factoryMode.load(), c.mode);
    }
}

// Compares only the last three parts of the default path, so the folders above them may differ
// between systems.
TEST(FactoryFile, LivesInTheInstalledProgramsFolder) {
    const FactoryFile file;
    EXPECT_EQ(file.path().filename(), "Factory.xml");
    EXPECT_EQ(file.folder().filename(), "Velmora");
    EXPECT_EQ(file.folder().parent_path().filename(), "Harbrook");
}

}  // namespace
