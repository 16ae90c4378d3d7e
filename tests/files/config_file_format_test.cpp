// Configuration files written by hand from the format's element and attribute names, read into
// devices; the results of opening; the compatibility checks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/device_config_file.h"
#include "models/model_factory.h"
#include "tests/files/files_test_support.h"

namespace {

using T = SettingsListType;

// The third string, "default-1", is what a save writes as the root's name attribute; a test that
// needs another name builds its device itself.
DevicePtr makeDevice(std::wstring_view model) {
    return createDeviceModel(
        {L"Harbrook", L"device-1", L"default-1", std::wstring(model), L"product", false, true});
}

// One setting the file should have set (or left alone).
struct Expected {
    T type;
    // Counts from 0 where the file counts from 1: engine="2" channel="3" in a file is {1, -1, 2}
    // here, with -1 for a part the list does not use. Output buses differ, as the file holds the
    // bus number: channel="24" is {-1, -1, 0} on the 838.
    SettingsKey key;
    int id;
    // The number behind the file's text: "48 dB" is 48, "Full Mute" is 255 and "Mic" is 0. It is
    // not compared when text is set.
    int value;              // for a value setting
    const wchar_t* text{};  // for a text setting
};

struct HandWrittenCase {
    // Becomes part of the test's name, so googletest needs it unique and made of letters, digits
    // and underscores.
    const char* name;
    const wchar_t* model;
    const char* xml;
    std::vector<Expected> expected;
    // Settings whose text matched no option, in the order they are reported. Elements passed over
    // for their channel, engine or group number do not belong here.
    std::vector<UnmatchedSetting> unmatched;
};

// A skipped element is shown by a setting that keeps its value. In the first case input channels
// 0, -1 and 3 all say Disabled, yet both real channels stay at 0 and only hot_mic is reported. In
// the last case -2147483648 is the smallest 32-bit int, so taking 1 from it to get a position
// would overflow, and 99999999999 does not fit such an int at all.
const HandWrittenCase kCases[] = {
    {"ConsoleWithBadChannelsAndAnUnknownLabel",
     L"614",
     R"(<?xml version="1.0" encoding="utf-8"?>
<device name="M614-0a1b2c" model="614" version="2.1">
  <mic_pre channel="1">
    <source>Mic</source>
    <mic><gain>30 dB</gain></mic>
    <headset><gain>48 dB</gain></headset>
  </mic_pre>
  <input_channel channel="0"><channel_function>Disabled</channel_function></input_channel>
  <input_channel channel="-1"><channel_function>Disabled</channel_function></input_channel>
  <input_channel channel="3"><channel_function>Disabled</channel_function></input_channel>
  <input_channel channel="2"><ifb_attenuation>Full Mute</ifb_attenuation></input_channel>
  <headphone><route channel="2">Left</route><route channel="1">Off</route></headphone>
  <buttons><main>Independent</main></buttons>
  <system><hot_mic>Sometimes</hot_mic><slow_down>4 seconds</slow_down></system>
</device>)",
     {
         {T::MicPre, {-1, -1, 0}, 0, 0},        // source "Mic"
         {T::MicPre, {-1, -1, 0}, 13, 48},      // the headset gain; "mic" has no setting here
         {T::MicPre, {-1, -1, 0}, 14, 0},       // headset power: not in the file
         {T::InputChannel, {-1, -1, 0}, 3, 0},  // channels 0, -1 and 3 are passed over
         {T::InputChannel, {-1, -1, 1}, 3, 0},
         {T::InputChannel, {-1, -1, 1}, 4, 255},  // "Full Mute"
         {T::Headphone, {}, 0, 3},                // route channel="1": "Off"
         {T::Headphone, {}, 1, 0},                // route channel="2": "Left"
         {T::Buttons, {}, 16, 17},                // "Independent"
         {T::System, {}, 11, 0},                  // "Sometimes" matches nothing: kept
         {T::System, {}, 39, 4},
     },
     {{L"hot_mic", L"Sometimes"}}},
    {"OutputBusesByBusNumberButtonsByAttribute",
     L"838",
     R"(<?xml version="1.0" encoding="utf-8"?>
<device name="M838-1" model="838" version="1.0">
  <output_bus channel="25"><left_source>Rx Ch2</left_source></output_bus>
  <output_bus channel="24"><left_source>Rx Ch1</left_source></output_bus>
  <buttons>
    <button channel="2">Latching</button>
    <button>Latching</button>
    <button channel="1">Disabled</button>
  </buttons>
  <system><tally_override2>On</tally_override2></system>
</device>)",
     {
         {T::OutputBus, {-1, -1, 0}, 0, 10},  // bus 24 is at position 0
         {T::OutputBus, {-1, -1, 1}, 0, 11},
         {T::Buttons, {}, 0, 4},
         {T::Buttons, {}, 1, 2},
         {T::System, {}, 25, 0},
         {T::System, {}, 26, 1},
     },
     {}},
    {"TheFirstOfSameNamedSettingsCounts",
     L"838",
     R"(<?xml version="1.0" encoding="utf-8"?>
<device name="M838-1" model="838" version="1.0">
  <system><tally_override2>On</tally_override2><tally_override2>Off</tally_override2></system>
</device>)",
     {{T::System, {}, 26, 1}},
     {}},
    {"AudioEnginesGroupsAndChannels",
     L"8577A-02",
     R"(<?xml version="1.0" encoding="utf-8"?>
<device name="M8577-7" model="8577A-02" version="1.0">
  <audio_engine engine="2" group="-1" channel="-1"><ifb_atten>Full Mute</ifb_atten></audio_engine>
  <audio_engine engine="0" group="-1" channel="-1"><ifb_atten>0 dB</ifb_atten></audio_engine>
  <hbae_group engine="1" group="2" channel="-1"><mode>Summing Bus</mode><label>Stage</label></hbae_group>
  <hbae_group engine="1" channel="-1"><mode>Pass-Thru</mode></hbae_group>
  <hbae_channel engine="3" group="-1" channel="1"><label>Elsewhere</label></hbae_channel>
  <hbae_channel engine="2" group="-1" channel="3"><label>St&#228;nder &amp; Pult</label></hbae_channel>
</device>)",
     {
         {T::AudioEngine, {0, -1, -1}, 3, 15},  // engine="0" and engine 1 untouched
         {T::AudioEngine, {1, -1, -1}, 3, 255},
         {T::EngineGroup, {0, 0, -1}, 0, 0},  // a group without "group" is passed over
         {T::EngineGroup, {0, 1, -1}, 0, 3},
         {T::EngineGroup, {0, 1, -1}, 2, 0, L"Stage"},
         {T::EngineChannel, {1, -1, 2}, 0, 0, L"St\u00e4nder & Pult"},
         {T::EngineChannel, {0, -1, 0}, 0, 0, L"Ch1"},
     },
     {}},
    // Numbers that fit no key part are passed over; the elements after them are still read.
    {"NumbersOutOfRangeArePassedOver",
     L"8577A-02",
     R"(<?xml version="1.0" encoding="utf-8"?>
<device name="M8577-7" model="8577A-02" version="1.0">
  <hbae_group engine="1" group="-2147483648" channel="-1"><mode>Summing Bus</mode></hbae_group>
  <hbae_group engine="1" group="-2" channel="-1"><mode>Summing Bus</mode></hbae_group>
  <hbae_group engine="1" group="99999999999" channel="-1"><mode>Summing Bus</mode></hbae_group>
  <hbae_group engine="1" group="2" channel="-1"><label>Stage</label></hbae_group>
  <hbae_channel engine="1" group="-1" channel="-2147483648"><label>Lost</label></hbae_channel>
  <hbae_channel engine="-2147483648" group="-1" channel="1"><label>Lost</label></hbae_channel>
  <hbae_channel engine="1" group="-1" channel="2"><label>Second</label></hbae_channel>
</device>)",
     {
         {T::EngineGroup, {0, 1, -1}, 0, 0},
         {T::EngineGroup, {0, 1, -1}, 2, 0, L"Stage"},
         {T::EngineChannel, {0, -1, 0}, 0, 0, L"Ch1"},
         {T::EngineChannel, {0, -1, 1}, 0, 0, L"Second"},
     },
     {}},
};

