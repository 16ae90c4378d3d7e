/*
 * Compares the devices that the factory makes with tables of expected constants, lists and
 * records, and holds the helpers the model tests share. expectModel makes a device from a model
 * number, compares its constants and flags, then has expectList find each expected list by key and
 * expectRecord compare its records. Afterwards it checks that there are no further lists of the
 * types it goes through. Scoped traces name the model, list and record in a failure message. The
 * smaller helpers generate expected lists and option values, or run tables of text, parse and
 * firmware cases.
 */
#include "tests/models/model_expectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <typeinfo>

#include "settings/firmware_version.h"
#include "settings/harbrook_device.h"

namespace {

// The XML type name of the list class of a list type.
std::wstring_view typeNameOf(SettingsListType type) {
    // Written out here and not taken from the list, so that a changed type name in the list class
    // makes the comparison fail.
    switch (type) {
        case SettingsListType::MicPre:
            return L"mic_pre";
        case SettingsListType::InputChannel:
            return L"input_channel";
        case SettingsListType::OutputBus:
            return L"output_bus";
        case SettingsListType::Headphone:
            return L"headphone";
        case SettingsListType::Buttons:
            return L"buttons";
        case SettingsListType::System:
            return L"system";
        case SettingsListType::AudioEngine:
            return L"audio_engine";
        case SettingsListType::EngineGroup:
            return L"hbae_group";
        case SettingsListType::EngineChannel:
            return L"hbae_channel";
        case SettingsListType::TedsMic:
            return L"teds_mic";
        case SettingsListType::TedsInfo:
            return L"teds_info";
        case SettingsListType::Status:
            return L"status";
        case SettingsListType::Task:
            return L"task";
        // Covers DeviceSpecific and also any type without a case above, so a new list type with
        // its own name needs a case.
        default:
            return L"device_specific";
    }
}

void expectVersion(const VersionInfo& actual, const VersionExpectation& expected,
                   const char* what) {
    // The same function checks three versions of a device; the trace tells which one failed.
    SCOPED_TRACE(what);
    EXPECT_EQ(actual.version.major, expected.major);
    EXPECT_EQ(actual.version.minor, expected.minor);
    // Expected versions state no build number, so a build other than 0 fails for every model.
    EXPECT_EQ(actual.version.build, 0);
    EXPECT_EQ(actual.text, expected.text);
}

void expectRecord(const SettingRecord& actual, const RecordExpectation& expected,
                  const ListExpectation& list) {
    // Message id, engine, group and channel are the same for all records of a list, so they come
    // from the list expectation; the rest comes from the record's own entry.
    EXPECT_EQ(actual.messageId, messageIdOf(list.type));
    EXPECT_EQ(actual.id, expected.id);
    EXPECT_EQ(actual.kind, expected.kind);
    EXPECT_EQ(actual.start, expected.start);
    EXPECT_EQ(actual.step, expected.step);
    EXPECT_EQ(actual.engine, list.engine);
    EXPECT_EQ(actual.group, list.group);
    EXPECT_EQ(actual.channel, list.channel);
    EXPECT_EQ(actual.value.load(), expected.defaultValue);
    EXPECT_EQ(actual.text, expected.text);
    EXPECT_EQ(actual.label, expected.displayName);
    EXPECT_EQ(actual.apiPath, expected.apiPath);
    // There are three cases. A free value has one option position but no table of values; a record
    // with neither free value nor options has a count of 0; otherwise count and values must match
    // the table.
    if (expected.freeValue) {
        // This checks the expectation itself: options given beside freeValue would otherwise go
        // uncompared.
        EXPECT_TRUE(expected.options.empty()) << "a free value has no option values";
        EXPECT_EQ(actual.optionCount, 1);
        EXPECT_EQ(actual.optionValues, nullptr);
    } else if (expected.options.empty()) {
        // A record without options (any value of its size, such as a 24-bit colour).
        EXPECT_EQ(actual.optionCount, 0);
        EXPECT_EQ(actual.optionValues, nullptr);
    } else {
        // The loop below indexes the actual values with the expected size, so a different count or
        // a missing table has to end the function first.
        ASSERT_EQ(actual.optionCount, static_cast<int>(expected.options.size()));
        ASSERT_NE(actual.optionValues, nullptr);
        for (std::size_t i = 0; i < expected.options.size(); ++i)
            EXPECT_EQ(actual.optionValues[i], expected.options[i]) << "option " << i;
    }
    // A format is expected as the first entry of the label table. Only that entry is compared, and
    // the function returns before it looks at the expected labels.
    if (!expected.format.empty()) {
        ASSERT_NE(actual.optionLabels, nullptr);
        EXPECT_EQ(std::wstring(actual.optionLabels[0]), expected.format);
        return;
    }
    // No labels in the expectation means that the record must have none, not that they go
    // unchecked.
    if (expected.labels.empty()) {
        EXPECT_EQ(actual.optionLabels, nullptr);
        return;
    }
    // Checked against the actual count, because the loop reads that many label pointers; with a
    // shorter table on either side, values and labels would no longer pair up.
    ASSERT_EQ(expected.labels.size(), static_cast<std::size_t>(actual.optionCount))
        << "one label per option";
    ASSERT_NE(actual.optionLabels, nullptr);
    for (std::size_t i = 0; i < expected.labels.size(); ++i)
        EXPECT_EQ(std::wstring(actual.optionLabels[i]), expected.labels[i]) << "label " << i;
}

// The key that selects a list of the expectation.
SettingsKey keyOf(const ListExpectation& list) {
    // Engine lists need the engine number, and their groups and channels go in the second and
    // third part of the key. Group 5 of engine 0 is {0, 5, -1}, channel 9 of engine 1 is {1, -1,
    // 9}.
    switch (list.type) {
        case SettingsListType::AudioEngine:
            return {list.engine, -1, -1};
        case SettingsListType::EngineGroup:
            return {list.engine, list.position, -1};
        case SettingsListType::EngineChannel:
            return {list.engine, -1, list.position};
        // Other lists are selected by position in the last part, not by their channel field: the
        // third bus of the 878D is {-1, -1, 2}, although its records carry channel 24. Single
        // lists use position 0.
        default:
            return {-1, -1, list.position};
    }
}

void expectList(HarbrookDevice& device, const ListExpectation& expected) {
    SCOPED_TRACE(testing::Message()
                 << "list type " << static_cast<int>(expected.type) << ", engine "
                 << expected.engine << ", position " << expected.position);
    HBSettingsList* list = device.getSettingsList(expected.type, keyOf(expected));
    // ASSERT returns from this function only, so expectModel still goes on to the next expected
    // list.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getTypeName(), typeNameOf(expected.type));
    // The loop uses one index for both sides, so a different record count has to stop here, before
    // it runs past the expected records.
    ASSERT_EQ(list->getCount(), static_cast<int>(expected.records.size()));
    for (int i = 0; i < list->getCount(); ++i) {
        SCOPED_TRACE(testing::Message() << "record " << i << ", setting "
                                        << expected.records[static_cast<std::size_t>(i)].id);
        // Records are read by position, so their order in the list is part of the expectation.
        const auto record = list->getRecordAt(i);
        ASSERT_TRUE(record.has_value());
        expectRecord(*record, expected.records[static_cast<std::size_t>(i)], expected);
    }
}

// Number of expected lists of a type.
int expectedListCount(const ModelExpectation& expected, SettingsListType type) {
    // Counts across all engines; expectModel divides by the number of engines where it needs the
    // share of one.
    int count = 0;
    for (const ListExpectation& list : expected.lists)
        count += list.type == type ? 1 : 0;
    return count;
}

}  // namespace

