// Files from outside that the XML reader refuses without exhausting memory or the stack:
// entity definitions, a file over the size limit, deep nesting, malformed text and binary
// data. The configuration file reports each as a load failure. Named pipes in place of any of
// the XML files are refused without waiting for a writer; each refusal names the file and
// the reason.

#include <gtest/gtest.h>

#include <string>

#include "files/device_config_file.h"
#include "files/venue_view_file.h"
#include "files/xml_base_file.h"
#include "files/xml_document.h"
#include "platform/text_encoding.h"
#include "tests/files/files_test_support.h"
#include "tests/platform/stderr_capture.h"

namespace {

std::string nested(int depth) {
    std::string text = "<device name=\"a\" model=\"614\">";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text + "</device>";
}

std::string oversized() {
    std::string text = "<device name=\"a\" model=\"614\"><system>";
    text.append(kMaxXmlFileBytes, 'x');
    return text + "</system></device>";
}

TEST(XmlGuards, RefusedFilesAreLoadFailures) {
    const struct {
        const char* name;
        std::string xml;
    } cases[] = {
        {"entity definitions",
         "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
         "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>"
         "<device name=\"&lol2;\" model=\"614\"/>"},
        {"over the size limit", oversized()},
        {"nested too deep", nested(5000)},
        {"unclosed element", "<device name=\"a\" model=\"614\"><system>"},
        {"binary data", std::string("\x00\xff<device\x01\x02", 10)},
        {"two roots of text", "<device name=\"a\" model=\"614\"/>tail<"},
    };
    filestest::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        filestest::writeFile(folder / "file.xml", c.xml);
        DeviceConfigFile file;
        EXPECT_EQ(file.open(folder / "file.xml"), ConfigLoadFailure);
    }
}

TEST(XmlGuards, NamedPipesAreRefusedWithoutWaitingAndTheReasonIsGiven) {
    filestest::TempFolder folder;
    const StderrCapture trace;
    VenueViewRegistry registry;
    EXPECT_TRUE(filestest::returnsOnAPipeWithoutWriter(folder / "VenueViews.xml", [&] {
        EXPECT_FALSE(VenueViewFile(registry, folder.path()).load());
    }));
    EXPECT_NE(trace.text().find("\nFailed to open: Venue View\n" + folder.path().string() + "\n" +
                                (folder / "VenueViews.xml").string() + "\n" +
                                (folder / "VenueViews.xml").string() + ": not a regular file\n"),
              std::string::npos);
    EXPECT_TRUE(filestest::returnsOnAPipeWithoutWriter(
        folder / "Factory.xml", [&] { EXPECT_FALSE(FactoryFile(folder.path()).load()); }));
    EXPECT_NE(trace.text().find((folder / "Factory.xml").string() + ": not a regular file"),
              std::string::npos);
    DeviceConfigFile file;
    EXPECT_TRUE(filestest::returnsOnAPipeWithoutWriter(folder / "config.xml", [&] {
        EXPECT_EQ(file.open(folder / "config.xml"), ConfigLoadFailure);
    }));
    EXPECT_EQ(
        file.resultMessage(ConfigLoadFailure),
        L"Load file failure\n\n" + (folder / "config.xml").wstring() + L":\nnot a regular file");
}

TEST(XmlGuards, EachRefusalNamesItsReason) {
    const struct {
        const char* name;
        std::string xml;  // empty: a folder in the file's place
        const char* reason;
    } cases[] = {
        {"over the size limit", oversized(), "larger than 4194304 bytes"},
        {"a folder", "", "a folder, not a file"},
        {"entity definitions", "<!DOCTYPE v [<!ENTITY e \"x\">]><venue_views/>",
         "has a document type declaration"},
        {"unclosed element", "<venue_views><view>", "not well-formed XML: "},
        {"another root", "<views/>", "has no \"venue_views\" element"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        filestest::TempFolder folder;
        const std::filesystem::path path = folder / "VenueViews.xml";
        if (c.xml.empty()) {
            std::filesystem::create_directory(path);
        } else {
            filestest::writeFile(path, c.xml);
        }
        const StderrCapture trace;
        VenueViewRegistry registry;
        EXPECT_FALSE(VenueViewFile(registry, folder.path()).load());
        EXPECT_NE(trace.text().find(path.string() + ": " + c.reason), std::string::npos)
            << trace.text();
        DeviceConfigFile file;
        if (c.name != std::string("another root")) {
            ASSERT_EQ(file.open(path), ConfigLoadFailure);
            EXPECT_NE(file.resultMessage(ConfigLoadFailure).find(fromUtf8(c.reason)),
                      std::wstring::npos);
        }
    }
}

TEST(XmlGuards, ModerateNestingAndCharacterReferencesAreRead) {
    tinyxml2::XMLDocument document;
    EXPECT_TRUE(parseXmlDocument(document, nested(20)));
    ASSERT_TRUE(parseXmlDocument(document, "<device name=\"&#x4E2D;&amp;\" model=\"614\"/>"));
    EXPECT_EQ(wideXmlText(document.FirstChildElement("device")->Attribute("name")), L"\u4E2D&");
}

}  // namespace
