// SentChanges against the orders in which the requests of two changes of one setting may end:
// the setting shows a value the device has, never undone while a newer request still carries
// it, and a late reply of an older change never overwrites a newer one.

#include "ui/devicewindow/sent_changes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "comm/vendor_message_ids.h"
#include "models/model_factory.h"
#include "settings/settings_list.h"

namespace {

using Outcome = SentChanges::Outcome;

constexpr int kControlsAB = 23;  // a 611's "Controls (A/B)", options 0 to 2

class SentChangesTest : public testing::Test {
protected:
    // The user changes the setting to `value`; returns the request's number.
    int change(int value) {
        const SettingRecord replaced = record();
        list.setInt(kControlsAB, value);
        return changes.add(*device, {SettingsListType::Headphone,
                                     {},
                                     kControlsAB,
                                     SetHeadphoneSettingsId,
                                     replaced,
                                     record()});
    }
    SettingRecord record() const { return *list.getRecordAt(list.findIndex(kControlsAB)); }
    int shown() const { return list.getInt(kControlsAB); }

    DevicePtr device =
        createDeviceModel({L"Harbrook", L"sim-611", L"sim-611", L"611", L"", false, true});
    HBSettingsList& list = *device->headphoneList;
    SentChanges changes;
};

struct Order {
    const char* name;
    // The requests of the changes 0 -> 1 and 1 -> 2 (request 0 and 1) end in this order.
    std::vector<std::pair<int, Outcome>> ends;
    int shownAfterFirst;  // what the setting shows after the first end
    int shownAtEnd;
};

TEST_F(SentChangesTest, TwoChangesOfOneSettingEndInAnyOrder) {
    const Order orders[] = {
        {"both taken", {{0, Outcome::Taken}, {1, Outcome::Taken}}, 2, 2},
        {"the first refused", {{0, Outcome::NotTaken}, {1, Outcome::Taken}}, 2, 2},
        {"the second refused", {{0, Outcome::Taken}, {1, Outcome::NotTaken}}, 2, 1},
        {"both refused", {{0, Outcome::NotTaken}, {1, Outcome::NotTaken}}, 2, 0},
        {"the older reply late", {{1, Outcome::Taken}, {0, Outcome::Taken}}, 2, 2},
        {"the first replaced, the second refused",
         {{0, Outcome::Superseded}, {1, Outcome::NotTaken}},
         2,
         0},
        {"the first replaced, the second taken",
         {{0, Outcome::Superseded}, {1, Outcome::Taken}},
         2,
         2},
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        list.setInt(kControlsAB, 0);
        const int requests[] = {change(1), change(2)};
        changes.ended(*device, requests[order.ends[0].first], order.ends[0].second);
        EXPECT_EQ(shown(), order.shownAfterFirst);
        const std::vector<SentChanges::Change> given =
            changes.ended(*device, requests[order.ends[1].first], order.ends[1].second);
        EXPECT_EQ(shown(), order.shownAtEnd);
        // What was given back is told, so that its controls show it.
        EXPECT_EQ(given.size(), order.shownAtEnd != 2 ? 1u : 0u);
        EXPECT_TRUE(changes.empty());
    }
}

// Without an answer every setting gets the value the device last took back.
TEST_F(SentChangesTest, UndoAllGivesTheValueTheDeviceLastTook) {
    const int first = change(1);
    change(2);
    changes.ended(*device, first, Outcome::Taken);
    EXPECT_EQ(changes.undoAll(*device).size(), 1u);
    EXPECT_EQ(shown(), 1);
    EXPECT_TRUE(changes.empty());
}

// The device reported another value while the change was on its way: the report stays.
TEST_F(SentChangesTest, ADevicesReportSinceTheChangeStays) {
    const int request = change(1);
    list.setInt(kControlsAB, 2);
    EXPECT_TRUE(changes.ended(*device, request, Outcome::NotTaken).empty());
    EXPECT_EQ(shown(), 2);
}

}  // namespace
