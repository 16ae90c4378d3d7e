// Checks over every catalogue row and every demo device: each builds through the factory, its
// option bits agree with its row, the counts it answers are the lists it built, every record
// carries its list type's message id, and every setting a configuration file writes reads its
// value back from the text the device shows for it.

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <string>
#include <typeinfo>
#include <vector>

#include "models/catalog.h"
#include "models/demo_devices.h"
#include "models/model_factory.h"
#include "platform/text_encoding.h"
#include "settings/ansi_text.h"
#include "settings/current_device.h"
#include "settings/harbrook_device.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

const DeviceCatalogEntry& rowOf(int index) {
    return g_deviceCatalog[static_cast<std::size_t>(index)];
}

// A test name of letters, digits and underscores: "Row51_8577A_01".
std::string rowName(const testing::TestParamInfo<int>& info) {
    std::string name = "Row" + std::to_string(info.param) + "_";
    for (const char c : toUtf8(rowOf(info.param).modelNumber))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// A device of the row's model, made by the factory from its model number (row 63 shares the
// model number of row 62 and is found as that row).
DevicePtr makeRowDevice(int index) {
    return createDeviceModel({L"Harbrook", L"dev", L"dev", std::wstring(rowOf(index).modelNumber),
                              L"product", false, true});
}

// Settings a configuration file writes whose value does not come back through parseText: their
// list class reads every text as 0, so they are checked for that instead. Text settings (kind
// 0) are written and read back as their texts, not through parseText, and are left out.
struct ReadBackException {
    T type;
    int id;
    const char* reason;
};
constexpr ReadBackException readBackExceptions[] = {
    {T::TedsMic, 2, "manual sensitivity: the TEDS microphone list reads it as 0 from any text"},
};

const ReadBackException* findReadBackException(T type, int id) {
    for (const ReadBackException& exception : readBackExceptions)
        if (exception.type == type && exception.id == id) return &exception;
    return nullptr;
}

// List types 0 to 10 are the ones configuration files hold.
bool isWrittenToFiles(T type) {
    return static_cast<int>(type) <= static_cast<int>(T::TedsMic);
}

class CatalogueClosing : public testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(EveryRow, CatalogueClosing, testing::Range(0, kDeviceCatalogSize),
                         rowName);

TEST_P(CatalogueClosing, BuildsThroughTheFactory) {
    EXPECT_TRUE(hasModelClass(GetParam()));
    g_currentDevice = nullptr;
    DevicePtr device = makeRowDevice(GetParam());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(g_currentDevice, device.get());
    EXPECT_EQ(device->modelNumber, rowOf(GetParam()).modelNumber);
}

TEST_P(CatalogueClosing, OptionsAgreeWithTheCatalogueBits) {
    DevicePtr device = makeRowDevice(GetParam());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getOptions() & kCatalogOptionMask, rowOf(GetParam()).options);
}

// Each count equals the lists built, and getSettingsList gives each of those lists at its
// position and none beyond.
TEST_P(CatalogueClosing, CountsMatchTheListsBuilt) {
    DevicePtr device = makeRowDevice(GetParam());
    ASSERT_NE(device, nullptr);
    const struct {
        T type;
        int count;
        const SettingsListArray& lists;
    } arrays[] = {
        {T::MicPre, device->getMicPreChannelCount(), device->micPreLists},
        {T::InputChannel, device->getInputChannelCount(), device->inputChannelLists},
        {T::OutputBus, device->getOutputBusCount(), device->outputBusLists},
        {T::TedsMic, device->getTedsMicCount(), device->tedsMicLists},
        {T::TedsInfo, device->getTedsInfoCount(), device->tedsInfoLists},
    };
    for (const auto& array : arrays) {
        SCOPED_TRACE(testing::Message() << "list type " << static_cast<int>(array.type));
        ASSERT_EQ(array.count, static_cast<int>(array.lists.size()));
        for (int position = 0; position < array.count; ++position) {
            ASSERT_NE(array.lists[static_cast<std::size_t>(position)], nullptr);
            EXPECT_EQ(device->getSettingsList(array.type, {-1, -1, position}),
                      array.lists[static_cast<std::size_t>(position)].get());
        }
        EXPECT_EQ(device->getSettingsList(array.type, {-1, -1, array.count}), nullptr);
    }
    for (const auto& list : device->micPreLists)
        EXPECT_EQ(list->getTypeName(), L"mic_pre");

    ASSERT_EQ(device->getAudioEngineCount(), static_cast<int>(device->engines.size()));
    for (int e = 0; e < device->getAudioEngineCount(); ++e) {
        SCOPED_TRACE(testing::Message() << "engine " << e);
        const EngineLists& engine = device->engines[static_cast<std::size_t>(e)];
        EXPECT_EQ(device->getEngineGroupCount(), static_cast<int>(engine.groupLists.size()));
        EXPECT_EQ(device->getEngineChannelCount(), static_cast<int>(engine.channelLists.size()));
        ASSERT_NE(engine.engineList, nullptr);
        EXPECT_EQ(device->getSettingsList(T::AudioEngine, {e, -1, -1}), engine.engineList.get());
        for (std::size_t g = 0; g < engine.groupLists.size(); ++g)
            EXPECT_EQ(device->getSettingsList(T::EngineGroup, {e, static_cast<int>(g), -1}),
                      engine.groupLists[g].get());
        for (std::size_t c = 0; c < engine.channelLists.size(); ++c)
            EXPECT_EQ(device->getSettingsList(T::EngineChannel, {e, -1, static_cast<int>(c)}),
                      engine.channelLists[c].get());
    }
}

