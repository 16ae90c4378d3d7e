/*
 * Holds the fixed table of supported models and answers lookups into it by model number or by
 * Dante model id. The two index lookups each build a hash map from one text column on first use
 * and only read it from then on; a shared helper turns a miss into kNoCatalogIndex. The entry
 * lookup goes through the model-number index, and the two yes/no questions go through the entry
 * lookup, so letter case, duplicate rows and unknown models are dealt with in one place. The
 * option words of the table are checked while compiling.
 */
#include "models/catalog.h"

#include <cstddef>
#include <unordered_map>

#include "settings/text_compare.h"

// Rows 62 and 63 carry the same model number: a lookup by model number always finds 62, and
// 63 only maps a second Dante model id to "QRT-01".
constexpr std::array<DeviceCatalogEntry, kDeviceCatalogSize> g_deviceCatalog = {{
    // modelNumber, modelId, productType, options, windowTemplateId  // index, model class
    {L"614", L"", L"Interpreter's Console", 0x0, 104},                            // 0 M614
    {L"611", L"", L"Announcer's Console", 0x0, 194},                              // 1 M611
    {L"618", L"", L"Announcer's Console", 0x800, 134},                            // 2 M618
    {L"612", L"", L"Announcer's Console", 0x800, 134},                            // 3 M612
    {L"615", L"", L"Announcer's Console", 0x800, 134},                            // 4 M615
    {L"619", L"", L"eSports Console", 0x0, 151},                                  // 5 M619
    {L"619A", L"", L"eSports Console", 0x800, 223},                               // 6 M619A
    {L"613", L"", L"Announcer's Console", 0x0, 134},                              // 7 M613
    {L"616", L"", L"Talent Console", 0x800, 171},                                 // 8 M616
    {L"638", L"", L"Announcer's Console", 0x0, 145},                              // 9 M638
    {L"632", L"", L"Announcer's Console", 0x0, 145},                              // 10 M632
    {L"635", L"", L"Announcer's Console", 0x0, 145},                              // 11 M635
    {L"638A", L"", L"Announcer's Console", 0x800, 209},                           // 12 M638A
    {L"632A", L"", L"Announcer's Console", 0x800, 209},                           // 13 M632A
    {L"635A", L"", L"Announcer's Console", 0x800, 209},                           // 14 M635A
    {L"657", L"", L"Announcer's Console", 0x800, 163},                            // 15 M657
    {L"658", L"", L"Announcer's Console", 0x800, 163},                            // 16 M658
    {L"655", L"", L"Announcer's Console", 0x800, 163},                            // 17 M655
    {L"717", L"", L"Intercom Station", 0x1, 197},                                 // 18 M717
    {L"713", L"", L"Intercom Station", 0x1, 147},                                 // 19 M713
    {L"737A", L"", L"Talk Station", 0x0, 104},                                    // 20 M737A
    {L"738", L"", L"Talk Station", 0x0, 104},                                     // 21 M738
    {L"738A", L"", L"Talk Station", 0x0, 104},                                    // 22 M738A
    {L"757A", L"", L"Listen-Only Beltpack", 0x0, 195},                            // 23 M757A
    {L"753A", L"", L"Intercom Beltpack", 0x0, 155},                               // 24 M75XA
    {L"770A", L"", L"Intercom Beltpack", 0x1, 144},                               // 25 M770A
    {L"774A", L"", L"Intercom Beltpack", 0x1, 152},                               // 26 M774A
    {L"777A", L"", L"Intercom Beltpack", 0x1, 153},                               // 27 M777A
    {L"771A", L"", L"Intercom Beltpack", 0x1, 153},                               // 28 M771A
    {L"778A", L"", L"Intercom Beltpack", 0x1, 144},                               // 29 M778A
    {L"814", L"", L"On-Air Beltpack", 0x800, 146},                                // 30 M814
    {L"812", L"", L"Mic/Intercom Beltpack", 0x801, 255},                          // 31 M812
    {L"834", L"", L"Dante Alerting Unit", 0x0, 143},                              // 32 M834
    {L"837", L"", L"Visual Indicator Unit", 0x0, 185},                            // 33 M837
    {L"838", L"", L"GPI Interface", 0x0, 247},                                    // 34 M838
    {L"832", L"", L"GPO Interface", 0x0, 104},                                    // 35 M832
    {L"8422", L"", L"Mic/Line to Dante Interface", 0x800, 131},                   // 36 M8422
    {L"8425", L"", L"Measurement Microphone Interface", 0x800, 104},              // 37 M8425
    {L"8448", L"", L"Intercom Station", 0x1, 104},                                // 38 M8448
    {L"8467", L"", L"Intercom Station", 0x1, 104},                                // 39 M8467
    {L"8488", L"", L"Headset Interface", 0x0, 188},                               // 40 M8488
    {L"8482", L"", L"Headset Interface", 0x0, 227},                               // 41 M8482
    {L"8515", L"", L"Intercom Beltpack", 0x1, 262},                               // 42 M8515
    {L"8519", L"", L"Intercom Beltpack", 0x1, 261},                               // 43 M8519
    {L"8534A", L"", L"Dante Leader Clock", 0x0, 196},                             // 44 M8534A
    {L"8537", L"", L"Dante Leader Clock", 0x0, 196},                              // 45 M8537
    {L"8558", L"", L"Mic/Line Input & Line Output Interface", 0x0, 131},          // 46 M8558
    {L"KX-9", L"4B582D39", L"Mic/Line Input & Line Output Interface", 0x2, 131},  // 47 KX9
    {L"8553", L"", L"Mic/Line Interface", 0x800, 174},                            // 48 M8553
    {L"8574", L"", L"Dante Intercom Audio Engine", 0x0, 159},                     // 49 M8574
    {L"8574A", L"", L"Dante Intercom Audio Engine", 0x0, 159},                    // 50 M8574A
    {L"8577A-01", L"", L"Dante Intercom Audio Engine", 0x0, 210},                 // 51 M8577A01
    {L"8577A-02", L"", L"Dante Intercom Audio Engine", 0x0, 104},                 // 52 M8577A02
    {L"871D", L"", L"IFB Interface", 0x0, 221},                                   // 53 M871D
    {L"878D", L"", L"Audio Interface", 0x0, 104},                                 // 54 M878D
    {L"872DC", L"87202", L"Intercom Interface", 0x0, 198},                        // 55 M872DC
    {L"872DR", L"87201", L"Intercom Interface", 0x0, 193},                        // 56 M872DR
    {L"8613A", L"", L"Mic/Line Interface", 0x4000, 174},                          // 57 M8613A
    {L"8637", L"", L"Announcer's Console", 0x4000, 260},                          // 58 M8637
    {L"8638", L"", L"Announcer's Console", 0x4000, 260},                          // 59 M8638
    {L"8635", L"", L"Announcer's Console", 0x4000, 260},                          // 60 M8635
    {L"917", L"", L"Stereo Level Control", 0x0, 259},                             // 61 M917
    {L"QRT-01", L"51525413", L"Audio Interface", 0x2, 154},                       // 62 QRT
    {L"QRT-01", L"515254", L"Audio Interface", 0x2, 154},                         // 63 QRT
    {L"Solna", L"4e56494b", L"Audio Interface", 0x2, 172},                        // 64 Tarnvik
    {L"xBeam", L"40902080208", L"Audio Interface", 0x2, 173},                     // 65 xBeam
}};