int messageIdOf(SettingsListType type) {
    switch (type) {
        case SettingsListType::MicPre:
            return 18;
        case SettingsListType::InputChannel:
            return 20;
        case SettingsListType::OutputBus:
            return 28;
        case SettingsListType::Headphone:
            return 5;
        case SettingsListType::Buttons:
            return 7;
        case SettingsListType::System:
            return 9;
        case SettingsListType::DeviceSpecific:
            return 13;
        // The three engine list types share one message id, so the id alone does not tell them
        // apart.
        case SettingsListType::AudioEngine:
        case SettingsListType::EngineGroup:
        case SettingsListType::EngineChannel:
            return 33;
        case SettingsListType::TedsMic:
            return 38;
        case SettingsListType::Status:
            return 30;
        case SettingsListType::Task:
            return 35;
        case SettingsListType::TedsInfo:
            return 40;
        case SettingsListType::Notification:
            return 36;
        case SettingsListType::DeviceInfo:
            return 31;
        // Types without a case get 42, so a new type with another id needs a case here or
        // expectRecord will fail for its records.
        default:
            return 42;
    }
}

// The identifying strings are derived from the model number, "test-917" and "default-917" for a
// 917, so devices of different models differ in them, while two devices of the same model get
// equal ones.
DevicePtr makeTestDevice(const std::wstring& modelNumber) {
    DevicePtr device =
        createDeviceModel({L"Harbrook", L"test-" + modelNumber, L"default-" + modelNumber,
                           modelNumber, L"Model " + modelNumber, false, true});
    // EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void. The
    // null pointer is therefore returned, and callers have to test it before use.
    EXPECT_NE(device, nullptr) << "no device for model " << testing::PrintToString(modelNumber);
    return device;
}

