/*
 * Tests the 8577A-01 and 8577A-02 models, which differ in having one or two audio engines with
 * identical lists. The expected lists are generated: engineLists builds one engine's set,
 * enginesLists repeats it for each engine number, and expectModel compares the result with a new
 * device. The remaining tests look lists up by engine, group and channel and show how the engine's
 * number-of-groups setting affects the list count but not the lists themselves.
 */
#include "models/m8577ax.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// The engine, group and channel lists of one engine.
std::vector<ListExpectation> engineLists(int engine) {
    // The result holds 1 engine list, 8 group lists and 32 channel lists, 41 in all. The order is
    // free, because expectList finds a list by its key and not by its place in this vector.
    std::vector<ListExpectation> lists;
    // clang-format off
    lists.push_back({T::AudioEngine, 0, -1, {
        {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, 6},
        {.id = 1, .kind = 0x1, .defaultValue = 4, .freeValue = true},
        {2, 0x1, {0, 1}, 0},
        {3, 0x1, {0, 10, 15, 20, 255}, 15},
        {4, 0x1, {0, 1, 2}, 0},
    }, engine});
    for (int g = 0; g < 8; ++g) {
        // The letter is counted up from A, so g = 5 gives "Group F".
        const std::wstring label = L"Group " + std::wstring(1, static_cast<wchar_t>(L'A' + g));
        // Settings 3 and 4 are the first and last channel of the group. The first four groups
        // split the 32 channels into blocks of eight: g = 2 gives 16 and 23. From g = 4 on there
        // are no channels left, and the defaults go back to 0 and 7.
        lists.push_back({T::EngineGroup, g, -1, {
            {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0},
            {.id = 1, .kind = 0x1, .defaultValue = 8, .freeValue = true},
            {.id = 2, .kind = 0x0, .freeValue = true, .text = label},
            {.id = 3, .kind = 0x1, .defaultValue = g < 4 ? 8 * g : 0, .freeValue = true},
            {.id = 4, .kind = 0x1, .defaultValue = g < 4 ? 8 * g + 7 : 7, .freeValue = true},
        }, engine, g});
    }
    // Labels count from 1 and channels from 0, so c = 9 is "Ch10". The group field is c / 8, which
    // puts channels 8 to 15 in group 1.
    for (int c = 0; c < 32; ++c) {
        lists.push_back({T::EngineChannel, c, c, {
            {.id = 0, .kind = 0x0, .freeValue = true, .text = L"Ch" + std::to_wstring(c + 1)},
            {.id = 1, .kind = 0x5, .freeValue = true},
            {.id = 2, .kind = 0x5, .freeValue = true},
        }, engine, c / 8});
    }
    // clang-format on
    return lists;
}

std::vector<ListExpectation> enginesLists(int engines) {
    std::vector<ListExpectation> lists;
    // The engine number goes into the list expectations, so the second engine's records must carry
    // engine 1 although all other contents repeat. Two engines give 82 lists.
    for (int engine = 0; engine < engines; ++engine) {
        const std::vector<ListExpectation> more = engineLists(engine);
        lists.insert(lists.end(), more.begin(), more.end());
    }
    return lists;
}

// clang-format off
const ModelExpectation m8577a01 = {
    L"8577A-01", &typeid(M8577A01), {0, 0, 0, 0, 0, 0, 1, 8, 32}, 0x1D8, kBaseVersion, kBaseVersion, kNoSetAll, L"m8577a/", 0, false, false,
    enginesLists(1),
};

const ModelExpectation m8577a02 = {
    L"8577A-02", &typeid(M8577A02), {0, 0, 0, 0, 0, 0, 2, 8, 32}, 0x3D8, kBaseVersion, kBaseVersion, kNoSetAll, L"m8577a/", 0, false, false,
    enginesLists(2),
};
// clang-format on

TEST(M8577AX, OneEngineOfEightGroupsAndThirtyTwoChannels) {
    expectModel(m8577a01);
}

TEST(M8577AX, TwoEnginesFromTheSameTables) {
    expectModel(m8577a02);
}

TEST(M8577AX, OptionsIgnoreTheOptionsField) {
    // Neither 0x1D8 nor 0x3D8 contains 0x4, so the bit would show if the getter read the field.
    EXPECT_EQ(optionsWithBits(L"8577A-01", 0x4), 0x1D8u);
    EXPECT_EQ(optionsWithBits(L"8577A-02", 0x4), 0x3D8u);
}

TEST(M8577AX, KeysAddressTheEngineLists) {
    DevicePtr device = makeTestDevice(L"8577A-02");
    ASSERT_NE(device, nullptr);
    // Channel 9 of the second engine: group 1, label "Ch10".
    HBSettingsList* channel = device->getSettingsList(T::EngineChannel, {1, -1, 9});
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->getKey(0), (SettingsKey{1, 1, 9}));
    EXPECT_EQ(channel->getText(0), L"Ch10");
    EXPECT_EQ(channel->getSettingKey(1), L"rx_gain");
    // A free value has a single option position, and its text is made from the current value:
    // after setting -6, position 0 reads "-6 dB".
    channel->setInt(1, -6);
    EXPECT_EQ(channel->getOptionText(1, 0), L"-6 dB");
    // Group F of the first engine: channels 0 to 7.
    HBSettingsList* group = device->getSettingsList(T::EngineGroup, {0, 5, -1});
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getText(2), L"Group F");
    EXPECT_EQ(group->getInt(3), 0);
    EXPECT_EQ(group->getInt(4), 7);
    EXPECT_EQ(group->parseText(0, "pass-thru"), 4);
    // No third engine, no ninth group, no 33rd channel.
    EXPECT_EQ(device->getSettingsList(T::AudioEngine, {2, -1, -1}), nullptr);
    EXPECT_EQ(device->getSettingsList(T::EngineGroup, {0, 8, -1}), nullptr);
    EXPECT_EQ(device->getSettingsList(T::EngineChannel, {1, -1, 32}), nullptr);
}

TEST(M8577AX, NumberOfGroupsFollowsTheEngineSetting) {
    DevicePtr device = makeTestDevice(L"8577A-01");
    ASSERT_NE(device, nullptr);
    HBSettingsList* engine = device->getSettingsList(T::AudioEngine, {0, -1, -1});
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->getText(0), L"8, 8, 8, 8");
    EXPECT_EQ(engine->getText(1), L"4");
    EXPECT_EQ(engine->getText(3), L"15 dB");
    // With an engine in the key, the count is the value of that engine's setting 1, by default 4.
    // Without one it is the model's fixed 8.
    EXPECT_EQ(device->getListCount(T::EngineGroup, {0, 0, -1}), 4);
    EXPECT_EQ(device->getListCount(T::EngineGroup, {-1, -1, -1}), 8);
    engine->setInt(1, 2);
    EXPECT_EQ(device->getListCount(T::EngineGroup, {0, 0, -1}), 2);
    // Every group list exists whatever the engine's number of groups, and no more.
    EXPECT_NE(device->getSettingsList(T::EngineGroup, {0, 7, -1}), nullptr);
    // 200 is far above the 8 group lists that exist; the lookup must still go by the lists and not
    // by the setting.
    engine->setInt(1, 200);
    EXPECT_EQ(device->getSettingsList(T::EngineGroup, {0, 8, -1}), nullptr);
}

}  // namespace
