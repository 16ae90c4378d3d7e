#pragma once

// Building a model's settings lists from its static parameter tables.
//
// Every model constructor builds its lists through these functions and nothing else, so the
// loading rules live in one place: a list is made empty with its list class and filled with
// HBSettingsList::load (a copy of each record; a channel or engine other than -1 replaces the
// copied field; texts by value, option arrays by pointer).
//
//   headphoneList = makeList<HBHeadphoneSettings>(headphoneTable);
//   micPreLists = makeSharedLists<HBMicPreChanSettings>(micPreTable, 2);  // channels 0, 1
//   inputChannelLists =
//       makeSlicedLists<HBChannelSettings>(channelTable, 2, ChannelNumbers::ByList);
//   micPreLists = makeListsFromTables<HBMicPreChanSettings>({micPreTable0, micPreTable1});
//
// A table is any contiguous run of records: a static array, or a vector of working copies a
// family constructor has adjusted.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "settings/harbrook_device.h"
#include "settings/setting_record.h"

// A parameter table, or the slice of one that fills one list.
using RecordTable = std::span<const SettingRecord>;

// Whether the lists of a per-channel array carry their position as channel number or keep
// the channel numbers of their tables.
enum class ChannelNumbers {
    FromTable,  // load with channel -1: the records keep the table's channel fields
    ByList,     // list i is loaded with channel i
};

// One list of class List holding every record of the table.
template <typename List>
SettingsListPtr makeList(RecordTable table, int channel = -1, int engine = -1) {
    auto list = std::make_unique<List>();
    list->load(static_cast<int>(table.size()), table.data(), channel, engine);
    return list;
}

// `count` lists of class List from a per-channel table cut into `count` slices of equal
// length: list i holds the records of slice i (those of channel i follow those of channel
// i - 1). An engine other than -1 is written into every record.
template <typename List>
SettingsListArray makeSlicedLists(RecordTable table, int count, ChannelNumbers numbers,
                                  int engine = -1) {
    SettingsListArray lists;
    if (count <= 0) return lists;
    const std::size_t perList = table.size() / static_cast<std::size_t>(count);
    lists.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const RecordTable slice = table.subspan(static_cast<std::size_t>(i) * perList, perList);
        lists.push_back(makeList<List>(slice, numbers == ChannelNumbers::ByList ? i : -1, engine));
    }
    return lists;
}

// `count` lists of class List, each holding every record of one table shared by all
// channels; list i is loaded with channel i, so each list still carries its own number.
template <typename List>
SettingsListArray makeSharedLists(RecordTable table, int count) {
    SettingsListArray lists;
    for (int i = 0; i < count; ++i)
        lists.push_back(makeList<List>(table, i));
    return lists;
}

// One list of class List per table, in order; the records keep the tables' channel numbers.
// For per-channel lists whose tables differ in length or content.
template <typename List>
SettingsListArray makeListsFromTables(std::initializer_list<RecordTable> tables) {
    SettingsListArray lists;
    lists.reserve(tables.size());
    for (const RecordTable& table : tables)
        lists.push_back(makeList<List>(table));
    return lists;
}

// The lists of audio engine `engine`: its engine list from engineTable, `groups` group lists
// from consecutive equal slices of groupTable and `channels` channel lists from consecutive
// equal slices of channelTable; every record keeps the table's channel and gets the engine
// number.
template <typename EngineList, typename GroupList, typename ChannelList>
EngineLists makeEngineLists(int engine, RecordTable engineTable, RecordTable groupTable, int groups,
                            RecordTable channelTable, int channels) {
    EngineLists lists;
    lists.engineList = makeList<EngineList>(engineTable, -1, engine);
    lists.groupLists =
        makeSlicedLists<GroupList>(groupTable, groups, ChannelNumbers::FromTable, engine);
    lists.channelLists =
        makeSlicedLists<ChannelList>(channelTable, channels, ChannelNumbers::FromTable, engine);
    return lists;
}