void expectModel(const ModelExpectation& expected) {
    SCOPED_TRACE(testing::Message() << "model " << testing::PrintToString(expected.modelNumber));
    DevicePtr device = makeTestDevice(expected.modelNumber);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(expected.modelClass, nullptr);
    // typeid gives the class of the actual object only through a reference or a dereferenced
    // pointer to a polymorphic base; typeid of the pointer itself would name the pointer type.
    const HarbrookDevice& made = *device;
    EXPECT_EQ(typeid(made), *expected.modelClass) << "the factory makes another class";

    EXPECT_EQ(device->getInputChannelCount(), expected.counts.inputChannels);
    EXPECT_EQ(device->getMicPreChannelCount(), expected.counts.micPreChannels);
    EXPECT_EQ(device->getMeterChannelCount(), expected.counts.meterChannels);
    EXPECT_EQ(device->getOutputBusCount(), expected.counts.outputBuses);
    EXPECT_EQ(device->getTedsMicCount(), expected.counts.tedsMics);
    EXPECT_EQ(device->getTedsInfoCount(), expected.counts.tedsInfos);
    EXPECT_EQ(device->getAudioEngineCount(), expected.counts.audioEngines);
    EXPECT_EQ(device->getEngineGroupCount(), expected.counts.engineGroups);
    EXPECT_EQ(device->getEngineChannelCount(), expected.counts.engineChannels);
    EXPECT_EQ(device->getMeterListType(), expected.meterListType);
    // The meter setting id is 1 for every model tested here, so it has no field in the
    // expectation.
    EXPECT_EQ(device->getMeterSettingId(), 1);
    EXPECT_EQ(device->getOptions(), expected.options);
    expectVersion(device->getMinProtocolVersion(), expected.minProtocol, "getMinProtocolVersion");
    expectVersion(device->getLegacyMicPreVersion(), expected.legacyMicPre,
                  "getLegacyMicPreVersion");
    expectVersion(device->getSetAllVersion(), expected.setAll, "getSetAllVersion");
    // An expectation gives either the whole page or, with productPage left empty, just the folder,
    // which is then appended to the common start.
    EXPECT_EQ(device->getProductPage(), expected.productPage.empty()
                                            ? std::wstring(kProductsPage) + expected.productFolder
                                            : expected.productPage);
    EXPECT_EQ(device->getPhantomPowerValue(), expected.phantomPower);
    // These are the flags of a new device, before any firmware version has been reported;
    // expectFirmwareFlags checks them after a report.
    EXPECT_EQ(device->legacyMicPre.load(), expected.legacyMicPreFlag);
    EXPECT_EQ(device->useSetAll.load(), expected.useSetAllFlag);
    EXPECT_EQ(device->protocolSupported.load(), expected.protocolSupportedFlag);

    for (const ListExpectation& list : expected.lists)
        expectList(*device, list);

    // No list beyond the expected ones: each per-channel type has exactly its expected lists,
    // and each single type exists only when expected.
    for (const SettingsListType type :
         {SettingsListType::MicPre, SettingsListType::InputChannel, SettingsListType::OutputBus,
          SettingsListType::TedsMic, SettingsListType::TedsInfo}) {
        SCOPED_TRACE(testing::Message() << "list type " << static_cast<int>(type));
        const int count = expectedListCount(expected, type);
        // Positions start at 0, so the expected count is also the first position that must not
        // exist. With no expected list of a type, position 0 itself has to give null.
        EXPECT_EQ(device->getListCount(type, {}), count);
        EXPECT_EQ(device->getSettingsList(type, {-1, -1, count}), nullptr);
    }
    for (const SettingsListType type :
         {SettingsListType::Headphone, SettingsListType::Buttons, SettingsListType::System,
          SettingsListType::DeviceSpecific, SettingsListType::Status, SettingsListType::Task}) {
        SCOPED_TRACE(testing::Message() << "list type " << static_cast<int>(type));
        // Compares two yes-or-no answers: the list is there exactly when the expectation has one
        // of its type.
        EXPECT_EQ(device->getSettingsList(type, {}) != nullptr,
                  expectedListCount(expected, type) == 1);
    }
    EXPECT_EQ(static_cast<int>(device->engines.size()), expected.counts.audioEngines);
    for (const EngineLists& engine : device->engines) {
        // The expected lists of all engines are divided by the number of engines, which assumes
        // equal engines: 16 group lists for two engines are 8 each. The minimum of 1 keeps the
        // divisor from becoming 0.
        EXPECT_EQ(static_cast<int>(engine.groupLists.size()),
                  expectedListCount(expected, SettingsListType::EngineGroup) /
                      std::max(expected.counts.audioEngines, 1));
        EXPECT_EQ(static_cast<int>(engine.channelLists.size()),
                  expectedListCount(expected, SettingsListType::EngineChannel) /
                      std::max(expected.counts.audioEngines, 1));
    }
}

