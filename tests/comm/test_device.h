/*
 * Builds a fixed, in-memory device whose settings come from constant tables instead of a message
 * exchange. The constructor loads each table into settings lists held by the base class, and the
 * overridden counts report the same shape back. Tables, loading loops and counts therefore have to
 * change together. The tables are inline constants, so test sources that include this header share
 * a single copy.
 */
#pragma once

// A small device for the communication tests: two mic-pre channels, two output buses (bus
// numbers 5 and 9), a system list with a 2-byte, a signed and a text setting, and one audio
// engine with its engine list, 8 group lists and 2 channel lists. The base device adds the
// local, notification and device-information lists.

#include <memory>
#include <utility>

#include "comm/vendor_message_ids.h"
#include "settings/harbrook_device.h"

namespace commtest {

// clang-format off
inline const SettingRecord micPreTable[] = {
    {SetMicPreBusSettingsId, 1, 0x1, 0, 0, -1, -1, 0, 12, L"", 1, nullptr, nullptr, L"", ""},
    {SetMicPreBusSettingsId, 2, 0x1, 0, 0, -1, -1, 0, 48, L"", 1, nullptr, nullptr, L"", ""},
    {SetMicPreBusSettingsId, 3, 0x1, 0, 0, -1, -1, 0, 75, L"", 1, nullptr, nullptr, L"", ""},
};
inline const SettingRecord busTable[] = {
    {SetOutputBusSettingsId, 4, 0x5, 0, 0, -1, -1, 0, -3, L"", 1, nullptr, nullptr, L"", ""},
};
// The two bytes of 0x1234 differ, so a swapped byte order would show up as 0x3412.
inline const SettingRecord systemTable[] = {
    {SetSystemSettingsId, 2, 0x2, 0, 0, -1, -1, -1, 0x1234, L"", 1, nullptr, nullptr, L"", ""},
    {SetSystemSettingsId, 7, 0x5, 0, 0, -1, -1, -1, -2, L"", 1, nullptr, nullptr, L"", ""},
    {SetSystemSettingsId, 9, 0x0, 0, 0, -1, -1, -1, 0, L"Desk", 1, nullptr, nullptr, L"", ""},
};
inline const SettingRecord engineTable[] = {
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, -1, -1, 1, L"", 1, nullptr, nullptr, L"", ""},
    {SetAudioEngineSettingsId, 1, 0x1, 0, 0, -1, -1, -1, 8, L"", 1, nullptr, nullptr, L"", ""},
};
// One row per group: the seventh column is the group number and the value is 10 plus that number,
// so a mixed-up group is visible in its value. Group 3, for instance, holds 13.
inline const SettingRecord groupTable[] = {
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, 0, -1, 10, L"", 1, nullptr, nullptr, L"", ""},
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, 1, -1, 11, L"", 1, nullptr, nullptr, L"", ""},
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, 2, -1, 12, L"", 1, nullptr, nullptr, L"", ""},
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, 3, -1, 13, L"", 1, nullptr, nullptr, L"", ""},
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, 4, -1, 14, L"", 1, nullptr, nullptr, L"", ""},
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, 5, -1, 15, L"", 1, nullptr, nullptr, L"", ""},
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, 6, -1, 16, L"", 1, nullptr, nullptr, L"", ""},
    {SetAudioEngineSettingsId, 0, 0x1, 0, 0, -1, 7, -1, 17, L"", 1, nullptr, nullptr, L"", ""},
};
// 300 is 0x012C, too large for one byte, so a cut to 8 bits would give 44.
inline const SettingRecord engineChannelTable[] = {
    {SetAudioEngineSettingsId, 5, 0x2, 0, 0, -1, -1, 0, 300, L"", 1, nullptr, nullptr, L"", ""},
};
// clang-format on

inline DeviceIdentity identity(const wchar_t* name = L"Studio-Desk", const wchar_t* model = L"614",
                               bool isVirtual = false) {
    // Identities made with different names still share the other fixed strings, so the second
    // field is what tells such devices apart.
    return {L"Harbrook", name, L"studio-desk", model, L"Desk", isVirtual, true};
}

class TestDevice : public HarbrookDevice {
public:
    explicit TestDevice(DeviceIdentity id = identity()) : HarbrookDevice(std::move(id)) {
        // Both channels load the same three rows; only the channel argument differs.
        for (int channel = 0; channel < 2; ++channel) {
            micPreLists.push_back(std::make_unique<HBSettingsList>());
            micPreLists.back()->load(3, micPreTable, channel);
        }
        // A list's position is not its bus number: position 0 holds bus 5 and position 1 holds bus
        // 9.
        for (int bus : {5, 9}) {
            outputBusLists.push_back(std::make_unique<HBSettingsList>());
            outputBusLists.back()->load(1, busTable, bus);
        }
        systemList = std::make_unique<HBSettingsList>();
        systemList->load(3, systemTable);
        EngineLists engine;
        engine.engineList = std::make_unique<HBSettingsList>();
        engine.engineList->load(2, engineTable, -1, 0);
        for (int group = 0; group < 8; ++group) {
            engine.groupLists.push_back(std::make_unique<HBSettingsList>());
            // Loads a single row, starting at the group's own; group 7 reaches the last one, so
            // more groups need more rows first.
            engine.groupLists.back()->load(1, groupTable + group, -1, 0);
        }
        for (int channel = 0; channel < 2; ++channel) {
            engine.channelLists.push_back(std::make_unique<HBSettingsList>());
            engine.channelLists.back()->load(1, engineChannelTable, channel, 0);
        }
        // The engine owns its lists through unique pointers, so it must be moved, and only once it
        // is filled.
        engines.push_back(std::move(engine));
        protocolSupported = true;
    }
    // These counts are constants, not list sizes, and must match the loops in the constructor.
    int getMicPreChannelCount() const override { return 2; }
    int getOutputBusCount() const override { return 2; }
    int getAudioEngineCount() const override { return 1; }
    int getEngineGroupCount() const override { return 8; }
    int getEngineChannelCount() const override { return 2; }
};

}  // namespace commtest
