#pragma once

// The "channel" XML attribute of the per-channel settings of the headphone and button lists:
// settings 0 to 15 are one element each ("route", "button"), told apart by the attribute
// "channel" = id + 1 (channel 1 to 16). No other setting has an attribute. These look at the
// id only, not at the list's records.

#include <string>

// Number of per-channel settings that carry the attribute (ids 0 to 15).
inline constexpr int kChannelAttributeIds = 16;

// 1 for ids 0 to 15, else 0.
int channelAttributeCount(int id);
// "channel" for ids 0 to 15 and attribute 0, else empty.
std::wstring channelAttributeName(int id, int j);
// id + 1 for ids 0 to 15 and attribute 0, else 0.
int channelAttributeValue(int id, int j);