// The pointers are borrowed: the device keeps the ownership, so the result must not outlive the
// device or a replacement of its lists. Array types come first, then the single lists, then the
// lists of each engine in turn.
std::vector<std::pair<SettingsListType, HBSettingsList*>> allLists(HarbrookDevice& device) {
    using T = SettingsListType;
    std::vector<std::pair<T, HBSettingsList*>> lists;
    const auto addArray = [&](T type, const SettingsListArray& array) {
        for (const auto& list : array)
            lists.emplace_back(type, list.get());
    };
    // A model need not have every single list, so the empty ones are left out and callers get no
    // null entry from here.
    const auto addOne = [&](T type, const SettingsListPtr& list) {
        if (list) lists.emplace_back(type, list.get());
    };
    addArray(T::MicPre, device.micPreLists);
    addArray(T::InputChannel, device.inputChannelLists);
    addArray(T::OutputBus, device.outputBusLists);
    addArray(T::TedsMic, device.tedsMicLists);
    addArray(T::TedsInfo, device.tedsInfoLists);
    addOne(T::Headphone, device.headphoneList);
    addOne(T::Buttons, device.buttonList);
    addOne(T::System, device.systemList);
    addOne(T::DeviceSpecific, device.deviceSpecificList);
    addOne(T::Status, device.statusList);
    addOne(T::Task, device.taskList);
    addOne(T::Local, device.localList);
    addOne(T::Notification, device.notificationList);
    addOne(T::DeviceInfo, device.deviceInfoList);
    // The pairs do not name the engine: with two engines, the second set follows the first with
    // the same types.
    for (const EngineLists& engine : device.engines) {
        addOne(T::AudioEngine, engine.engineList);
        addArray(T::EngineGroup, engine.groupLists);
        addArray(T::EngineChannel, engine.channelLists);
    }
    return lists;
}

