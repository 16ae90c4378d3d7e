// What holds for every model the factory can make: the option bits agree with the catalogue,
// the counts agree with the lists built, every record carries its list type's message id, and
// two devices of one model share no mutable state.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/catalog.h"
#include "models/firmware_options.h"
#include "models/model_factory.h"
#include "settings/harbrook_device.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// Every catalogue row the factory makes a device for, but 63 (found by model number as 62).
std::vector<int> builtRows() {
    std::vector<int> rows;
    for (int index = 0; index < kDeviceCatalogSize; ++index)
        if (index != 63 && hasModelClass(index)) rows.push_back(index);
    return rows;
}

DevicePtr makeRow(int index) {
    const std::wstring model(g_deviceCatalog[static_cast<std::size_t>(index)].modelNumber);
    return createDeviceModel({L"Harbrook", L"dev", L"dev", model, L"product", false, true});
}

// Every list of a device, with its type.
std::vector<std::pair<T, HBSettingsList*>> allLists(HarbrookDevice& device) {
    std::vector<std::pair<T, HBSettingsList*>> lists;
    const auto addArray = [&](T type, const SettingsListArray& array) {
        for (const auto& list : array)
            lists.emplace_back(type, list.get());
    };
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
    for (const EngineLists& engine : device.engines) {
        addOne(T::AudioEngine, engine.engineList);
        addArray(T::EngineGroup, engine.groupLists);
        addArray(T::EngineChannel, engine.channelLists);
    }
    return lists;
}

TEST(ModelInvariants, OptionBitsAgreeWithTheCatalogue) {
    for (int index : builtRows()) {
        SCOPED_TRACE(testing::Message() << "row " << index);
        DevicePtr device = makeRow(index);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->getOptions() & kCatalogOptionMask,
                  g_deviceCatalog[static_cast<std::size_t>(index)].options);
    }
}

TEST(ModelInvariants, CountsAgreeWithTheListsBuilt) {
    for (int index : builtRows()) {
        SCOPED_TRACE(testing::Message() << "row " << index);
        DevicePtr device = makeRow(index);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->getMicPreChannelCount(), static_cast<int>(device->micPreLists.size()));
        EXPECT_EQ(device->getInputChannelCount(),
                  static_cast<int>(device->inputChannelLists.size()));
        EXPECT_EQ(device->getOutputBusCount(), static_cast<int>(device->outputBusLists.size()));
        EXPECT_EQ(device->getTedsMicCount(), static_cast<int>(device->tedsMicLists.size()));
        EXPECT_EQ(device->getTedsInfoCount(), static_cast<int>(device->tedsInfoLists.size()));
        EXPECT_EQ(device->getAudioEngineCount(), static_cast<int>(device->engines.size()));
        for (const EngineLists& engine : device->engines) {
            EXPECT_EQ(device->getEngineGroupCount(), static_cast<int>(engine.groupLists.size()));
            EXPECT_EQ(device->getEngineChannelCount(),
                      static_cast<int>(engine.channelLists.size()));
        }
        for (const auto& list : device->micPreLists)
            EXPECT_EQ(list->getTypeName(), L"mic_pre");
    }
}

TEST(ModelInvariants, MeterChannelsAreTheMicPreChannelsButForThreeModels) {
    for (int index : builtRows()) {
        const std::wstring model(g_deviceCatalog[static_cast<std::size_t>(index)].modelNumber);
        SCOPED_TRACE(testing::Message() << "row " << index);
        DevicePtr device = makeRow(index);
        ASSERT_NE(device, nullptr);
        if (model == L"619A" || model == L"812")
            EXPECT_EQ(device->getMeterChannelCount(), 1);
        else if (model == L"8425")
            EXPECT_EQ(device->getMeterChannelCount(), 2);
        else
            EXPECT_EQ(device->getMeterChannelCount(), device->getMicPreChannelCount());
    }
}

TEST(ModelInvariants, RecordsCarryTheirListTypesMessageId) {
    for (int index : builtRows()) {
        SCOPED_TRACE(testing::Message() << "row " << index);
        DevicePtr device = makeRow(index);
        ASSERT_NE(device, nullptr);
        for (const auto& [type, list] : allLists(*device)) {
            SCOPED_TRACE(testing::Message() << "list type " << static_cast<int>(type));
            for (int i = 0; i < list->getCount(); ++i)
                EXPECT_EQ(list->getMessageId(list->getIdAt(i)), messageIdOf(type));
        }
    }
}

TEST(ModelInvariants, TwoDevicesOfOneModelShareNoMutableState) {
    static constexpr std::int32_t changedOptions[] = {99};
    for (int index : builtRows()) {
        SCOPED_TRACE(testing::Message() << "row " << index);
        DevicePtr changed = makeRow(index);
        DevicePtr untouched = makeRow(index);
        DevicePtr fresh = makeRow(index);
        ASSERT_NE(changed, nullptr);
        for (const auto& [type, list] : allLists(*changed)) {
            for (int i = 0; i < list->getCount(); ++i) {
                const int id = list->getIdAt(i);
                list->setInt(id, list->getInt(id) + 1);
                list->setText(id, L"changed");
                list->setOptionsAndLabel(id, changedOptions, 1, L"changed", nullptr);
                list->setKey(id, {7, 7, 7});
            }
        }
        const auto lists = allLists(*untouched);
        const auto reference = allLists(*fresh);
        ASSERT_EQ(lists.size(), reference.size());
        for (std::size_t l = 0; l < lists.size(); ++l) {
            for (int i = 0; i < lists[l].second->getCount(); ++i) {
                const auto record = lists[l].second->getRecordAt(i);
                const auto expected = reference[l].second->getRecordAt(i);
                ASSERT_TRUE(record && expected);
                EXPECT_EQ(record->value.load(), expected->value.load());
                EXPECT_EQ(record->text, expected->text);
                EXPECT_EQ(record->label, expected->label);
                EXPECT_EQ(record->optionCount, expected->optionCount);
                EXPECT_EQ(record->optionValues, expected->optionValues);
                EXPECT_EQ(record->channel, expected->channel);
            }
        }
    }
}

TEST(ModelInvariants, FirmwareOptionsOfAModelWithoutVariantsChangeNothing) {
    DevicePtr device = makeRow(0);  // "614"
    ASSERT_NE(device, nullptr);
    for (int number = 0; number <= 6; ++number)
        for (int variant : {1, 2})
            EXPECT_FALSE(applyFirmwareOptions(*device, number, variant));
    DevicePtr family = makeRow(2);  // "618"
    ASSERT_NE(family, nullptr);
    EXPECT_FALSE(applyFirmwareOptions(*family, 0, 1));
    EXPECT_FALSE(applyFirmwareOptions(*family, 6, 1));
}

}  // namespace