namespace {

// Evaluated by the static_assert below, so a row with a wrong bit stops the build instead of
// reaching a running program. The permitted bits 0x1, 0x2, 0x800 and 0x4000 make up the mask
// 0x4803.
constexpr bool catalogOptionsWithinMask() {
    for (const DeviceCatalogEntry& entry : g_deviceCatalog) {
        // Whatever remains after clearing the permitted bits must be zero: 0x801 of "812" leaves
        // 0, while a row with 0x4 added would leave 0x4 and fail.
        if ((entry.options & ~kCatalogOptionMask) != 0) return false;
    }
    return true;
}
static_assert(catalogOptionsWithinMask(), "a catalogue row carries a non-catalogue option bit");

}  // namespace

namespace {

// Must fold letter case just as FoldedEqual does, because the map compares only keys that land in
// the same bucket: without folding, "qrt-01" would usually miss the row stored as "QRT-01".
struct FoldedHash {
    std::size_t operator()(std::wstring_view text) const {
        // This start value and the multiplier below are the 64-bit FNV constants. The product is
        // meant to wrap around, which is well defined for an unsigned type.
        std::size_t hash = 14695981039346656037ULL;  // FNV-1a
        for (const wchar_t c : text)
            hash = (hash ^ static_cast<std::size_t>(foldAsciiCase(c))) * 1099511628211ULL;
        return hash;
    }
};

// Settles the match within a bucket. Texts that are equal here must also hash equally above, so a
// change to either folding rule needs the same change in the other.
struct FoldedEqual {
    bool operator()(std::wstring_view a, std::wstring_view b) const {
        return equalsIgnoreCase(a, b);
    }
};

// The rows by one of their texts, letter case ignored: of rows with the same text the first,
// rows without the text left out. Looked up for every listed device, so not row by row.
using RowsByText = std::unordered_map<std::wstring_view, int, FoldedHash, FoldedEqual>;

// The member pointer chooses which text of a row becomes the key, so one function builds both
// maps. The keys are views of the catalogue's string literals, which live as long as the program,
// so the map needs no copies of them.
RowsByText rowsBy(std::wstring_view DeviceCatalogEntry::*column) {
    RowsByText rows;
    for (std::size_t i = 0; i < g_deviceCatalog.size(); ++i) {
        const std::wstring_view text = g_deviceCatalog[i].*column;
        // try_emplace leaves an existing key alone, which makes the first row win: "QRT-01" is
        // entered with 62 and the later attempt with 63 changes nothing. By model id both rows get
        // in, since "51525413" and "515254" differ. Without the empty check, the rows that have no
        // id would share one empty key and an empty id would find row 0.
        if (!text.empty()) rows.try_emplace(text, static_cast<int>(i));
    }
    return rows;
}

// A miss gives 66, one past the last row, so a caller must compare with kNoCatalogIndex before
// indexing the table.
int rowOf(const RowsByText& rows, std::wstring_view text) {
    const auto found = rows.find(text);
    return found == rows.end() ? kNoCatalogIndex : found->second;
}

}  // namespace

