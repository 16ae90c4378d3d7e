/*
 * Covers the four models built on M61X: 618, 612, 615 and 613. Their tables share the mic-pre list
 * and some labels and differ mainly in buttons and in the system settings that refer to them.
 * Further tests apply firmware variants, which switch a setting between an older and a current set
 * of options in both directions, and check that the stored value outlives the switch. Model 613 is
 * the odd one out, with fewer variants and no set-all.
 */
#include "models/m61x.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "models/firmware_options.h"
#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const std::vector<std::int32_t> inputSources = {0, 1, 2, 3, 4, 5, 6, 7};
const VersionExpectation v10{1, 0, L"1.0"};
const VersionExpectation v20{2, 0, L"2.0"};
// One label for each of the five values of headphone setting 17; 613 offers four values there and
// does not use these.
const std::vector<std::wstring> modeLabels = {L"Mode 1", L"Mode 2", L"Mode 3", L"Mode 4", L"Mode 5"};
const std::vector<std::wstring> mainTalkbackLabels = {L"Off", L"Main Button", L"Talkback Button", L"Main and Talkback Button"};

// All four tables copy this list, so it has to be defined above them.
const ListExpectation micPre = {T::MicPre, 0, 0, {
    {0, 0x1, inputSources, 0},
    {1, 0x5, {35, 43, 52, 59}, 35},
    {2, 0x1, {0, 48}, 0},
}};

// Labels go with positions, not values: system setting 2 offers {0, 1, 2, 5}, so "Main Out Tally"
// is the fourth label and belongs to value 5. The third version, 2.0, is where set-all begins, as
// the last test confirms.
const ModelExpectation m618 = {
    L"618", &typeid(M618), {0, 1, 1}, 0x800, v10, v20, v20, L"m618/", 48, true, false,
    {
        micPre,
        {T::Headphone, 0, -1, {
            {17, 0x1, {0, 1, 2, 3, 4}, 0, modeLabels},
            {18, 0x1, {0, 1, 2, 3}, 3, mainTalkbackLabels},
            {16, 0x1, {0, 255}, 0},
            {19, 0x1, {0, 40}, 40},
        }},
        {T::Buttons, 0, -1, {
            {16, 0x1, {0, 1, 2, 3, 9}, 0, {}, L"Main"},
            {17, 0x1, {1, 2, 3}, 1, {}, L"Talkback"},
        }},
        {T::System, 0, -1, {
            {0, 0x1, {0, 1, 2}, 0},
            {2, 0x1, {0, 1, 2, 5}, 0, {L"Off", L"Main Button", L"Talkback Button", L"Main Out Tally"}},
            {3, 0x1, {0, 1, 2}, 0, {L"Off", L"Main Button", L"Talkback Button"}},
            {4, 0x1, {1, 0, 2, 4, 3, 5}, 1, {}, L"Button Backlight Mode"},
        }},
    },
};

// This model has one button setting more than 618, number 18, and system settings 2 and 3 each
// gain the value 3.
const ModelExpectation m612 = {
    L"612", &typeid(M612), {0, 1, 1}, 0x800, v10, v20, v20, L"m612/", 48, true, false,
    {
        micPre,
        {T::Headphone, 0, -1, {
            {17, 0x1, {0, 1, 2, 3, 4}, 0, modeLabels},
            {18, 0x1, {0, 1, 2, 3}, 3},
            {16, 0x1, {0, 255}, 0},
            {19, 0x1, {0, 40}, 40},
        }},
        {T::Buttons, 0, -1, {
            {16, 0x1, {0, 1, 2, 3, 9}, 0, {}, L"Main"},
            {17, 0x1, {1, 2, 3}, 1},
            {18, 0x1, {1, 2, 3}, 1},
        }},
        {T::System, 0, -1, {
            {0, 0x1, {0, 1, 2}, 0},
            {2, 0x1, {0, 1, 2, 3, 5}, 0},
            {3, 0x1, {0, 1, 2, 3}, 0},
            {4, 0x1, {1, 0, 2, 4, 3, 5}, 1, {}, L"Button Backlight Mode"},
        }},
    },
};

