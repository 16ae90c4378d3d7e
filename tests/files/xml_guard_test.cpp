// Files from outside that the XML reader refuses without exhausting memory or the stack:
// entity definitions, a file over the size limit, deep nesting, malformed text and binary
// data. The configuration file reports each as a load failure.

#include <gtest/gtest.h>

#include <string>

#include "files/device_config_file.h"
#include "files/xml_document.h"
#include "tests/files/files_test_support.h"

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

TEST(XmlGuards, ModerateNestingAndCharacterReferencesAreRead) {
    tinyxml2::XMLDocument document;
    EXPECT_TRUE(parseXmlDocument(document, nested(20)));
    ASSERT_TRUE(parseXmlDocument(document, "<device name=\"&#x4E2D;&amp;\" model=\"614\"/>"));
    EXPECT_EQ(wideXmlText(document.FirstChildElement("device")->Attribute("name")), L"\u4E2D&");
}

}  // namespace