TEST_P(CatalogueClosing, RecordsCarryTheirListTypesMessageId) {
    DevicePtr device = makeRowDevice(GetParam());
    ASSERT_NE(device, nullptr);
    for (const auto& [type, list] : allLists(*device)) {
        SCOPED_TRACE(testing::Message() << "list type " << static_cast<int>(type));
        for (int i = 0; i < list->getCount(); ++i)
            EXPECT_EQ(list->getMessageId(list->getIdAt(i)), messageIdOf(type));
    }
}

// What a configuration file stores for a setting is its key and getText; loading gives the
// value back through parseText. A setting with options is tried at each option in turn, one
// without option values at its default and the value above it.
TEST_P(CatalogueClosing, WrittenSettingsReadTheirValuesBack) {
    DevicePtr device = makeRowDevice(GetParam());
    ASSERT_NE(device, nullptr);
    for (const auto& [type, list] : allLists(*device)) {
        if (!isWrittenToFiles(type)) continue;
        for (int position = 0; position < list->getCount(); ++position) {
            const int id = list->getIdAt(position);
            const std::wstring key = list->getSettingKey(id);
            if (key.empty() || list->isText(id)) continue;
            SCOPED_TRACE(testing::Message() << "list type " << static_cast<int>(type)
                                            << ", channel " << list->getListChannel()
                                            << ", setting " << id << " \"" << toUtf8(key) << "\"");
            if (const ReadBackException* exception = findReadBackException(type, id)) {
                EXPECT_EQ(list->parseText(id, toAnsi(list->getText(id))), 0) << exception->reason;
                continue;
            }
            const auto expectReadBack = [&, &list = list](int value) {
                const std::wstring text = list->getText(id);
                EXPECT_EQ(list->parseText(id, toAnsi(text)), value)
                    << "value " << value << " shown as " << testing::PrintToString(text);
            };
            const auto record = list->getRecordAt(position);
            ASSERT_TRUE(record.has_value());
            if (record->optionValues != nullptr) {
                for (int index = 0; index < list->getOptionCount(id); ++index) {
                    list->setOptionIndex(id, index);
                    expectReadBack(list->getOptionValue(id, index));
                }
            } else {
                for (const int value : {record->value.load(), record->value.load() + 1}) {
                    list->setInt(id, value);
                    expectReadBack(value);
                }
            }
        }
    }
}

class DemoDeviceClosing : public testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(EveryDemoDevice, DemoDeviceClosing, testing::Range(0, kDemoDeviceCount));

// A demo device is made by the factory like a listed device: the class of its model's row.
TEST_P(DemoDeviceClosing, BuildsTheClassOfItsModel) {
    const DeviceIdentity& identity = g_demoDevices[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(testing::Message() << "demo device " << toUtf8(identity.deviceName));
    DevicePtr device = createDeviceModel(identity);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->isVirtual);
    EXPECT_EQ(device->deviceName, identity.deviceName);
    DevicePtr rowDevice = makeRowDevice(findCatalogIndex(identity.modelNumber));
    ASSERT_NE(rowDevice, nullptr);
    const HarbrookDevice& made = *device;
    const HarbrookDevice& row = *rowDevice;
    EXPECT_EQ(typeid(made), typeid(row));
}

}  // namespace
