/*
 * Checks the 770A, 774A and 778A, which share a mic preamp list, an options constant and a phantom
 * power value. They differ in their headphone lists and in the firmware that turns set-all on, and
 * the 778A also has longer button and system lists. The family class is tested by itself too, to
 * show what it answers without a member's lists.
 */
#include "models/m77xa.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "settings/firmware_version.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const std::vector<std::int32_t> inputSources = {0, 1, 2, 3, 4, 5, 6, 7};
const std::vector<std::int32_t> routes = {0, 1, 2};
const std::vector<std::int32_t> sidetoneLevels = {5, 4, 3, 2, 1, 0};
// The 774A gets set-all at this version; the other two members and the bare family class wait for
// 1.4.
const VersionExpectation v13{1, 3, L"1.3"};
const VersionExpectation v14{1, 4, L"1.4"};

// Setting 1 has uneven steps (22, 30, 42, 48), so its values can't be computed from their
// positions.
const ListExpectation micPre = {T::MicPre, 0, 0, {
    {0, 0x1, inputSources, 0},
    {1, 0x5, {22, 30, 42, 48}, 42},
    {2, 0x1, {0, 5}, 0},
}};

const ListExpectation twoButtons = {T::Buttons, 0, -1, {
    {0, 0x1, {1, 2, 3, 4}, 3},
    {1, 0x1, {1, 2, 3, 4}, 3},
}};

const ListExpectation micKillOnly = {T::System, 0, -1, {
    {1, 0x1, {0, 1, 2, 3}, 2},
}};

const ModelExpectation m770a = {
    L"770A", &typeid(M770A), {0, 1, 1}, 0x1, kBaseVersion, kBaseVersion, v14, L"m770a/", 5, true, false,
    {
        micPre,
        {T::Headphone, 0, -1, {
            {0, 0x1, routes, 0},
            {1, 0x1, routes, 1},
            {21, 0x1, sidetoneLevels, 3},
        }},
        twoButtons,
        micKillOnly,
    },
};

const ModelExpectation m774a = {
    L"774A", &typeid(M774A), {0, 1, 1}, 0x1, kBaseVersion, kBaseVersion, v13, L"m774a/", 5, true, false,
    {
        micPre,
        {T::Headphone, 0, -1, {
            {21, 0x1, sidetoneLevels, 3},
        }},
        twoButtons,
        micKillOnly,
    },
};

// Has four buttons where the other members have two. The fourth one also offers 10, so its record
// can't be merged with the other three.
const ModelExpectation m778a = {
    L"778A", &typeid(M778A), {0, 1, 1}, 0x1, kBaseVersion, kBaseVersion, v14, L"m778a/", 5, true, false,
    {
        micPre,
        {T::Headphone, 0, -1, {
            {0, 0x1, routes, 0},
            {1, 0x1, routes, 1},
            {2, 0x1, routes, 0},
            {3, 0x1, routes, 1},
            {21, 0x1, sidetoneLevels, 3},
        }},
        {T::Buttons, 0, -1, {
            {0, 0x1, {1, 3, 5, 6}, 3},
            {1, 0x1, {1, 3, 5, 6}, 3},
            {2, 0x1, {1, 3, 5, 6}, 3},
            {3, 0x1, {1, 3, 5, 6, 10}, 3},
        }},
        {T::System, 0, -1, {
            {1, 0x1, {0, 1, 2, 3}, 2},
            {12, 0x1, {0, 4, 1, 9}, 4},
            {2, 0x1, {0, 11, 12, 13, 14}, 0},
            {3, 0x1, {0, 11, 12, 13, 14}, 0},
        }},
    },
};
// clang-format on

TEST(M77XA, MembersBuildTheirListsAndAnswerTheirConstants) {
    for (const ModelExpectation* model : {&m770a, &m774a, &m778a})
        expectModel(*model);
}

TEST(M77XA, FamilyClassAnswersTheFamilyConstants) {
    // Built directly rather than through makeTestDevice, so no member constructor fills in lists
    // or a product page.
    M77XA family({L"Harbrook", L"family", L"family", L"770A", L"Family", false, true});
    EXPECT_EQ(family.getMicPreChannelCount(), 1);
    EXPECT_EQ(family.getSetAllVersion().text, L"1.4");
    EXPECT_EQ(family.getPhantomPowerValue(), 5);
    EXPECT_EQ(family.getProductPage(), std::wstring(kProductsPage));
    EXPECT_EQ(family.getOptions(), 0x1u);
    EXPECT_TRUE(family.legacyMicPre);
    // The lookup returns null for a list that was not built, so callers must check before using
    // the result.
    EXPECT_EQ(family.getSettingsList(T::Headphone, {}), nullptr);
}

TEST(M77XA, OptionsFollowTheOptionsField) {
    // Here the field is combined with the constant: 0x110 | 0x1 gives 0x111.
    EXPECT_EQ(optionsWithBits(L"774A", 0x110), 0x111u);
}

// Each member is tried below its threshold and at or above it. The 778A case with 2.0 shows that
// the major number decides first: its minor 0 is below the 4 of 1.4, yet set-all is on.
TEST(M77XA, SetAllFromTheMembersFirmwareVersion) {
    // legacyMicPre is set by the family and never cleared.
    const std::vector<FirmwareFlagsCase> cases = {
        {L"774A", 1, 2, false, true}, {L"774A", 1, 3, true, true},  {L"770A", 1, 3, false, true},
        {L"770A", 1, 4, true, true},  {L"778A", 1, 3, false, true}, {L"778A", 2, 0, true, true},
    };
    expectFirmwareFlags(cases);
}

}  // namespace
