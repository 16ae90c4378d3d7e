/*
 * Checks the 777A and 771A, which are expected to build identical lists and to differ in name,
 * class, product page and set-all version. Both tables therefore take the same lists constant. The
 * last test steps the firmware across each model's threshold.
 */
#include "models/m777a.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "settings/firmware_version.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const std::vector<ListExpectation> lists = {
    {T::MicPre, 0, 0, {
        {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
        {1, 0x5, {24, 30, 36, 42, 48}, 36},
        {2, 0x1, {0, 5}, 0},
    }},
    {T::Headphone, 0, -1, {
        {0, 0x1, {0, 1, 2}, 0},
        {1, 0x1, {0, 1, 2}, 1},
        {21, 0x1, {5, 4, 3, 2, 1, 0}, 3},
    }},
    {T::Buttons, 0, -1, {
        {16, 0x1, {1, 2, 3}, 3},
    }},
};

const ModelExpectation m777a = {
    L"777A", &typeid(M777A), {0, 1, 1}, 0x1, kBaseVersion, kBaseVersion, {1, 3, L"1.3"}, L"m777a/", 5, true, false, lists,
};

// Set-all starts at 1.2 here, one minor version before the 777A.
const ModelExpectation m771a = {
    L"771A", &typeid(M771A), {0, 1, 1}, 0x1, kBaseVersion, kBaseVersion, {1, 2, L"1.2"}, L"m771a/", 5, true, false, lists,
};
// clang-format on

TEST(M777A, BothModelsBuildTheSameListsAndAnswerTheirConstants) {
    expectModel(m777a);
    expectModel(m771a);
}

TEST(M777A, OptionsStayConstant) {
    // Were the field mixed in, the result would be 0x919.
    EXPECT_EQ(optionsWithBits(L"777A", 0x918), 0x1u);
    EXPECT_EQ(optionsWithBits(L"771A", 0x918), 0x1u);
}

// Each model is tried just below and exactly at its threshold, so 1.2 turns set-all on for the
// 771A but not yet for the 777A. The legacy flag stays true on both sides.
TEST(M777A, SetAllFromTheModelsFirmwareVersion) {
    const std::vector<FirmwareFlagsCase> cases = {
        {L"771A", 1, 1, false, true},
        {L"771A", 1, 2, true, true},
        {L"777A", 1, 2, false, true},
        {L"777A", 1, 3, true, true},
    };
    expectFirmwareFlags(cases);
}

}  // namespace
