/*
 * Tests the 8637, 8638 and 8635 models, which build the same single mic-pre list. The function
 * member fills in one expectation from the three things that differ, namely model number, class
 * and product folder, and expectModel checks it. A last test reads the start values of a new 8635
 * as text.
 */
#include "models/m863x.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
// Every member builds the same list.
const ListExpectation micPre = {T::MicPre, 0, 0, {
    {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
    {.id = 1, .kind = 0x5, .options = valueRun(20, 65), .defaultValue = 20, .apiPath = "_oem_custom_tree.mic.gain"},
    {.id = 2, .kind = 0x4001, .options = {0, 48}, .apiPath = "_oem_custom_tree.mic.p48"},
    {.id = 6, .kind = 0x4001, .options = {0, 1}, .labels = {L"Off", L"On"}, .apiPath = "_oem_custom_tree.mic.lim"},
}};

ModelExpectation member(const wchar_t* model, const std::type_info* modelClass, const wchar_t* folder) {
    // Everything not passed in is common to the three models, so a constant changed here changes
    // for all of them.
    return {model, modelClass, {0, 1, 1}, 0x3C0C8, kBaseVersion, kBaseVersion, kNoSetAll, folder, 48, false, true,
            {micPre}, T::MicPre, true};
}
// clang-format on

TEST(M863X, MembersBuildTheSameListAndDifferInTheirProductPage) {
    expectModel(member(L"8637", &typeid(M8637), L"m8637/"));
    expectModel(member(L"8638", &typeid(M8638), L"m8638/"));
    expectModel(member(L"8635", &typeid(M8635), L"m8635/"));
}

TEST(M863X, NewObjectReadsGain20PowerOffLimiterOff) {
    DevicePtr device = makeTestDevice(L"8635");
    ASSERT_NE(device, nullptr);
    HBSettingsList* list = device->getSettingsList(T::MicPre, {-1, -1, 0});
    ASSERT_NE(list, nullptr);
    // The gain options run from 20 to 65 without a 0, so this setting needs a default of its own,
    // 20, where the others start at 0.
    EXPECT_EQ(list->getText(1), L"20 dB");
    EXPECT_EQ(list->getText(2), L"0 V");
    EXPECT_EQ(list->getText(6), L"Off");
    EXPECT_EQ(list->parseText(6, "ON"), 1);
    EXPECT_TRUE(list->isToggle(6));
    EXPECT_TRUE(list->hasApiPath(6));
    EXPECT_FALSE(list->hasApiPath(0));
}

}  // namespace