class HandWrittenFile : public testing::TestWithParam<HandWrittenCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, HandWrittenFile, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening and applying are two steps: open() reads the file and its identity, applyAllSettings()
// carries the settings into the device given to the constructor. The device and the unmatched list
// are inspected only after both.
TEST_P(HandWrittenFile, ReadsIntoTheDevice) {
    const HandWrittenCase& c = GetParam();
    filestest::TempFolder folder;
    filestest::writeFile(folder / "file.xml", c.xml);
    DevicePtr device = makeDevice(c.model);
    ASSERT_NE(device, nullptr);
    // The constructor's path stays empty because nothing is saved here; open() gets its own path.
    DeviceConfigFile file({}, device.get());
    ASSERT_EQ(file.open(folder / "file.xml"), ConfigSuccess);
    EXPECT_EQ(file.identity().modelNumber, c.model);
    file.applyAllSettings();
    for (const Expected& e : c.expected) {
        SCOPED_TRACE(testing::Message()
                     << "type " << static_cast<int>(e.type) << " key " << e.key.engine << "/"
                     << e.key.group << "/" << e.key.channel << " id " << e.id);
        const HBSettingsList* list = device->getSettingsList(e.type, e.key);
        ASSERT_NE(list, nullptr);
        if (e.text != nullptr) {
            EXPECT_EQ(list->getStoredText(e.id), e.text);
        } else {
            EXPECT_EQ(list->getInt(e.id), e.value);
        }
    }
    // The loop below indexes the reported list by the expected size and would run past the end of
    // a shorter one, so a difference in size has to end the test here.
    ASSERT_EQ(file.unmatchedSettings().size(), c.unmatched.size());
    for (std::size_t i = 0; i < c.unmatched.size(); ++i) {
        EXPECT_EQ(file.unmatchedSettings()[i].element, c.unmatched[i].element);
        EXPECT_EQ(file.unmatchedSettings()[i].text, c.unmatched[i].text);
    }
}