int findCatalogIndex(std::wstring_view modelNumber) {
    // Built during the first call; the language makes other threads wait until a local static is
    // initialised, and afterwards the const map is only read, so no lock is needed.
    static const RowsByText rows = rowsBy(&DeviceCatalogEntry::modelNumber);
    return rowOf(rows, modelNumber);
}

// Ids are compared as text, not as numbers: "4E56494B" finds row 64, stored as "4e56494b", but the
// same id with a leading zero finds none.
int findCatalogIndexByModelId(std::wstring_view modelId) {
    static const RowsByText rows = rowsBy(&DeviceCatalogEntry::modelId);
    return rowOf(rows, modelId);
}

const DeviceCatalogEntry* findCatalogEntry(std::wstring_view modelNumber) {
    const int index = findCatalogIndex(modelNumber);
    // The test has to come first because operator[] of std::array checks no bounds. The pointer
    // leads into the static table, so it stays valid and the caller must not delete it.
    return index == kNoCatalogIndex ? nullptr : &g_deviceCatalog[index];
}

// An unknown model counts as no. "812" carries 0x801, which leaves 0x800 and gives true; "614"
// carries 0x0 and gives false.
bool isVenueViewModel(std::wstring_view modelNumber) {
    const DeviceCatalogEntry* entry = findCatalogEntry(modelNumber);
    return entry != nullptr && (entry->options & OptionVenueView) != 0;
}

// Only the option word decides: "8613A" and "8553" share product type and window template 174, yet
// "8613A" with 0x4000 gives true and "8553" with 0x800 gives false.
bool isHttpApiModel(std::wstring_view modelNumber) {
    const DeviceCatalogEntry* entry = findCatalogEntry(modelNumber);
    return entry != nullptr && (entry->options & OptionHttpApi) != 0;
}
