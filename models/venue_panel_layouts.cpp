/*
 * Decides which Tx and Rx pictures a model's panel shows, in which of ten columns and under which
 * names. A constant table holds one row per catalogue index, and each row points to one Tx and one
 * Rx name set. venuePanelLayout finds the row, and placeVenuePictures turns a count, a column mask
 * and a name set into a list of pictures. Counts and masks must agree, so a compile-time check
 * compares them for every row. All shared data is constant, so the calls need no set-up and no
 * fixed order.
 */
#include "models/venue_panel_layouts.h"

#include <cstddef>

// Entry k of a set is the text of column k, and a blank entry is a column that the rows using the
// set leave out. Rows choose a set by its position, so a new set belongs at the end; inserting one
// earlier would rename the pictures of existing rows.
constexpr std::array<VenueNameSet, 6> g_venueTxNameSets = {{
    {L"", L"", L"", L"", L"", L"", L"", L"", L"", L""},
    {L"Main", L"", L"TB1", L"TB2", L"TB3", L"TB4", L"TB5", L"TB6", L"TB7", L"TB8"},
    {L"Main", L"", L"TB", L"TB3", L"TB4", L"TB5", L"TB6", L"TB7", L"TB8", L"TB9"},
    {L"Main", L"", L"TB1", L"", L"TB2", L"", L"TB3", L"", L"TB4", L""},
    {L"Main", L"", L"TB", L"", L"", L"", L"LIL", L"", L"LIR", L""},
    {L"Main", L"", L"Talk", L"", L"TB2", L"", L"TB3", L"", L"TB4", L""},
}};

// Set 1 names all ten columns, so the mask decides how densely it is used: with six pictures,
// 0xFFFF gives M1L, M1R, M2L, M2R, TB1 and TB2, while 0x0055 with four gives M1L, M2L, TB1 and
// TB3.
constexpr std::array<VenueNameSet, 5> g_venueRxNameSets = {{
    {L"", L"", L"", L"", L"", L"", L"", L"", L"", L""},
    {L"M1L", L"M1R", L"M2L", L"M2R", L"TB1", L"TB2", L"TB3", L"TB4", L"TB5", L"TB6"},
    {L"HP1", L"", L"HP2", L"", L"HP3", L"", L"HP4", L"", L"HP5", L""},
    {L"CH1", L"CH2", L"CH3", L"CH4", L"CH5", L"CH6", L"CH7", L"CH8", L"CH9", L"CH10"},
    {L"CHA", L"", L"CHB", L"", L"CHC", L"", L"CHD", L"", L"CHE", L""},
}};

namespace {

// A panel with meters only: no status rows and no button.
constexpr VenuePanelLayout kNoStatusRows = {
    0, 0, 0x0000, 0x0000, &g_venueTxNameSets[0], &g_venueRxNameSets[0], 0, 0};

}  // namespace