// No device is needed to judge the root. A root without a name gives ConfigInvalidName and no
// model, though its model attribute says 614. A root called venue opens with success but yields no
// model. An unclosed element, an empty file and a missing file all give ConfigLoadFailure.
TEST(ConfigFileOpen, ResultsOfTheRootAttributes) {
    const struct {
        const char* xml;
        ConfigFileResult result;
        const wchar_t* model;
    } cases[] = {
        {R"(<device name="a" model="614" version="1.0"/>)", ConfigSuccess, L"614"},
        {R"(<device model="614" version="1.0"/>)", ConfigInvalidName, L""},
        {R"(<device name="a" model="" version="1.0"/>)", ConfigInvalidModel, L""},
        {R"(<venue name="a" model="614"/>)", ConfigSuccess, L""},  // no device root: no model
        {R"(<device name="a" model="614">)", ConfigLoadFailure, L""},
        {"", ConfigLoadFailure, L""},
    };
    filestest::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml);
        filestest::writeFile(folder / "file.xml", c.xml);
        // A new object per case, so no model number from an earlier round can satisfy the check.
        DeviceConfigFile file;
        EXPECT_EQ(file.open(folder / "file.xml"), c.result);
        EXPECT_EQ(file.identity().modelNumber, c.model);
    }
    DeviceConfigFile missing;
    EXPECT_EQ(missing.open(folder / "none.xml"), ConfigLoadFailure);
    EXPECT_EQ(DeviceConfigFile::resultText(ConfigLoadFailure), L"Load file failure");
}

// A device with firmware 1.2: a file of 1.3 is refused, 1.2 and 1.1 are accepted; a file of
// another model is refused whatever its version.
TEST(ConfigFileCompatibility, ModelAndVersion) {
    const struct {
        const char* model;
        const char* version;
        ConfigFileResult result;
    } cases[] = {
        {"614", "1.3", ConfigVersionsDiffer}, {"614", "1.2", ConfigSuccess},
        {"614", "1.1", ConfigSuccess},        {"614", "1.2.1", ConfigVersionsDiffer},
        {"611", "1.1", ConfigModelsDiffer},
    };
    DevicePtr device = makeDevice(L"614");
    // Has to come before checkCompatible(), which compares each file with the version set here.
    onFirmwareVersion(*device, 1, 2, 0);
    filestest::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.version);
        filestest::writeFile(folder / "file.xml", std::string("<device name=\"a\" model=\"") +
                                                      c.model + "\" version=\"" + c.version +
                                                      "\"/>");
        DeviceConfigFile file;
        // Opening succeeds for the refused files too: only checkCompatible() compares a file with
        // a device, so a caller has to ask for it before applying settings.
        ASSERT_EQ(file.open(folder / "file.xml"), ConfigSuccess);
        EXPECT_EQ(file.checkCompatible(*device), c.result);
    }
    EXPECT_EQ(DeviceConfigFile::resultText(ConfigModelsDiffer),
              L"Device model numbers are different");
    EXPECT_EQ(DeviceConfigFile::resultText(ConfigVersionsDiffer), L"Device versions are different");
    EXPECT_EQ(DeviceConfigFile::resultText(8), L"");
}

