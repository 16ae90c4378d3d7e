#pragma once

// SentChanges: the requests a window sent to change its device and that have not ended yet, so
// that once the device answered each, every setting they carried shows what the device has.
//
// Each request is kept on its own, with the settings it carries and the value it carries of
// each: its own setting, and for a legacy device's mic-pre change the channel's gain, power and
// filter, which its channel message carries as the list held them when it was sent. Per setting
// the window knows the value the device has: the one before the first request, then that of the
// newest request the device took. When a request ends (taken, refused, replaced by a newer one
// in the queue, or no answer) and no request that carries one of its settings is left, that
// setting shows the value the device has, unless it changed since the newest request (a report
// of the device), which keeps it. So a setting a newer request still carries is never shown
// undone (that request would bring the value to the device after all), and a late reply never
// overwrites a newer change. User-interface thread only.

#include <vector>

#include "settings/harbrook_device.h"
#include "settings/setting_record.h"

class SentChanges {
public:
    // A change of one setting: `replaced` the setting as it was before, `sent` as it is sent.
    // As ended and undoAll return it: `replaced` the value given back, `sent` the value that
    // was shown.
    struct Change {
        SettingsListType type = SettingsListType::NoList;
        SettingsKey key;
        int settingId = -1;
        int messageId = -1;
        SettingRecord replaced;
        SettingRecord sent;
    };

    // How a request ended.
    enum class Outcome {
        Taken,       // the device's reply said it took the request
        NotTaken,    // refused, or no answer: as far as the window knows the device keeps what
                     // it had (without an answer the link goes down, and the device is read
                     // again once it answers)
        Superseded,  // a newer request, which carries its settings, replaced it before it went
    };

    // A change is about to be sent to `device` as one request: returns the request's number,
    // by which its outcome is told.
    int add(const HarbrookDevice& device, const Change& change);
    // Request `request` ended. Returns the settings given the device's value back, oldest first.
    std::vector<Change> ended(HarbrookDevice& device, int request, Outcome outcome);
    // The device takes none of the requests (the link went down): every setting they carry
    // that still shows the value last sent gets the device's value back. Returns those, and
    // forgets all.
    std::vector<Change> undoAll(HarbrookDevice& device);
    bool empty() const { return requests_.empty(); }

private:
    struct SettingRef {
        SettingsListType type = SettingsListType::NoList;
        SettingsKey key;
        int id = -1;
        friend bool operator==(const SettingRef&, const SettingRef&) = default;
    };
    // A setting that requests not ended carry.
    struct Tracked {
        SettingRef setting;
        int messageId = -1;
        SettingRecord onDevice;  // the value the device has, as far as the window knows
        int onDeviceFrom = 0;    // the request that value came from; 0: before the first
        SettingRecord lastSent;  // the value the newest request carries
        int carriers = 0;        // requests not ended that carry it
    };
    struct Carried {
        SettingRef setting;
        SettingRecord before;  // the value before the request
        SettingRecord sent;    // the value the request carries
    };
    struct Request {
        int number = 0;
        std::vector<Carried> carried;
    };

    // The settings a change's request carries, with their values.
    static std::vector<Carried> carriedBy(const HarbrookDevice& device, const Change& change);
    // Gives the setting the value the device has when it still shows the value last sent and
    // the device has another; whether it did.
    static bool showDevicesValue(HarbrookDevice& device, const Tracked& tracked);
    static Change shownChange(const Tracked& tracked);
    std::vector<Tracked>::iterator find(const SettingRef& setting);

    std::vector<Request> requests_;  // oldest first
    std::vector<Tracked> tracked_;   // in the order first sent
    int lastNumber_ = 0;
};