// Row position is the catalogue index, so the order must follow the catalogue. Bit k of a mask
// allows column k, and the count then takes the lowest allowed columns: "619A" has Tx mask 0x0145,
// bits 0, 2, 6 and 8, which gives Main, TB, LIL and LIR. Wide masks leave the limit to the count:
// "658" takes five from 0xFFFD, columns 0, 2, 3, 4 and 5, skipping the blank column 1. A list that
// is too short still compiles, and its missing last rows would not be kNoStatusRows.
constexpr std::array<VenuePanelLayout, kDeviceCatalogSize> g_venuePanelLayouts = {{
    // txCount, rxCount, txMask, rxMask, txNames, rxNames, flags, statusMode  // index, model
    kNoStatusRows,                                                                // 0 "614"
    kNoStatusRows,                                                                // 1 "611"
    {2, 4, 0x0005, 0x0055, &g_venueTxNameSets[2], &g_venueRxNameSets[2], 0, 2},   // 2 "618"
    {3, 4, 0x0015, 0x0055, &g_venueTxNameSets[3], &g_venueRxNameSets[2], 0, 2},   // 3 "612"
    {4, 4, 0x0055, 0x0055, &g_venueTxNameSets[3], &g_venueRxNameSets[2], 0, 2},   // 4 "615"
    {4, 4, 0x0055, 0x0055, &g_venueTxNameSets[1], &g_venueRxNameSets[1], 0, 1},   // 5 "619"
    {4, 4, 0x0145, 0x0055, &g_venueTxNameSets[4], &g_venueRxNameSets[2], 0, 2},   // 6 "619A"
    kNoStatusRows,                                                                // 7 "613"
    {2, 2, 0x0005, 0x0005, &g_venueTxNameSets[2], &g_venueRxNameSets[2], 0, 2},   // 8 "616"
    kNoStatusRows,                                                                // 9 "638"
    kNoStatusRows,                                                                // 10 "632"
    kNoStatusRows,                                                                // 11 "635"
    {2, 4, 0x0005, 0x0055, &g_venueTxNameSets[2], &g_venueRxNameSets[2], 0, 2},   // 12 "638A"
    {3, 4, 0x0015, 0x0055, &g_venueTxNameSets[3], &g_venueRxNameSets[2], 0, 2},   // 13 "632A"
    {4, 4, 0x0055, 0x0055, &g_venueTxNameSets[3], &g_venueRxNameSets[2], 0, 2},   // 14 "635A"
    {3, 6, 0xFFFD, 0xFFFF, &g_venueTxNameSets[1], &g_venueRxNameSets[1], 1, 1},   // 15 "657"
    {5, 8, 0xFFFD, 0xFFFF, &g_venueTxNameSets[1], &g_venueRxNameSets[1], 1, 1},   // 16 "658"
    {7, 10, 0xFFFD, 0xFFFF, &g_venueTxNameSets[1], &g_venueRxNameSets[1], 1, 1},  // 17 "655"
    kNoStatusRows,                                                                // 18 "717"
    kNoStatusRows,                                                                // 19 "713"
    kNoStatusRows,                                                                // 20 "737A"
    kNoStatusRows,                                                                // 21 "738"
    kNoStatusRows,                                                                // 22 "738A"
    kNoStatusRows,                                                                // 23 "757A"
    kNoStatusRows,                                                                // 24 "753A"
    kNoStatusRows,                                                                // 25 "770A"
    kNoStatusRows,                                                                // 26 "774A"
    kNoStatusRows,                                                                // 27 "777A"
    kNoStatusRows,                                                                // 28 "771A"
    kNoStatusRows,                                                                // 29 "778A"
    {2, 2, 0x0005, 0x0005, &g_venueTxNameSets[2], &g_venueRxNameSets[2], 0, 2},   // 30 "814"
    {2, 2, 0x0005, 0x0005, &g_venueTxNameSets[5], &g_venueRxNameSets[4], 0, 2},   // 31 "812"
    kNoStatusRows,                                                                // 32 "834"
    kNoStatusRows,                                                                // 33 "837"
    kNoStatusRows,                                                                // 34 "838"
    kNoStatusRows,                                                                // 35 "832"
    kNoStatusRows,                                                                // 36 "8422"
    kNoStatusRows,                                                                // 37 "8425"
    kNoStatusRows,                                                                // 38 "8448"
    kNoStatusRows,                                                                // 39 "8467"
    kNoStatusRows,                                                                // 40 "8488"
    kNoStatusRows,                                                                // 41 "8482"
    kNoStatusRows,                                                                // 42 "8515"
    kNoStatusRows,                                                                // 43 "8519"
    kNoStatusRows,                                                                // 44 "8534A"
    kNoStatusRows,                                                                // 45 "8537"
    kNoStatusRows,                                                                // 46 "8558"
    kNoStatusRows,                                                                // 47 "KX-9"
    {0, 8, 0xFFFF, 0xFFFF, &g_venueTxNameSets[0], &g_venueRxNameSets[3], 0, 4},   // 48 "8553"
    kNoStatusRows,                                                                // 49 "8574"
    kNoStatusRows,                                                                // 50 "8574A"
    kNoStatusRows,                                                                // 51 "8577A-01"
    kNoStatusRows,                                                                // 52 "8577A-02"
    kNoStatusRows,                                                                // 53 "871D"
    kNoStatusRows,                                                                // 54 "878D"
    kNoStatusRows,                                                                // 55 "872DC"
    kNoStatusRows,                                                                // 56 "872DR"
    kNoStatusRows,                                                                // 57 "8613A"
    kNoStatusRows,                                                                // 58 "8637"
    kNoStatusRows,                                                                // 59 "8638"
    kNoStatusRows,                                                                // 60 "8635"
    kNoStatusRows,                                                                // 61 "917"
    kNoStatusRows,                                                                // 62 "QRT-01"
    kNoStatusRows,                                                                // 63 "QRT-01"
    kNoStatusRows,                                                                // 64 "Solna"
    kNoStatusRows,                                                                // 65 "xBeam"
}};

namespace {

// Counts only the bits below `columns`, because higher mask bits have no column to stand for:
// 0xFFFF over ten columns gives 10, not 16, and 0xFFFD gives 9.
constexpr int setBitCount(std::uint16_t mask, int columns) {
    int count = 0;
    for (int bit = 0; bit < columns; ++bit)
        count += (mask >> bit) & 1;
    return count;
}

// Every picture a row counts has a column within its name set.
constexpr bool layoutsFitNameSets() {
    for (const VenuePanelLayout& layout : g_venuePanelLayouts) {
        // A mask may offer more columns than the count uses, as "655" does with 9 for 7 Tx
        // pictures, but never fewer. The 10 is the length of a name set and must change with it.
        // Only bits are compared; the names themselves are not read.
        if (setBitCount(layout.txMask, 10) < layout.txCount) return false;
        if (setBitCount(layout.rxMask, 10) < layout.rxCount) return false;
    }
    return true;
}
// Runs during compilation, which is why the table and both helpers are constexpr; a row that
// breaks the rule stops the build.
static_assert(layoutsFitNameSets(), "a venue-panel row counts more pictures than it can place");

}  // namespace

const VenuePanelLayout& venuePanelLayout(int catalogIndex) {
    // An index outside the catalogue, such as -1, gets the row without pictures, so the caller
    // receives a usable layout with valid name sets. The check must come before the cast, which
    // would turn a negative index into a huge one. Either way the reference is to static data and
    // stays valid.
    if (catalogIndex < 0 || catalogIndex >= kDeviceCatalogSize) return kNoStatusRows;
    return g_venuePanelLayouts[static_cast<std::size_t>(catalogIndex)];
}

// Each picture keeps its column number beside its name, so gaps survive in the result: count 3
// with mask 0x0015 and Tx set 3 gives 0 "Main", 2 "TB1" and 4 "TB2". Pictures come in ascending
// column order.
std::vector<VenuePicture> placeVenuePictures(int count, std::uint16_t mask,
                                             const VenueNameSet& names) {
    std::vector<VenuePicture> pictures;
    const int columns = static_cast<int>(names.size());
    // Stops at the count or at the end of the names, whichever comes first, so a mask with too few
    // bits gives a shorter list. The size is cast to int so that a negative count compares as
    // negative and, like zero, gives an empty list.
    for (int column = 0; column < columns && static_cast<int>(pictures.size()) < count; ++column) {
        if ((mask >> column) & 1) pictures.push_back({column, names[column]});
    }
    return pictures;
}