// Button setting 19 is added to those of 612, and system settings 2 and 3 each gain the value 4.
// The headphone list equals that of 612.
const ModelExpectation m615 = {
    L"615", &typeid(M615), {0, 1, 1}, 0x800, v10, v20, v20, L"m615/", 48, true, false,
    {
        micPre,
        {T::Headphone, 0, -1, {
            {17, 0x1, {0, 1, 2, 3, 4}, 0, modeLabels},
            {18, 0x1, {0, 1, 2, 3}, 3},
            {16, 0x1, {0, 255}, 0},
            {19, 0x1, {0, 40}, 40},
        }},
        {T::Buttons, 0, -1, {
            {16, 0x1, {0, 1, 2, 3, 9}, 0, {}, L"Main"},
            {17, 0x1, {1, 2, 3}, 1},
            {18, 0x1, {1, 2, 3}, 1},
            {19, 0x1, {1, 2, 3}, 1},
        }},
        {T::System, 0, -1, {
            {0, 0x1, {0, 1, 2}, 0},
            {2, 0x1, {0, 1, 2, 3, 4, 5}, 0},
            {3, 0x1, {0, 1, 2, 3, 4}, 0},
            {4, 0x1, {1, 0, 2, 4, 3, 5}, 1, {}, L"Button Backlight Mode"},
        }},
    },
};

// The system list holds setting 0 alone, so the variants that change system settings 2 and 4 on
// the other models have nothing to act on here.
const ModelExpectation m613 = {
    L"613", &typeid(M613), {0, 1, 1}, 0x0, v10, kBaseVersion, kNoSetAll, L"m613/", 48, true, false,
    {
        micPre,
        {T::Headphone, 0, -1, {
            {17, 0x1, {0, 1, 2, 3}, 0},
            {18, 0x1, {0, 1, 2, 3}, 3, {L"Off", L"Mic On / Off Button", L"Talkback Button", L"Mic and Talkback Buttons"}},
            {16, 0x1, {0, 255}, 0},
            {19, 0x1, {0, 40}, 40},
        }},
        {T::Buttons, 0, -1, {
            {16, 0x1, {0, 1, 2, 3, 9}, 0, {}, L"Mic On/Off"},
            {17, 0x1, {1, 2, 3}, 1, {}, L"Talkback"},
        }},
        {T::System, 0, -1, {
            {0, 0x1, {0, 1, 2}, 0},
        }},
    },
};
// clang-format on

TEST(M61X, MembersBuildTheirListsAndAnswerTheirConstants) {
    for (const ModelExpectation* model : {&m618, &m612, &m615, &m613})
        expectModel(*model);
}

// The older option set is the current one without the value 5. Each model is taken from variant 2
// to 1 and back, and a call counts as a change only when the variant differs from the present one.
TEST(M61X, RemoteControl1SwapsBothWays) {
    struct Case {
        const wchar_t* model;
        std::vector<int> older;
        std::vector<int> current;
    };
    const Case cases[] = {
        {L"618", {0, 1, 2}, {0, 1, 2, 5}},
        {L"612", {0, 1, 2, 3}, {0, 1, 2, 3, 5}},
        {L"615", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "model " << testing::PrintToString(std::wstring(c.model)));
        DevicePtr device = makeTestDevice(c.model);
        ASSERT_NE(device, nullptr);
        // Variant 2 of the options is applied through the family class, not the general device. A
        // cast to a reference throws if the device is of another class, so no null check is
        // needed.
        auto& model = dynamic_cast<M61X&>(*device);
        HBSettingsList& system = *device->getSettingsList(T::System, {});
        // 5 is chosen because the older set lacks it: only such a value can show whether the swap
        // corrects what is stored.
        system.setInt(2, 5);
        EXPECT_FALSE(model.applyFirmwareOptions2(2));  // a fresh device holds variant 2
        EXPECT_TRUE(model.applyFirmwareOptions2(1));
        EXPECT_EQ(optionValues(system, 2), c.older);
        EXPECT_EQ(system.getInt(2), 5);  // the value stays
        EXPECT_FALSE(model.applyFirmwareOptions2(1));
        EXPECT_FALSE(model.applyFirmwareOptions2(3));  // no such variant: nothing changes
        EXPECT_EQ(optionValues(system, 2), c.older);
        EXPECT_TRUE(model.applyFirmwareOptions2(2));
        EXPECT_EQ(optionValues(system, 2), c.current);
    }
}

