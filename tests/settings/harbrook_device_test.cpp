/*
 * Tests how a HarbrookDevice finds its settings lists by type and key, keeps its identity, version
 * texts and mic-pre status, and stays readable while another thread writes to it. The plain device
 * has no mic-pre, bus or engine lists, so TestModel builds them from the small tables below and
 * overrides the count methods that bound the lookups. A key holds engine, group and channel in
 * that order, and parts a list type does not use may be -1. Each test builds its own devices, so
 * no state passes from one to the next.
 */
#include "settings/harbrook_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>

#include "settings/device_info_settings.h"

namespace {

// The second text becomes deviceName and the fourth modelNumber; only the model varies between
// tests.
DeviceIdentity identity(const wchar_t* model = L"M614") {
    return {L"mfr", L"Studio-Desk", L"desk-default", model, L"Desk", true, true};
}

const wchar_t* const format1[] = {L"%.1f"};

// clang-format off
// Two per-channel records (mic-pre style: gain, power, hpf) sliced per channel.
const SettingRecord micPreTable[] = {
    {18, 1, 0x5, 0, 0, -1, -1, 0, 12, L"", 1, nullptr, nullptr, L"", ""},
    {18, 2, 0x1, 0, 0, -1, -1, 0, 48, L"", 1, nullptr, nullptr, L"", ""},
    {18, 3, 0x1, 0, 0, -1, -1, 0, 80, L"", 1, nullptr, nullptr, L"", ""},
};
// The TestModel constructor loads this record twice, passing 5 and then 9 as the third argument of
// load. FindsOutputBusesByNumber expects bus 9 at position 1, so the bus number has to come from
// the load call and not from the 5 in the record.
const SettingRecord busTable[] = {
    {28, 0, 0x1, 0, 0, -1, -1, 5, 0, L"", 1, nullptr, nullptr, L"", ""},
};
// The 3 in the second record is the group count engine 0 reports. It differs from the 8 group
// lists TestModel builds, so a test can tell whether a count came from the record or from the
// model.
const SettingRecord engineTable[] = {
    {33, 0, 0x1, 0, 0, -1, -1, -1, 0, L"", 1, nullptr, nullptr, L"", ""},
    {33, 1, 0x1, 0, 0, -1, -1, -1, 3, L"", 1, nullptr, nullptr, L"", ""},  // number_groups
};
const SettingRecord groupTable[] = {
    {33, 0, 0x1001, 0, 0.5, -1, -1, -1, 0, L"", 1, nullptr, format1, L"", ""},
};
// clang-format on

// A model with two mic-pre channels, two output buses (bus numbers 5 and 9), and one audio
// engine with 8 group lists and 2 channel lists.
class TestModel : public HarbrookDevice {
public:
    // groupCount sets only what getEngineGroupCount answers; 8 group lists are built in any case.
    // With 1, the device holds 8 lists but reports one group.
    explicit TestModel(DeviceIdentity id, int groupCount = 8)
        : HarbrookDevice(std::move(id)), groups_(groupCount) {
        for (int channel = 0; channel < 2; ++channel) {
            auto list = std::make_unique<HBSettingsList>();
            // Both lists load the same three records and differ only in the channel passed here.
            // The order of the pushes matters, because the channel in a key is the index into
            // micPreLists.
            list->load(3, micPreTable, channel);
            micPreLists.push_back(std::move(list));
        }
        for (int bus : {5, 9}) {
            auto list = std::make_unique<HBSettingsList>();
            list->load(1, busTable, bus);
            outputBusLists.push_back(std::move(list));
        }
        EngineLists engine;
        engine.engineList = std::make_unique<HBSettingsList>();
        engine.engineList->load(2, engineTable, -1, 0);
        for (int g = 0; g < 8; ++g) {
            engine.groupLists.push_back(std::make_unique<HBSettingsList>());
            engine.groupLists.back()->load(1, groupTable, -1, 0);
        }
        for (int c = 0; c < 2; ++c) {
            engine.channelLists.push_back(std::make_unique<HBSettingsList>());
            engine.channelLists.back()->load(1, groupTable, c, 0);
        }
        engines.push_back(std::move(engine));
    }
    int getMicPreChannelCount() const override { return 2; }
    int getOutputBusCount() const override { return 2; }
    int getAudioEngineCount() const override { return 1; }
    int getEngineGroupCount() const override { return groups_; }
    int getEngineChannelCount() const override { return 2; }
    VersionInfo getLegacyMicPreVersion() const override { return {{2, 0, 0}, 0, L"2.0"}; }

private:
    int groups_;
};

TEST(HarbrookDevice, BaseDeviceHasItsOwnThreeLists) {
    HarbrookDevice device(identity());
    EXPECT_EQ(device.getListCount(SettingsListType::MicPre, {}), 0);
    EXPECT_EQ(device.getSettingsList(SettingsListType::MicPre, {-1, -1, 0}), nullptr);
    // The Local lookup ignores the key: engine 5, group 6 and channel 7 do not exist on this
    // device, yet the list is found.
    const HBSettingsList* local = device.getSettingsList(SettingsListType::Local, {5, 6, 7});
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->getCount(), 4);
    EXPECT_EQ(device.getSettingCount(SettingsListType::DeviceInfo, {}), 12);
    EXPECT_EQ(device.getSettingCount(SettingsListType::Notification, {}), 2);
    EXPECT_EQ(device.getSettingsList(SettingsListType::Headphone, {}), nullptr);
    EXPECT_EQ(device.getSettingsList(SettingsListType::NoList, {}), nullptr);
    // A type without a list gives a setting count of 0, where getSettingsList gives nullptr.
    EXPECT_EQ(device.getSettingCount(SettingsListType::Status, {}), 0);
    EXPECT_EQ(device.getListTypeName(SettingsListType::DeviceInfo), L"deviceinfo");
    EXPECT_EQ(device.getListTypeName(SettingsListType::MicPre), L"");
    EXPECT_EQ(device.deviceInfoList->getInt(DeviceInfoNetworkPort), 80);
}

