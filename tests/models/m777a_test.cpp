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

const ModelExpectation m771a = {
    L"771A", &typeid(M771A), {0, 1, 1}, 0x1, kBaseVersion, kBaseVersion, {1, 2, L"1.2"}, L"m771a/", 5, true, false, lists,
};
// clang-format on

TEST(M777A, BothModelsBuildTheSameListsAndAnswerTheirConstants) {
    expectModel(m777a);
    expectModel(m771a);
}

TEST(M777A, OptionsStayConstant) {
    for (const wchar_t* model : {L"777A", L"771A"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(model)));
        DevicePtr device = makeTestDevice(model);
        ASSERT_NE(device, nullptr);
        device->options |= 0x918;
        EXPECT_EQ(device->getOptions(), 0x1u);
    }
}

TEST(M777A, SetAllFromTheModelsFirmwareVersion) {
    struct Case {
        const wchar_t* model;
        int major;
        int minor;
        bool useSetAll;
    };
    const Case cases[] = {
        {L"771A", 1, 1, false},
        {L"771A", 1, 2, true},
        {L"777A", 1, 2, false},
        {L"777A", 1, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.model)) << " "
                                        << c.major << "." << c.minor);
        DevicePtr device = makeTestDevice(c.model);
        ASSERT_NE(device, nullptr);
        onFirmwareVersion(*device, static_cast<std::uint8_t>(c.major),
                          static_cast<std::uint8_t>(c.minor), 0);
        EXPECT_EQ(device->useSetAll.load(), c.useSetAll);
        EXPECT_TRUE(device->legacyMicPre);
    }
}

}  // namespace
