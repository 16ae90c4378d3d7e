/*
 * Checks three related models, the 737A, 738 and 738A, against expectation tables put together
 * from shared parts. The mic preamp and system lists are common constants, while outputBus and
 * inputChannel build the lists that vary and take the differing records and labels as arguments.
 * An edit to a shared part therefore changes what is expected of all three models. Two smaller
 * tests cover the bus number lookup and the constant options.
 */
#include "models/m73x.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "tests/models/model_expectations.h"

namespace {

using T = SettingsListType;

// clang-format off
const std::vector<std::wstring> mainButtonLabels = {L"Momentary", L"Tap to Latch", L"Momentary / Tap to Latch", L"Disabled"};
// Labels pair with a record's option values by position, not by value. In inputChannel the values
// are {0, 14, 15, 9, 11, 12, 13}, so the second label belongs to 14, and both lists must be
// reordered together.
const std::vector<std::wstring> channelFunctionLabels = {L"Mic Audio Only", L"Preamble Audio (Play Once), then Mic Audio", L"Preamble Audio (Play Once), Mix with Mic Audio", L"Preamble Audio Only (Play Once, Interruptible)", L"Preamble Audio Only (Play Once, Complete)", L"Preamble Audio Only (Play Continuous, Interruptible)", L"Preamble Audio Only (Play Continuous, Complete)"};
// Goes with the values {0, 1, 3}: the third label stands for 3, since 2 is not offered.
const std::vector<std::wstring> callIndicationLabels = {L"None", L"Button Lights when Call Received, Button Action Normal", L"Button Lights when Call Received, Button Action Disabled"};
const std::vector<std::int32_t> fileGains = {12, 9, 6, 3, 0, -3, -6, -9, -12};
// Shared by the output bus and the input channels, which start at different entries, 0 and 15.
const std::vector<std::int32_t> attenuations = {0, 5, 10, 15, 20, 255};

const ListExpectation micPre = {T::MicPre, 0, 0, {
    {0, 0x1, {0, 1, 2, 3, 4, 5, 6, 7}, 3},
    {19, 0x5, {36, 30, 24, 18, 12}, 24},
}};

const ListExpectation systemList = {T::System, 0, -1, {
    {4, 0x1, {1, 0}, 1},
    {33, 0x1, {0, 1, 2, 3}, 0},
    {34, 0x5, fileGains, 0},
    {35, 0x5, fileGains, 0},
    {32, 0x1, {0, 1}, 1},
}};

// The output bus: the left source as the model gives it, then the attenuation's display name.
ListExpectation outputBus(const RecordExpectation& leftSource, const std::wstring& attenuationName) {
    // The list index is 0 but the bus number is 2; findOutputBus translates from the second to the
    // first. An empty attenuationName states that the record has no display name, as on the 738.
    return {T::OutputBus, 0, 2, {
        leftSource,
        {3, 0x1, {3, 4, 2}, 2},
        {2, 0x1, attenuations, 0, {}, attenuationName},
        {5, 0x1, {0, 1, 2, 3, 4, 5}, 0},
        {6, 0x1, {0, 1, 2, 3, 4, 5}, 0},
    }};
}

// Input channel n with the model's program-source record and main-button labels.
ListExpectation inputChannel(int n, const RecordExpectation& programSource, const std::vector<std::wstring>& buttonLabels = mainButtonLabels) {
    // Index and channel number are both n here, unlike on the output bus.
    return {T::InputChannel, n, n, {
        {0, 0x1, {1, 2, 3, 4}, 2, buttonLabels},
        {3, 0x1, {0, 14, 15, 9, 11, 12, 13}, 0, channelFunctionLabels},
        programSource,
        {4, 0x1, attenuations, 15},
        {10, 0x1, {1, 2}, 1},
        {11, 0x1, {0, 2, 4, 6, 5, 7}, 0},
        {5, 0x1, {0, 1, 3}, 0, callIndicationLabels},
    }};
}

const RecordExpectation programSource = {12, 0x1, {0, 1, 2, 3, 4}, 0};
// Offers two programs where the shared record offers four, and brings its own labels.
const RecordExpectation m737aProgramSource = {12, 0x1, {0, 1, 2}, 0, {L"None", L"Pgm 1", L"Pgm 2"}};
const std::wstring dimName = L"Dim when Preamble or Mic Active";

const ModelExpectation m737a = {
    L"737A", &typeid(M737A), {2, 1, 1, 1}, 0x18, kBaseVersion, kBaseVersion, kNoSetAll, L"m737a/", 0, false, false,
    {
        micPre, systemList,
        outputBus({0, 0x1, {0, 1, 2, 9}, 9, {L"None", L"Mon 1", L"Mon 2", L"Selectable"}, L"Audio Source"}, dimName),
        inputChannel(0, m737aProgramSource),
        inputChannel(1, m737aProgramSource),
    },
};

// The left source starts at 0 on this model, while the 737A and 738A start at 9.
const ModelExpectation m738 = {
    L"738", &typeid(M738), {4, 1, 1, 1}, 0x18, kBaseVersion, kBaseVersion, kNoSetAll, L"m738/", 0, false, false,
    {
        micPre, systemList,
        outputBus({0, 0x1, {0, 1, 2, 3, 4, 9}, 0, {L"None", L"Ch 1", L"Ch 2", L"Ch 3", L"Ch 4", L"Selectable Ch 1 - Ch 3 (Uses Ch 4 Button)"}}, L""),
        inputChannel(0, programSource),
        inputChannel(1, programSource),
        inputChannel(2, programSource),
        inputChannel(3, programSource),
    },
};

// Only the fourth input channel replaces the default button labels. Its last label reads
// differently, but the value behind it is still 4.
const ModelExpectation m738a = {
    L"738A", &typeid(M738A), {4, 1, 1, 1}, 0x18, kBaseVersion, kBaseVersion, kNoSetAll, L"m738a/", 0, false, false,
    {
        micPre, systemList,
        outputBus({0, 0x1, {0, 1, 2, 3, 4, 9}, 9, {}, L"Audio Source"}, dimName),
        inputChannel(0, programSource),
        inputChannel(1, programSource),
        inputChannel(2, programSource),
        inputChannel(3, programSource, {L"Momentary", L"Tap to Latch", L"Momentary / Tap to Latch", L"Disabled (Dante Monitor Output Enabled)"}),
    },
};
// clang-format on

TEST(M73X, MembersBuildTheirListsAndAnswerTheirConstants) {
    // Every member changes its own copies: each expectation holds whichever member was built
    // before it.
    for (const ModelExpectation* model : {&m737a, &m738, &m738a, &m737a, &m738})
        expectModel(*model);
}

TEST(M73X, OutputBusIsFoundByBusNumberTwo) {
    DevicePtr device = makeTestDevice(L"738");
    ASSERT_NE(device, nullptr);
    // The result is a list index, so 0 is a hit and -1 means not found; it can't be tested as a
    // truth value.
    EXPECT_EQ(device->findOutputBus(2), 0);
    EXPECT_EQ(device->findOutputBus(0), -1);
    EXPECT_EQ(device->findOutputBus(1), -1);
}

TEST(M73X, OptionsAreAConstant) {
    // Mixing the field in would give 0x118, and returning the field alone would give 0x110.
    EXPECT_EQ(optionsWithBits(L"737A", 0x110), 0x18u);
}

}  // namespace