TEST(M61X, MainButtonAndBacklightSwapBothWays) {
    // The first number passed to applyFirmwareOptions picks what changes, 1 for button setting 16
    // and 3 for system setting 4; the second picks the variant, 1 for older and 2 for current.
    for (const wchar_t* modelNumber : {L"618", L"612", L"615"}) {
        SCOPED_TRACE(testing::Message()
                     << "model " << testing::PrintToString(std::wstring(modelNumber)));
        DevicePtr device = makeTestDevice(modelNumber);
        ASSERT_NE(device, nullptr);
        HBSettingsList& buttons = *device->getSettingsList(T::Buttons, {});
        HBSettingsList& system = *device->getSettingsList(T::System, {});
        buttons.setInt(16, 9);

        EXPECT_TRUE(applyFirmwareOptions(*device, 1, 1));
        EXPECT_EQ(optionValues(buttons, 16), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(buttons.getInt(16), 9);  // no longer offered, but kept
        EXPECT_EQ(buttons.getLabel(16), L"Main");
        EXPECT_TRUE(applyFirmwareOptions(*device, 1, 2));
        EXPECT_EQ(optionValues(buttons, 16), (std::vector<int>{0, 1, 2, 3, 9}));

        // Options and display name change together here: two values under "Button Backlight
        // Intensity" become six under "Button Backlight Mode", so a display must read both again.
        EXPECT_TRUE(applyFirmwareOptions(*device, 3, 1));
        EXPECT_EQ(optionValues(system, 4), (std::vector<int>{1, 0}));
        EXPECT_EQ(system.getLabel(4), L"Button Backlight Intensity");
        // An unknown variant reports false and must leave the older set in place, which is why the
        // next call still counts as a change.
        EXPECT_FALSE(applyFirmwareOptions(*device, 3, 7));
        EXPECT_TRUE(applyFirmwareOptions(*device, 3, 2));
        EXPECT_EQ(optionValues(system, 4), (std::vector<int>{1, 0, 2, 4, 3, 5}));
        EXPECT_EQ(system.getLabel(4), L"Button Backlight Mode");
    }
}

TEST(M61X, M613HasOnlyTheMainButtonVariant) {
    DevicePtr device = makeTestDevice(L"613");
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(applyFirmwareOptions(*device, 2, 1));
    EXPECT_FALSE(applyFirmwareOptions(*device, 3, 1));
    // The count is still 1 after both refused calls, so neither of them added a record.
    EXPECT_EQ(device->getSettingCount(T::System, {}), 1);
    EXPECT_TRUE(applyFirmwareOptions(*device, 1, 1));
    // Four options remain because the older variant drops 9 from {0, 1, 2, 3, 9}.
    EXPECT_EQ(device->getSettingsList(T::Buttons, {})->getOptionCount(16), 4);
}

// Each case gives model, major, minor, then the expected set-all and legacy mic-pre flags.
// Firmware 1.9 is still below 2.0 and leaves set-all off, 2.0 itself turns it on, and 613 stays
// without it even at 9.9.
TEST(M61X, SetAllFromFirmwareTwoExceptOnM613) {
    // legacyMicPre is set by the family and never cleared.
    const std::vector<FirmwareFlagsCase> cases = {
        {L"618", 1, 9, false, true}, {L"618", 2, 0, true, true},  {L"612", 2, 1, true, true},
        {L"615", 3, 0, true, true},  {L"613", 9, 9, false, true},
    };
    expectFirmwareFlags(cases);
}

}  // namespace