std::vector<ListExpectation> listsPerChannel(SettingsListType type, int count,
                                             const std::vector<RecordExpectation>& records) {
    std::vector<ListExpectation> lists;
    // The channel number serves as both position and channel field, so this fits only types where
    // the two agree. The buses of the 878D, with position 2 on channel 24, have to be written out.
    for (int channel = 0; channel < count; ++channel)
        lists.push_back({type, channel, channel, records});
    return lists;
}

std::vector<std::int32_t> valueRun(std::int32_t first, std::int32_t last) {
    // The three arguments select the overload below, with no leading values, so this is no
    // recursion.
    return valueRun({}, first, last);
}

std::vector<std::int32_t> valueRun(std::initializer_list<std::int32_t> leading, std::int32_t first,
                                   std::int32_t last) {
    // The leading values come first and unchanged, then the run with both ends included: {0}, 10,
    // 60 gives 0, 10, 11, up to 60. If last is below first, just the leading values remain.
    std::vector<std::int32_t> values(leading);
    for (std::int32_t value = first; value <= last; ++value)
        values.push_back(value);
    return values;
}

// Reads the options through the list's own getters, in position order, so a test can compare the
// whole set at once, for instance before and after a firmware option swap.
std::vector<int> optionValues(const HBSettingsList& list, int id) {
    std::vector<int> values;
    for (int i = 0; i < list.getOptionCount(id); ++i)
        values.push_back(list.getOptionValue(id, i));
    return values;
}

std::vector<std::wstring> optionTexts(const HBSettingsList& list, int id) {
    // One text per option position, so entry i belongs to entry i of optionValues for the same
    // setting.
    std::vector<std::wstring> texts;
    for (int i = 0; i < list.getOptionCount(id); ++i)
        texts.push_back(list.getOptionText(id, i));
    return texts;
}

// Sets extra bits in the options field and returns what the getter makes of them. A model that
// answers a constant returns it unchanged; the 917 returns 0x118 with 0x20 as 0x138.
std::uint32_t optionsWithBits(const std::wstring& modelNumber, std::uint32_t bits) {
    DevicePtr device = makeTestDevice(modelNumber);
    // makeTestDevice has already recorded the failure, so the 0 only avoids using a null pointer.
    if (device == nullptr) return 0;
    device->options |= bits;
    return device->getOptions();
}

void expectFirmwareFlags(const std::vector<FirmwareFlagsCase>& cases) {
    for (const FirmwareFlagsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << testing::PrintToString(c.modelNumber)
                                        << " firmware " << c.major << "." << c.minor);
        // A new device for each case, so flags set by one firmware version cannot influence the
        // next case.
        DevicePtr device = makeTestDevice(c.modelNumber);
        // Ends the whole function: the cases after a model that cannot be made are not run.
        ASSERT_NE(device, nullptr);
        // The version parts are narrowed to 8 bits, so cases have to stay within 0 to 255; 256
        // would arrive as 0. The build number is 0 in every case.
        onFirmwareVersion(*device, static_cast<std::uint8_t>(c.major),
                          static_cast<std::uint8_t>(c.minor), 0);
        EXPECT_EQ(device->useSetAll.load(), c.useSetAll);
        EXPECT_EQ(device->legacyMicPre.load(), c.legacyMicPre);
    }
}

void expectOptionTexts(const HBSettingsList& list, const std::vector<OptionTextCase>& cases) {
    for (const OptionTextCase& c : cases) {
        // EXPECT lets the loop go on after a mismatch, and the trace tells which setting and
        // option position it belongs to.
        SCOPED_TRACE(testing::Message() << "setting " << c.id << " option " << c.index);
        EXPECT_EQ(list.getOptionText(c.id, c.index), c.text);
    }
}

void expectParsedValues(const HBSettingsList& list, const std::vector<ParseCase>& cases) {
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.id << " text " << c.text);
        // The expected number is an option value, or -1 where the text must not be recognised for
        // that setting.
        EXPECT_EQ(list.parseText(c.id, c.text), c.value);
    }
}
