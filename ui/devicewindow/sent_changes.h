#pragma once

// SentChanges: the changes a window sent to its device that the device has not taken yet, each
// with the value it replaced, so that a change the device does not take (no answer, an error
// reply, a purge) is shown undone: the device's settings list gets the replaced value back.
//
// The device answers one request at a time and in order, so a reply of a set message ends the
// oldest change sent with that message. A change of a setting that still waits keeps the value
// the first one replaced (the queue may replace the waiting request by the newer one, which
// ends with ResponseSuperseded, not as a failure). User-interface thread only.

#include <optional>
#include <vector>

#include "settings/harbrook_device.h"
#include "settings/setting_record.h"

class SentChanges {
public:
    struct Change {
        SettingsListType type = SettingsListType::NoList;
        SettingsKey key;
        int settingId = -1;
        int messageId = -1;
        SettingRecord replaced;  // the setting as it was before the change
        SettingRecord sent;      // the setting as it was sent last
        int requests = 1;        // requests sent for it and not ended yet
    };

    // A change sent; a change of a setting that still waits adds its request to it.
    void add(Change change);
    // A reply of the set message `messageId` (the device took it), or its request was replaced
    // by a newer one: one request of the oldest change sent with that message has ended (a
    // legacy device answers a mic-pre change as a channel-info message).
    void ended(int messageId);
    // The device takes none of the changes: each setting that still holds the value sent gets
    // the value it replaced back. Returns the changes undone, oldest first, and forgets all.
    std::vector<Change> undoAll(HarbrookDevice& device);
    // The device refused the oldest change sent with `messageId`: its setting, when it still
    // holds the value sent, gets the value it replaced back. Returns the change undone.
    std::optional<Change> undoOldest(HarbrookDevice& device, int messageId);
    bool empty() const { return changes_.empty(); }

private:
    // The oldest change a reply of `messageId` answers.
    std::vector<Change>::iterator oldestOf(int messageId);

    std::vector<Change> changes_;
};
