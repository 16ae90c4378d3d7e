#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "models/catalog.h"

// The ten short channel names one row of status pictures is labelled from; empty texts are
// positions without a label.
using VenueNameSet = std::array<std::wstring_view, 10>;

// Bit of VenuePanelLayout::flags: the panel has the "Activate Main" button.
inline constexpr std::uint32_t kVenuePanelActivateMain = 0x1;

// What a model's venue-view panel shows besides its meters: a row of transmit ("Tx") and a
// row of receive ("Rx") channel-status pictures, and the "Activate Main" button.
struct VenuePanelLayout {
    std::int32_t txCount;         // pictures in the Tx row; 0: no Tx row
    std::int32_t rxCount;         // pictures in the Rx row; 0: no Rx row
    std::uint16_t txMask;         // the k-th set bit is the column and label of the k-th picture
    std::uint16_t rxMask;         // the same for the Rx row
    const VenueNameSet* txNames;  // one of g_venueTxNameSets
    const VenueNameSet* rxNames;  // one of g_venueRxNameSets
    std::uint32_t flags;          // kVenuePanelActivateMain
    std::int32_t statusMode;      // 0: no status rows; else the value handed to the status rows
};

extern const std::array<VenueNameSet, 6> g_venueTxNameSets;
extern const std::array<VenueNameSet, 5> g_venueRxNameSets;

// One row per catalogue index, in catalogue order.
extern const std::array<VenuePanelLayout, kDeviceCatalogSize> g_venuePanelLayouts;

// The layout of a catalogue index; a panel without status rows or button for an index that has
// no catalogue row (kNoCatalogIndex included).
const VenuePanelLayout& venuePanelLayout(int catalogIndex);

// One placed status picture: its column in the row and its label.
struct VenuePicture {
    int column;
    std::wstring_view label;

    bool operator==(const VenuePicture&) const = default;
};

// Places a row's pictures: the k-th picture (k from 0 to count - 1) stands in the column of the
// k-th set bit of mask, counted from bit 0, and carries the label of that column. Bits set beyond
// the count are ignored; a column beyond the name set is never placed.
std::vector<VenuePicture> placeVenuePictures(int count, std::uint16_t mask,
                                             const VenueNameSet& names);

inline std::vector<VenuePicture> venueTxPictures(const VenuePanelLayout& layout) {
    return placeVenuePictures(layout.txCount, layout.txMask, *layout.txNames);
}

inline std::vector<VenuePicture> venueRxPictures(const VenuePanelLayout& layout) {
    return placeVenuePictures(layout.rxCount, layout.rxMask, *layout.rxNames);
}
