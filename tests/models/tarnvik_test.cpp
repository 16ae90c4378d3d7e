/*
 * Compares the factory's Solna with its table, then checks its web host, its reaction to a
 * firmware report and its two tally source settings. Every device is new, so the flags start as
 * the table gives them.
 */
#include "models/tarnvik.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "settings/firmware_version.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ModelExpectation tarnvik = {
    L"Solna", &typeid(Tarnvik), {0, 1, 1}, 0x2, kBaseVersion, kBaseVersion, kBaseVersion, L"", 48, false, false,
    {
        {T::MicPre, 0, 0, {
            {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 0},
            {1, 0x5, valueRun(20, 65), 20},
            {2, 0x1, {0, 48}, 0},
        }},
        {T::System, 0, -1, {
            {21, 0x1, {0, 2, 3}, 0},
            {22, 0x1, {0, 2, 3}, 0},
        }},
    },
    T::MicPre, false, std::wstring(kTarnvikWebHost),
};
// clang-format on

TEST(Tarnvik, BuildsItsListsAndAnswersItsConstants) {
    expectModel(tarnvik);
}

TEST(Tarnvik, ProductPageIsABareHostName) {
    const std::wstring host(kTarnvikWebHost);
    // Checked first, because an empty host would pass both searches below.
    EXPECT_FALSE(host.empty());
    EXPECT_EQ(host.find(L"://"), std::wstring::npos);
    EXPECT_EQ(host.find(L'/'), std::wstring::npos);
}

TEST(Tarnvik, AnyFirmwareReportTurnsSetAllOn) {
    DevicePtr device = makeTestDevice(L"Solna");
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->useSetAll);
    // 0.0.0 is the lowest version there is, so if it turns set-all on, every report does. The
    // legacy limit is also 0.0, and 0.0 is not below it, so legacyMicPre stays false.
    onFirmwareVersion(*device, 0, 0, 0);
    EXPECT_TRUE(device->useSetAll);
    EXPECT_FALSE(device->legacyMicPre);
}

TEST(Tarnvik, TallySourcesOfferNoneAndTwoInputs) {
    DevicePtr device = makeTestDevice(L"Solna");
    ASSERT_NE(device, nullptr);
    device->options |= 0x20;
    EXPECT_EQ(device->getOptions(), 0x2u);
    HBSettingsList* system = device->getSettingsList(T::System, {});
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getOptionText(21, 0), L"None");
    EXPECT_EQ(system->getOptionText(21, 1), L"GPI 1");
    // Position 2 is value 3, as the options are 0, 2, 3.
    EXPECT_EQ(system->getOptionText(22, 2), L"GPI 2");
    // "Main Output Active" (1) is no option: stepping never reaches it.
    system->setInt(22, 0);
    // stepUp moves to the next option, not to the next number: from 0 it goes to 2.
    EXPECT_TRUE(system->stepUp(22));
    EXPECT_EQ(system->getInt(22), 2);
    EXPECT_EQ(system->getSettingKey(22), L"tally_source2");
}

}  // namespace
