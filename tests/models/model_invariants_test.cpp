// What holds for every model the factory can make beside the catalogue-wide closing checks
// (catalogue_closing_test.cpp): the meter channels, and two devices of one model share no
// mutable state.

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

// The device is found by the row's model number, not by the index, so two rows with the same
// number would give the same model. The result may be null, which callers check.
DevicePtr makeRow(int index) {
    const std::wstring model(g_deviceCatalog[static_cast<std::size_t>(index)].modelNumber);
    return createDeviceModel({L"Harbrook", L"dev", L"dev", model, L"product", false, true});
}

// "619A" and "812" have one meter channel and "8425" has two, whatever their mic pre count. The
// names are compared exactly, so they must be spelled as in the catalogue. Every other row,
// including one added later, must answer the same number for both counts.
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

// Runs each setter over every record of one device, then walks the other two devices in step and
// compares them field by field. All three stay alive to the end of the round.
TEST(ModelInvariants, TwoDevicesOfOneModelShareNoMutableState) {
    // Static, so the array outlives every device here, whatever setOptionsAndLabel keeps of the
    // pointer it is given.
    static constexpr std::int32_t changedOptions[] = {99};
    for (int index : builtRows()) {
        SCOPED_TRACE(testing::Message() << "row " << index);
        DevicePtr changed = makeRow(index);
        DevicePtr untouched = makeRow(index);
        DevicePtr fresh = makeRow(index);
        ASSERT_NE(changed, nullptr);
        // allLists also returns the local, notification and device information lists, so these are
        // changed and compared too.
        for (const auto& [type, list] : allLists(*changed)) {
            for (int i = 0; i < list->getCount(); ++i) {
                const int id = list->getIdAt(i);
                // One more than the present value differs from it whatever the model's default is;
                // a fixed number could equal some default.
                list->setInt(id, list->getInt(id) + 1);
                list->setText(id, L"changed");
                // Replaces the options by the single value 99, which touches the count, the values
                // and the label compared below.
                list->setOptionsAndLabel(id, changedOptions, 1, L"changed", nullptr);
                list->setKey(id, {7, 7, 7});
            }
        }
        const auto lists = allLists(*untouched);
        const auto reference = allLists(*fresh);
        // Must stop the test on a difference, because the loop uses one index for both vectors.
        ASSERT_EQ(lists.size(), reference.size());
        for (std::size_t l = 0; l < lists.size(); ++l) {
            for (int i = 0; i < lists[l].second->getCount(); ++i) {
                const auto record = lists[l].second->getRecordAt(i);
                const auto expected = reference[l].second->getRecordAt(i);
                // Both records are tested before the first dereference; a reference list with
                // fewer records is expected to end here.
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
    // Rows are named by fixed index, so reordering the catalogue would silently test other models.
    DevicePtr device = makeRow(0);  // "614"
    ASSERT_NE(device, nullptr);
    for (int number = 0; number <= 6; ++number)
        for (int variant : {1, 2})
            EXPECT_FALSE(applyFirmwareOptions(*device, number, variant));
    DevicePtr family = makeRow(2);  // "618"
    ASSERT_NE(family, nullptr);
    // For this row only the numbers 0 and 6 are asked; nothing is said here about 1 to 5.
    EXPECT_FALSE(applyFirmwareOptions(*family, 0, 1));
    EXPECT_FALSE(applyFirmwareOptions(*family, 6, 1));
}

}  // namespace
