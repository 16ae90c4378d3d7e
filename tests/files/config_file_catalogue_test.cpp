// A configuration saved from a device of every catalogue model, with every written setting moved
// off its default, reads back into a fresh device of the same model with the same values.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "files/device_config_file.h"
#include "models/catalog.h"
#include "models/model_factory.h"
#include "platform/text_encoding.h"
#include "tests/files/files_test_support.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

bool isWrittenToFiles(T type) {
    return static_cast<int>(type) <= static_cast<int>(T::TedsMic);
}

// The TEDS microphone list reads its manual sensitivity as 0 from any text (the catalogue's
// closing checks name it too), so a file cannot carry another value of it.
bool readsBackAsZero(T type, int id) {
    return type == T::TedsMic && id == 2;
}

DevicePtr makeDevice(std::wstring_view model) {
    return createDeviceModel(
        {L"Harbrook", L"device-1", L"default-1", std::wstring(model), L"product", false, true});
}

// Moves every setting a file holds away from its default: the next option, the value above
// a free value, a text with characters beyond ASCII.
void changeEverySetting(HarbrookDevice& device) {
    for (const auto& [type, list] : allLists(device)) {
        if (!isWrittenToFiles(type)) continue;
        for (int position = 0; position < list->getCount(); ++position) {
            const int id = list->getIdAt(position);
            if (list->getSettingKey(id).empty() || readsBackAsZero(type, id)) continue;
            if (list->isText(id)) {
                list->setText(id, L"B\u00fchne \u00e9t\u00e9 " + std::to_wstring(position));
            } else if (list->getRecordAt(position)->optionValues != nullptr) {
                const int options = list->getOptionCount(id);
                list->setOptionIndex(id, (list->getOptionIndex(id) + 1) % options);
            } else {
                list->setInt(id, list->getInt(id) + 1);
            }
        }
    }
}

std::string rowName(const testing::TestParamInfo<int>& info) {
    std::string name = "Row" + std::to_string(info.param) + "_";
    for (const char c : toUtf8(g_deviceCatalog[static_cast<std::size_t>(info.param)].modelNumber))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class ConfigFileCatalogue : public testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(EveryRow, ConfigFileCatalogue, testing::Range(0, kDeviceCatalogSize),
                         rowName);

TEST_P(ConfigFileCatalogue, ReadsBackWhatItSaved) {
    const std::wstring model(g_deviceCatalog[static_cast<std::size_t>(GetParam())].modelNumber);
    DevicePtr source = makeDevice(model);
    ASSERT_NE(source, nullptr);
    changeEverySetting(*source);

    filestest::TempFolder folder;
    DeviceConfigFile saved(folder / "config.xml", source.get());
    ASSERT_TRUE(saved.save());

    DevicePtr target = makeDevice(model);
    DeviceConfigFile loaded({}, target.get());
    ASSERT_EQ(loaded.open(folder / "config.xml"), ConfigSuccess);
    EXPECT_EQ(loaded.identity().modelNumber, model);
    EXPECT_EQ(loaded.identity().deviceName, L"default-1");
    loaded.applyAllSettings();
    EXPECT_TRUE(loaded.unmatchedSettings().empty());

    const auto sourceLists = allLists(*source);
    const auto targetLists = allLists(*target);
    ASSERT_EQ(sourceLists.size(), targetLists.size());
    for (std::size_t i = 0; i < sourceLists.size(); ++i) {
        const auto [type, from] = sourceLists[i];
        const HBSettingsList* to = targetLists[i].second;
        if (!isWrittenToFiles(type)) continue;
        for (int position = 0; position < from->getCount(); ++position) {
            const int id = from->getIdAt(position);
            if (from->getSettingKey(id).empty() || readsBackAsZero(type, id)) continue;
            SCOPED_TRACE(testing::Message()
                         << "list type " << static_cast<int>(type) << ", list channel "
                         << from->getListChannel() << ", setting " << id << " \""
                         << toUtf8(from->getSettingKey(id)) << "\"");
            if (from->isText(id)) {
                EXPECT_EQ(to->getStoredText(id), from->getStoredText(id));
            } else {
                EXPECT_EQ(to->getInt(id), from->getInt(id));
            }
            EXPECT_EQ(to->getKey(id), from->getKey(id));
        }
    }
}

}  // namespace