// A save that cannot be written reports it and leaves the earlier file whole, with no
// temporary file left beside it.
TEST(ConfigFileSave, FailureIsReportedAndTheOldFileStays) {
    filestest::TempFolder folder;
    filestest::writeFile(folder / "config.xml", "old");
    DevicePtr device = makeDevice(L"614");
    DeviceConfigFile file(folder / "config.xml", device.get());
    {
        // The limit has to be smaller than the saved text: the declaration line takes 39 bytes
        // with its line end and the root's opening tag 48 more, so writing stops within that tag.
        // The limit holds for the whole process, hence the block that lifts it before the checks.
        const filestest::FileSizeLimit disk(64);  // a disk that fills up during the save
        EXPECT_FALSE(file.save());
    }
    // Holds only if the save does not write straight into the target, since opening that with
    // truncation would already have emptied it.
    EXPECT_EQ(filestest::readFile(folder / "config.xml"), "old");
    EXPECT_EQ(filestest::fileNames(folder.path()), std::vector<std::string>{"config.xml"});
    // The INI store makes the folders it needs; a configuration save into a folder that does not
    // exist fails instead.
    DeviceConfigFile noFolder(folder / "missing" / "config.xml", device.get());
    EXPECT_FALSE(noFolder.save());
}

TEST(ConfigFileSave, WritesTheRootAndDeclaration) {
    filestest::TempFolder folder;
    DevicePtr device = makeDevice(L"838");
    // Version 1, 4, 0 is written as 1.04: the second number gets two digits and a third number of
    // 0 is left out.
    onFirmwareVersion(*device, 1, 4, 0);
    DeviceConfigFile file(folder / "config.xml", device.get());
    ASSERT_TRUE(file.save());
    const std::string text = filestest::readFile(folder / "config.xml");
    // Searching backwards from position 0 can match at the start only, so the result is 0 when the
    // text begins with this prefix and npos otherwise. The prefix ends at the first output bus,
    // whose position 0 is written as channel 24.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<device name=\"default-1\" model=\"838\" version=\"1.04\">\n"
                         "    <output_bus channel=\"24\">\n",
                         0),
              0u)
        << text;
    EXPECT_EQ(filestest::fileNames(folder.path()), std::vector<std::string>{"config.xml"});
}

// The whole text of a saved file, as the format has always been written: the element per
// list and setting, source groups, attributes, escaping, indentation.
TEST(ConfigFileSave, WritesTheWholeFileInItsFormat) {
    filestest::TempFolder folder;
    // Built without makeDevice() because the name has to carry characters that XML escapes: the
    // less-than sign, the ampersand and the double quote.
    DevicePtr device =
        createDeviceModel({L"Harbrook", L"d<&\"x", L"d<&\"x", L"614", L"product", false, true});
    ASSERT_TRUE(DeviceConfigFile(folder / "config.xml", device.get()).save());
    // The comparison is byte for byte, with four blanks per level and a final line end. The
    // version is empty since the device was given no firmware version. The values are those of a
    // fresh 614, so a change to a default, a label or the order of its settings fails here.
    EXPECT_EQ(filestest::readFile(folder / "config.xml"), R"(<?xml version="1.0" encoding="utf-8"?>
<device name="d&lt;&amp;&quot;x" model="614" version="">
    <mic_pre channel="1">
        <source>Headset</source>
        <headset>
            <gain>36 dB</gain>
            <power>0 V</power>
        </headset>
    </mic_pre>
    <input_channel channel="1">
        <channel_function>Talk</channel_function>
        <feedthrough_srcA>Floor</feedthrough_srcA>
        <feedthrough_srcB>None</feedthrough_srcB>
        <ifb_attenuation>15 dB</ifb_attenuation>
        <status_msg>Normal</status_msg>
        <dim_active_method>Follows Button</dim_active_method>
    </input_channel>
    <input_channel channel="2">
        <channel_function>Talk</channel_function>
        <feedthrough_srcA>Floor</feedthrough_srcA>
        <feedthrough_srcB>None</feedthrough_srcB>
        <ifb_attenuation>15 dB</ifb_attenuation>
        <status_msg>Normal</status_msg>
        <dim_active_method>Follows Button</dim_active_method>
    </input_channel>
    <headphone>
        <main_route>Left and Right</main_route>
        <route channel="1">Left</route>
        <route channel="2">Right</route>
        <sidetone_route>Left and Right</sidetone_route>
    </headphone>
    <buttons>
        <main>One Only</main>
        <talkback1>Momentary</talkback1>
    </buttons>
    <system>
        <backlight_action_mode>Red when Off / Green when On</backlight_action_mode>
        <hot_mic>Off</hot_mic>
        <slow_down>2 seconds</slow_down>
        <ifb_vox_min_time>1 second</ifb_vox_min_time>
    </system>
</device>
)");
}

}  // namespace
