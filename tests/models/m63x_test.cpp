/*
 * Compares six device models with tables of the lists, defaults, texts and constants they should
 * report. Each table is built once at start-up, and the two looping tests hand the tables to
 * expectModel one by one. Shared parts are constants copied into several tables, so they must be
 * defined above their users, and changing one can shift the expectation for more than one model.
 * The last test leaves the tables and asks a 635A device for a setting it lacks.
 */
#include "models/m63x.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

#include "models/m63xa.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const VersionExpectation v21{2, 1, L"2.1"};
const std::vector<std::wstring> modeLabels = {L"Mode 1", L"Mode 2", L"Mode 3", L"Mode 4", L"Mode 5"};
// Texts pair with option values by position: the fourth one stands for value 10 in system settings
// 52 and 53 but for value 3 in headphone setting 18.
const std::vector<std::wstring> mainTalkbackLabels = {L"Off", L"Main Button", L"Talkback Button", L"Main and Talkback Button"};
const std::vector<std::wstring> hotMicLabels = {L"Off", L"Hot Mic", L"Tally Tone", L"Main with 18 kHz Tone"};

// Used by all six models. Setting 1 runs from 19 in steps of 3, so its 16 values end at 19 + 15 *
// 3 = 64.
const ListExpectation micPre = {T::MicPre, 0, 0, {
    {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
    {1, 0x5, {19, 22, 25, 28, 31, 34, 37, 40, 43, 46, 49, 52, 55, 58, 61, 64}, 19},
    {2, 0x1, {0, 48}, 0},
}};

const std::vector<ListExpectation> m63xLists = {
    micPre,
    {T::Headphone, 0, -1, {{16, 0x1, {0, 255}, 0}}},
};

// The pointer to the typeid result stays valid because type_info objects live until the program
// ends.
const ModelExpectation m638 = {L"638", &typeid(M638), {0, 1, 1}, 0x0, v21, kBaseVersion, kNoSetAll, L"m638/", 48, true, false, m63xLists};
const ModelExpectation m632 = {L"632", &typeid(M632), {0, 1, 1}, 0x0, v21, kBaseVersion, kNoSetAll, L"m632/", 48, true, false, m63xLists};
const ModelExpectation m635 = {L"635", &typeid(M635), {0, 1, 1}, 0x0, v21, kBaseVersion, kNoSetAll, L"m635/", 48, true, false, m63xLists};

// Matches the 638A headphone list in ids, values and defaults, but gives no texts for setting 18.
const ListExpectation plainHeadphone = {T::Headphone, 0, -1, {
    {17, 0x1, {0, 1, 2, 3, 4}, 0, modeLabels},
    {18, 0x1, {0, 1, 2, 3}, 3},
    {16, 0x1, {0, 255}, 0},
    {19, 0x1, {0, 40}, 40},
}};

const ModelExpectation m638a = {
    L"638A", &typeid(M638A), {0, 1, 1}, 0x918, kBaseVersion, kBaseVersion, kNoSetAll, L"m638a/", 48, false, true,
    {
        micPre,
        {T::System, 0, -1, {
            {0, 0x1, {0, 1, 2}, 0},
            {4, 0x1, {1, 0}, 0},
            {52, 0x1, {0, 1, 2, 10}, 0, mainTalkbackLabels},
            {53, 0x1, {0, 1, 2, 10}, 0, mainTalkbackLabels},
            {11, 0x1, {0, 1, 2, 3}, 0, hotMicLabels},
        }},
        {T::Buttons, 0, -1, {
            {16, 0x1, {0, 1, 2, 3, 9}, 0, {}, L"Main"},
            {17, 0x1, {1, 2, 3}, 1, {}, L"Talkback"},
        }},
        {T::Headphone, 0, -1, {
            {17, 0x1, {0, 1, 2, 3, 4}, 0, modeLabels},
            {18, 0x1, {0, 1, 2, 3}, 3, mainTalkbackLabels},
            {16, 0x1, {0, 255}, 0},
            {19, 0x1, {0, 40}, 40},
        }},
    },
};

// Adds button 18 to what 638A has, and the value 3 before 10 in settings 52 and 53, so the four
// mainTalkbackLabels would no longer fit.
const ModelExpectation m632a = {
    L"632A", &typeid(M632A), {0, 1, 1}, 0x918, kBaseVersion, kBaseVersion, kNoSetAll, L"m632a/", 48, false, true,
    {
        micPre,
        {T::System, 0, -1, {
            {0, 0x1, {0, 1, 2}, 0},
            {4, 0x1, {1, 0}, 0},
            {52, 0x1, {0, 1, 2, 3, 10}, 0},
            {53, 0x1, {0, 1, 2, 3, 10}, 0},
            {11, 0x1, {0, 1, 2, 3}, 0, hotMicLabels},
        }},
        {T::Buttons, 0, -1, {
            {16, 0x1, {0, 1, 2, 3, 9}, 0, {}, L"Main"},
            {17, 0x1, {1, 2, 3}, 1},
            {18, 0x1, {1, 2, 3}, 1},
        }},
        plainHeadphone,
    },
};

// Has one button (19) and one more value (4) in settings 52 and 53 than 632A, and no system
// setting 11.
const ModelExpectation m635a = {
    L"635A", &typeid(M635A), {0, 1, 1}, 0x918, kBaseVersion, kBaseVersion, kNoSetAll, L"m635a/", 48, false, true,
    {
        micPre,
        {T::System, 0, -1, {
            {0, 0x1, {0, 1, 2, 3, 4}, 0},
            {4, 0x1, {1, 0}, 0},
            {52, 0x1, {0, 1, 2, 3, 4, 10}, 0},
            {53, 0x1, {0, 1, 2, 3, 4, 10}, 0},
        }},
        {T::Buttons, 0, -1, {
            {16, 0x1, {0, 1, 2, 3, 9}, 0, {}, L"Main"},
            {17, 0x1, {1, 2, 3}, 1},
            {18, 0x1, {1, 2, 3}, 1},
            {19, 0x1, {1, 2, 3}, 1},
        }},
        plainHeadphone,
    },
};
// clang-format on

TEST(M63X, MembersBuildTheFamilyListsAndDifferInTheirProductPage) {
    for (const ModelExpectation* model : {&m638, &m632, &m635})
        expectModel(*model);
}

TEST(M63XA, MembersBuildTheirListsAndAnswerTheirConstants) {
    for (const ModelExpectation* model : {&m638a, &m632a, &m635a})
        expectModel(*model);
}

TEST(M63XA, M635AHasNoHotMicAndOptionsStayConstant) {
    DevicePtr device = makeTestDevice(L"635A");
    ASSERT_NE(device, nullptr);
    const HBSettingsList* system = device->getSettingsList(T::System, {});
    ASSERT_NE(system, nullptr);
    // A setting the list does not hold reads as 0 and as empty text instead of failing.
    EXPECT_EQ(system->getInt(11), 0);
    EXPECT_EQ(system->getText(11), L"");
    device->options |= 0x110;
    EXPECT_EQ(device->getOptions(), 0x918u);
}

}  // namespace
