// A configuration file stores each setting as getText and reads it back with parseText: every
// option a list class labels must read back as the value it was written from.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/text_encoding.h"
#include "settings/button_settings.h"
#include "settings/channel_settings.h"
#include "settings/hb_msg_id.h"
#include "settings/headphone_settings.h"
#include "settings/mic_pre_settings.h"
#include "settings/output_bus_settings.h"
#include "tests/settings/list_test_support.h"

namespace {

// A setting shown by a label table with `count` entries (values 0 .. count - 1).
struct Labelled {
    int id;
    int count;
};

// A setting shown by a number or word rule, with values worth a round trip.
struct Valued {
    int id;
    std::initializer_list<int> values;
};

int roundTrip(HBSettingsList& list, int id, int value) {
    list.setInt(id, value);
    const std::wstring text = list.getText(id);
    EXPECT_FALSE(text.empty()) << "id " << id << " value " << value;
    return list.parseText(id, toUtf8(text));
}

void expectRoundTrips(HBSettingsList& list, std::initializer_list<Labelled> labelled,
                      std::initializer_list<Valued> valued) {
    for (const Labelled& setting : labelled) {
        for (int value = 0; value < setting.count; ++value) {
            EXPECT_EQ(roundTrip(list, setting.id, value), value)
                << "id " << setting.id << " value " << value;
        }
        // One past the table: no text, never a read beyond it.
        list.setInt(setting.id, setting.count);
        EXPECT_EQ(list.getText(setting.id), L"") << "id " << setting.id;
    }
    for (const Valued& setting : valued) {
        for (int value : setting.values) {
            EXPECT_EQ(roundTrip(list, setting.id, value), value)
                << "id " << setting.id << " value " << value;
        }
    }
}

const std::initializer_list<int> attenuationValues = {0, 12, 254, 255};

TEST(ListRoundTrip, MicPre) {
    HBMicPreChanSettings list;
    loadFreeValues(list, 0, 37, SetMicPreBusSettingsId);
    expectRoundTrips(list,
                     {{0, 8},
                      {4, 6},
                      {10, 6},
                      {16, 6},
                      {22, 6},
                      {28, 6},
                      {6, 2},
                      {12, 2},
                      {18, 2},
                      {24, 2},
                      {30, 2},
                      {37, 2}},
                     {{1, {0, 30, -6}},
                      {25, {60}},
                      {2, {0, 48}},
                      {26, {48}},
                      {3, {0, 75}},
                      {27, {150}},
                      {5, attenuationValues},
                      {11, attenuationValues},
                      {17, attenuationValues},
                      {23, attenuationValues},
                      {29, attenuationValues}});
    // Exceptions: the unused group has no texts; a gain shown less the gain offset while the
    // power is on reads back less the offset.
    for (int id = 31; id <= 36; ++id)
        EXPECT_EQ(list.getText(id), L"") << "id " << id;
    list.gainOffset = 10;
    list.setInt(2, 48);
    EXPECT_EQ(roundTrip(list, 1, 40), 30);
}

TEST(ListRoundTrip, InputChannel) {
    HBChannelSettings list;
    loadFreeValues(list, 0, 24, SetChannelSettingsId);
    expectRoundTrips(list,
                     {{1, 5},
                      {2, 4},
                      {3, 18},
                      {5, 4},
                      {6, 6},
                      {7, 2},
                      {8, 3},
                      {9, 3},
                      {10, 3},
                      {11, 8},
                      {12, 22},
                      {13, 9},
                      {14, 5},
                      {15, 2},
                      {16, 3},
                      {20, 5},
                      {23, 5},
                      {24, 2}},
                     {{4, attenuationValues},
                      {17, {-6, 0, 6}},
                      {18, {-20, 12}},
                      {19, {0, 31}},
                      {21, {-3, 3}},
                      {22, {23}}});
    // Exception: setting 0 shows only labels its record carries; without them it has no text.
    EXPECT_EQ(list.getText(0), L"");
}

TEST(ListRoundTrip, OutputBus) {
    HBOutputBusSettings list;
    loadFreeValues(list, 0, 6, SetOutputBusSettingsId);
    expectRoundTrips(list, {{0, 21}, {1, 21}, {3, 5}, {4, 3}, {5, 6}, {6, 6}},
                     {{2, attenuationValues}});
}

TEST(ListRoundTrip, Headphone) {
    HBHeadphoneSettings list;
    loadFreeValues(list, 0, 32, SetHeadphoneSettingsId);
    expectRoundTrips(
        list,
        {{0, 4},  {1, 4},  {2, 4},  {3, 4},  {4, 4},  {5, 4},  {6, 4},  {7, 4},  {8, 4},  {9, 4},
         {10, 4}, {11, 4}, {12, 4}, {13, 4}, {14, 4}, {15, 4}, {17, 4}, {18, 4}, {20, 2}, {21, 6},
         {22, 3}, {23, 4}, {24, 9}, {26, 6}, {27, 2}, {28, 5}, {29, 6}, {30, 3}},
        {{16, {0, 255}}, {19, {0, 40}}, {25, attenuationValues}, {31, {-12, 0, 6}}, {32, {0, 16}}});
    // Exceptions: gain shows every value but 255 as "Low" (read back 0); minimum gain knows
    // only "Full Mute" and "-40 dB", so "Off" (254), "Full Mute" of 255 and other levels read
    // back 0.
    EXPECT_EQ(roundTrip(list, HeadphoneGain, 7), 0);
    EXPECT_EQ(roundTrip(list, HeadphoneMinimumGain, 254), 0);
    EXPECT_EQ(roundTrip(list, HeadphoneMinimumGain, 255), 0);
    EXPECT_EQ(roundTrip(list, HeadphoneMinimumGain, 20), 0);
}

TEST(ListRoundTrip, Buttons) {
    HBButtonSettings list;
    loadFreeValues(list, 0, 22, SetButtonSettingsId);
    expectRoundTrips(
        list, {{0, 21},  {1, 21},  {2, 21},  {3, 21},  {4, 21},  {5, 21},  {6, 21},  {7, 21},
               {8, 21},  {9, 21},  {10, 21}, {11, 21}, {12, 21}, {13, 21}, {14, 21}, {15, 21},
               {16, 21}, {17, 21}, {18, 21}, {19, 21}, {20, 21}, {21, 21}, {22, 21}},
        {});
}

}  // namespace
