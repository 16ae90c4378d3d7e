/*
 * Checks the 753A, which has one headphone list and no constant option bits.
 */
#include "models/m75xa.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ModelExpectation m75xa = {
    L"753A", &typeid(M75XA), {0, 0, 0}, 0x0, kBaseVersion, kBaseVersion, kNoSetAll, L"", 0, false, false,
    {
        {T::Headphone, 0, -1, {
            {24, 0x1, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0},
            {19, 0x1, {0, 40}, 40},
        }},
    },
};
// clang-format on

TEST(M75XA, BuildsItsListAndAnswersItsConstants) {
    expectModel(m75xa);
}

TEST(M75XA, OptionsFollowTheOptionsField) {
    // The model's own constant is 0x0, so the field comes back unchanged, unlike on models that
    // ignore it.
    EXPECT_EQ(optionsWithBits(L"753A", 0x110), 0x110u);
}

}  // namespace
