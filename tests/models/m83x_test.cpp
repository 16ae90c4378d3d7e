/*
 * Checks the 838 and 832, which have the same buttons and output buses but different system and
 * status settings. The shared lists are constants used in both tables. The bus test runs the same
 * steps on each model, going from bus number to list index and from there to the list, and the
 * last test looks for settings that one model has and the other lacks.
 */
#include "models/m83x.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const ListExpectation buttons = {T::Buttons, 0, -1, {
    {0, 0x1, {4, 1, 2}, 1, {L"Disabled", L"Momentary", L"Latching"}},
    {1, 0x1, {4, 1, 2}, 1, {L"Disabled", L"Momentary", L"Latching"}},
}};
// Channel 24 is the number findOutputBus looks for; 0 is the position of the list.
const ListExpectation outputBus0 = {T::OutputBus, 0, 24, {
    {0, 0x1, {0, 10, 11}, 0, {L"Off", L"Rx Ch1", L"Rx Ch2"}},
}};
// Takes its records from outputBus0, which must stay defined above it because constants in one
// file are initialised in order.
const ListExpectation outputBus1 = {T::OutputBus, 1, 25, outputBus0.records};

const ModelExpectation m838 = {
    L"838", &typeid(M838), {0, 0, 0, 2}, 0x118, kBaseVersion, kBaseVersion, kNoSetAll, L"m838/", 0, false, true,
    {
        buttons, outputBus0, outputBus1,
        {T::System, 0, -1, {
            {25, 0x1, {0, 1}, 0},
            {26, 0x1, {0, 1}, 0},
        }},
        {T::Status, 0, -1, {
            {26, 0x1, {0, 1, 4}, 0},
            {27, 0x1, {0, 1, 4}, 0},
        }},
    },
};

// Adds settings 62 and 63, which carry display names, and uses status settings 30 and 31 where the
// 838 has 26 and 27.
const ModelExpectation m832 = {
    L"832", &typeid(M832), {0, 0, 0, 2}, 0x118, kBaseVersion, kBaseVersion, kNoSetAll, L"m832/", 0, false, true,
    {
        buttons, outputBus0, outputBus1,
        {T::System, 0, -1, {
            {62, 0x1, {1, 2, 3}, 1, {}, L"GPO 1 Type"},
            {63, 0x1, {1, 2, 3}, 1, {}, L"GPO 2 Type"},
            {25, 0x1, {0, 1}, 0},
            {26, 0x1, {0, 1}, 0},
        }},
        {T::Status, 0, -1, {
            {30, 0x1, {0, 1, 4}, 0},
            {31, 0x1, {0, 1, 4}, 0},
        }},
    },
};
// clang-format on

TEST(M83X, BuildsEachMembersListsAndAnswersItsConstants) {
    expectModel(m838);
    expectModel(m832);
}

TEST(M83X, OutputBusesAreTheDanteTransmitChannels) {
    for (const wchar_t* model : {L"838", L"832"}) {
        // Names the model in a failure message, since both run through the same checks.
        SCOPED_TRACE(testing::Message() << "model " << testing::PrintToString(std::wstring(model)));
        DevicePtr device = makeTestDevice(model);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->findOutputBus(24), 0);
        EXPECT_EQ(device->findOutputBus(25), 1);
        // 26 is the first number past the two buses, so it must give -1.
        EXPECT_EQ(device->findOutputBus(26), -1);
        // This takes the list position, 1, not the bus number, 25.
        HBSettingsList* bus = device->getSettingsList(T::OutputBus, {-1, -1, 1});
        ASSERT_NE(bus, nullptr);
        EXPECT_EQ(bus->getListChannel(), 25);
        EXPECT_EQ(bus->getSettingKey(0), L"left_source");
        bus->setInt(0, 10);
        EXPECT_EQ(bus->getText(0), L"Rx Ch1");
        // The options are {0, 10, 11}, so the third label gives 11 and not its position; case is
        // ignored.
        EXPECT_EQ(bus->parseText(0, "rX cH2"), 11);
        device->options |= 0x7;
        // If the field counted, the result would be 0x11F.
        EXPECT_EQ(device->getOptions(), 0x118u);
    }
}

TEST(M83X, MembersDifferInTheirSystemAndStatusSettings) {
    DevicePtr m838Device = makeTestDevice(L"838");
    DevicePtr m832Device = makeTestDevice(L"832");
    ASSERT_NE(m838Device, nullptr);
    ASSERT_NE(m832Device, nullptr);
    const HBSettingsList* gpo = m832Device->getSettingsList(T::System, {});
    ASSERT_NE(gpo, nullptr);
    EXPECT_EQ(gpo->getLabel(62), L"GPO 1 Type");
    EXPECT_EQ(gpo->getLabel(63), L"GPO 2 Type");
    // A setting without a display name gives an empty label.
    EXPECT_EQ(gpo->getLabel(25), L"");
    EXPECT_FALSE(m838Device->getSettingsList(T::System, {})->hasSetting(62));
    // Setting 26 exists in the 832's system list but not in its status list, as ids are separate
    // for each list type.
    EXPECT_FALSE(m832Device->getSettingsList(T::Status, {})->hasSetting(26));
    EXPECT_EQ(m838Device->getSettingsList(T::Buttons, {})->getSettingKey(1), L"button");
}

}  // namespace
