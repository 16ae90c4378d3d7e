/*
 * Turns a range of list types into keys and calls the visitor for each key under which the device
 * has a list. A key holds engine, group, and channel or position, with -1 for a part its type does
 * not use.
 */
#include "comm/device_lists.h"

#include "comm/message_lists.h"

void forEachSettingsList(
    const HarbrookDevice& device, SettingsListType first, SettingsListType last,
    const std::function<void(SettingsListType, const SettingsKey&, const HBSettingsList&)>& visit) {
    // A key without a list is passed over and the walk goes on, so the positions a visitor sees
    // may have gaps.
    const auto visitKey = [&](SettingsListType type, const SettingsKey& key) {
        if (const HBSettingsList* list = device.getSettingsList(type, key)) visit(type, key, *list);
    };
    const int engineCount = static_cast<int>(device.engines.size());
    // Both ends are included: equal types walk just that one, and a first type above the last
    // visits nothing.
    for (int t = static_cast<int>(first); t <= static_cast<int>(last); ++t) {
        const auto type = static_cast<SettingsListType>(t);
        if (isPerChannelListType(type)) {
            const int count = device.getListCount(type, {});
            for (int position = 0; position < count; ++position)
                visitKey(type, {-1, -1, position});
        } else if (type == SettingsListType::AudioEngine) {
            for (int engine = 0; engine < engineCount; ++engine)
                visitKey(type, {engine, -1, -1});
        } else if (type == SettingsListType::EngineGroup) {
            // Engines with 2 and 1 groups give the keys {0, 0, -1}, {0, 1, -1}, {1, 0, -1}: all
            // groups of one engine come before the next engine.
            for (int engine = 0; engine < engineCount; ++engine) {
                const int groups = static_cast<int>(device.engines[engine].groupLists.size());
                for (int group = 0; group < groups; ++group)
                    visitKey(type, {engine, group, -1});
            }
        } else if (type == SettingsListType::EngineChannel) {
            for (int engine = 0; engine < engineCount; ++engine) {
                const int channels = static_cast<int>(device.engines[engine].channelLists.size());
                for (int channel = 0; channel < channels; ++channel)
                    visitKey(type, {engine, -1, channel});
            }
        } else if (type != SettingsListType::NoList) {
            visitKey(type, {});
        }
    }
}
