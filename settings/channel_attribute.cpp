/*
 * Derives the channel attribute from the setting id, with one range check behind the count, the
 * name and the value.
 */
#include "settings/channel_attribute.h"

namespace {

bool hasChannelAttribute(int id, int j) {
    return id >= 0 && id < kChannelAttributeIds && j == 0;
}

}  // namespace

int channelAttributeCount(int id) {
    return hasChannelAttribute(id, 0) ? 1 : 0;
}

std::wstring channelAttributeName(int id, int j) {
    return hasChannelAttribute(id, j) ? L"channel" : L"";
}

int channelAttributeValue(int id, int j) {
    // Ids count from 0 and channels from 1, so id 0 gives channel 1.
    return hasChannelAttribute(id, j) ? id + 1 : 0;
}