TEST(HarbrookDevice, ConstructionCopiesTheIdentityAndStartsClear) {
    HarbrookDevice device(identity());
    EXPECT_EQ(device.deviceName, L"Studio-Desk");
    EXPECT_EQ(device.modelNumber, L"M614");
    EXPECT_TRUE(device.isVirtual);
    EXPECT_EQ(device.getFirmwareVersion().text, L"");
    EXPECT_EQ(device.getOptions(), 0u);
    EXPECT_FALSE(device.legacyMicPre);
    // A status slot carries its channel number from construction on, here 5 in slot 5, even on a
    // device without mic-pre channels.
    EXPECT_EQ(device.micPreStatus[5].channel.load(), 5);
    EXPECT_EQ(device.getMeterChannelCount(), 0);
    EXPECT_EQ(device.getMeterListType(), SettingsListType::MicPre);
    EXPECT_EQ(device.getMinProtocolVersion().text, L"0.0");
    EXPECT_EQ(device.getSetAllVersion().text, L"");
    EXPECT_EQ(device.getProductPage(), kProductsPage);
}

// A count of -1 marks a type that has no count, such as Headphone or Local. It is distinct from 0,
// which the plain device gives for mic-pres.
TEST(HarbrookDevice, ListCountsOfTheTypes) {
    TestModel device(identity());
    struct Case {
        SettingsListType type;
        SettingsKey key;
        int expected;
    };
    // For EngineGroup the engine in the key decides the source. Engine 0 exists, so the 3 in its
    // record wins over the model's 8. Engines -1, 7 and -5 are out of range on a device with one
    // engine, so the model's count is the answer.
    const Case cases[] = {
        {SettingsListType::MicPre, {}, 2},
        {SettingsListType::OutputBus, {}, 2},
        {SettingsListType::AudioEngine, {}, 1},
        {SettingsListType::EngineGroup, {0, 0, -1}, 3},    // the engine's number_groups
        {SettingsListType::EngineGroup, {-1, -1, -1}, 8},  // the model's group count
        {SettingsListType::EngineGroup, {7, 0, -1}, 8},    // an engine beyond the engines
        {SettingsListType::EngineGroup, {-5, 0, -1}, 8},
        {SettingsListType::EngineChannel, {}, 2},
        {SettingsListType::Headphone, {}, -1},
        {SettingsListType::Local, {}, -1},
        {SettingsListType::NoList, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(device.getListCount(c.type, c.key), c.expected);
    }
    // A model whose group count is 1 keeps it whatever the engine says.
    TestModel single(identity(), 1);
    EXPECT_EQ(single.getListCount(SettingsListType::EngineGroup, {0, 0, -1}), 1);
}

// Lookup is not bounded by number_groups: engine 0 reports 3 groups in ListCountsOfTheTypes, yet
// group 7 is found here and the first failing index is 8. An index equal to the count gives
// nullptr, as does -1 for a part the type needs.
TEST(HarbrookDevice, ListsByTypeAndKey) {
    TestModel device(identity());
    EXPECT_EQ(device.getSettingsList(SettingsListType::MicPre, {-1, -1, 1}),
              device.micPreLists[1].get());
    EXPECT_EQ(device.getSettingsList(SettingsListType::MicPre, {-1, -1, 2}), nullptr);
    EXPECT_EQ(device.getSettingsList(SettingsListType::MicPre, {-1, -1, -1}), nullptr);
    EXPECT_EQ(device.getSettingsList(SettingsListType::AudioEngine, {0, -1, -1}),
              device.engines[0].engineList.get());
    EXPECT_EQ(device.getSettingsList(SettingsListType::AudioEngine, {1, -1, -1}), nullptr);
    EXPECT_EQ(device.getSettingsList(SettingsListType::EngineGroup, {0, 7, -1}),
              device.engines[0].groupLists[7].get());
    EXPECT_EQ(device.getSettingsList(SettingsListType::EngineGroup, {0, 8, -1}), nullptr);
    EXPECT_EQ(device.getSettingsList(SettingsListType::EngineChannel, {0, -1, 1}),
              device.engines[0].channelLists[1].get());
    EXPECT_EQ(device.getSettingsList(SettingsListType::EngineChannel, {0, -1, 2}), nullptr);
    EXPECT_EQ(device.getSettingCount(SettingsListType::MicPre, {-1, -1, 0}), 3);
    EXPECT_EQ(device.getListTypeName(SettingsListType::MicPre), L"device_specific");
}

// A model that answers more lists than it built: the arrays bound the lookup too.
class CountingModel : public TestModel {
public:
    using TestModel::TestModel;
    int getMicPreChannelCount() const override { return 4; }
};

TEST(HarbrookDevice, CountsBeyondTheBuiltListsGiveNoList) {
    CountingModel device(identity());
    // Channel 3 passes the model's count of 4, but micPreLists holds two lists, so the size of the
    // array has to stop the lookup.
    EXPECT_EQ(device.getSettingsList(SettingsListType::MicPre, {-1, -1, 3}), nullptr);
    // The snapshot needs no settings list while legacyMicPre is false, so the model's count alone
    // lets channel 3 through to its status slot.
    EXPECT_EQ(device.getMicPreSnapshot(3), &device.micPreStatus[3]);
}

TEST(HarbrookDevice, FindsOutputBusesByNumber) {
    TestModel device(identity());
    // The result is the position in outputBusLists, not the bus number, and -1 when no list has
    // that number.
    EXPECT_EQ(device.findOutputBus(9), 1);
    EXPECT_EQ(device.findOutputBus(5), 0);
    EXPECT_EQ(device.findOutputBus(6), -1);
    HarbrookDevice plain(identity());
    EXPECT_EQ(plain.findOutputBus(0), -1);
}

TEST(HarbrookDevice, MicPreSnapshot) {
    TestModel device(identity());
    EXPECT_EQ(device.getMicPreSnapshot(2), nullptr);  // beyond the mic-pre channels
    EXPECT_EQ(device.getMicPreSnapshot(-1), nullptr);
    MicPreStatus* slot = device.getMicPreSnapshot(1);
    ASSERT_NE(slot, nullptr);
    // The mic-pre list already holds a gain of 12, so 0 shows that the list was not copied into
    // the slot.
    EXPECT_EQ(slot->gain.load(), 0);  // not legacy: unchanged
    device.legacyMicPre = true;
    // The copy happens inside getMicPreSnapshot, so the call has to be repeated after the flag
    // changes. It takes the current values 12, 48 and 80 that micPreTable gave to settings 1, 2
    // and 3.
    slot = device.getMicPreSnapshot(1);
    EXPECT_EQ(slot->channel.load(), 1);
    EXPECT_EQ(slot->gain.load(), 12);
    EXPECT_EQ(slot->power.load(), 48);
    EXPECT_EQ(slot->hpf.load(), 80);
}

TEST(HarbrookDevice, ModelHardwareAndWebAddress) {
    HarbrookDevice device(identity(L"M8577A02"));
    // The comparison ignores case but needs the whole text: a model number that is merely a prefix
    // does not match.
    EXPECT_TRUE(device.isModel(L"m8577a02"));
    EXPECT_FALSE(device.isModel(L"M8577A0"));
    device.setHardwareRevision(L"Rev C");
    EXPECT_EQ(device.getHardwareRevision(), L"Rev C");
    // The setter also writes the device info list, so both places must show the same revision.
    EXPECT_EQ(device.deviceInfoList->getStoredText(DeviceInfoHardware), L"Rev C");
    // The first octet sits in the top byte: 0xC0 is 192, 0xA8 is 168, then 1 and 5.
    device.managementAddress = 0xC0A80105;  // 192.168.1.5
    EXPECT_EQ(device.getWebAddress(), L"http://192.168.1.5");
}

TEST(HarbrookDevice, TextFieldsAreCopies) {
    HarbrookDevice device(identity());
    device.setDanteModelName(L"DAI2");
    device.setDanteVersion({{4, 2, 1}, 7, L"4.2.1.7"});
    // The text is supplied beside the numbers, so its zero padding has no effect on the version
    // compared below.
    device.setMcu2Version({{1, 2, 3}, 0, L"1.02.03"});
    EXPECT_EQ(device.getDanteModelName(), L"DAI2");
    EXPECT_EQ(device.getDanteVersion().buildNumber, 7u);
    EXPECT_EQ(device.getDanteVersion().text, L"4.2.1.7");
    EXPECT_EQ(device.getMcu2Version().version, (FirmwareVersion{1, 2, 3}));
}

// Texts written on a receiving thread while the user-interface thread reads them: every read
// sees one whole text.
TEST(HarbrookDevice, TextsReplacedWhileReadStayWhole) {
    HarbrookDevice device(identity());
    // A hundred characters exceed the inline buffer of the usual std::wstring implementations, so
    // switching between this and the short name also exercises heap storage.
    const std::wstring longName(100, L'N');
    std::atomic<bool> stop{false};
    std::thread receiver([&] {
        for (int i = 0; i < 5000; ++i) {
            device.setDanteModelName(i % 2 ? longName : L"short");
            // One call updates both the device's firmware text and the DeviceInfoFirmwareMcu1
            // entry, which the loop below reads separately. A last part of 0 is left out of the
            // text: 10, 20, 0 becomes 10.20.
            onFirmwareVersion(device, i % 2 ? 10 : 1, i % 2 ? 20 : 2, 0);
        }
        stop = true;
    });
    int reads = 0;
    // The second condition forces at least one pass even if the receiver finishes all its writes
    // before this thread gets here.
    while (!stop || reads == 0) {
        const std::wstring name = device.getDanteModelName();
        // Empty is allowed because a read can come before the first write. The three texts are
        // checked one by one, since a write may fall between two reads.
        ASSERT_TRUE(name.empty() || name == L"short" || name == longName);
        const std::wstring firmware = device.getFirmwareVersion().text;
        ASSERT_TRUE(firmware.empty() || firmware == L"1.2" || firmware == L"10.20");
        const std::wstring infoText = device.deviceInfoList->getText(DeviceInfoFirmwareMcu1);
        ASSERT_TRUE(infoText.empty() || infoText == L"1.2" || infoText == L"10.20");
        ++reads;
    }
    receiver.join();
}

}  // namespace
