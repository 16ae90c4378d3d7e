#include "models/venue_panel_layouts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Pictures = std::vector<VenuePicture>;

TEST(VenuePanelLayoutsTest, PanelsOfModels) {
    struct Case {
        const wchar_t* modelNumber;
        Pictures tx;
        Pictures rx;
        bool activateMain;
        int statusMode;
    };
    const Case cases[] = {
        {L"618",
         {{0, L"Main"}, {2, L"TB"}},
         {{0, L"HP1"}, {2, L"HP2"}, {4, L"HP3"}, {6, L"HP4"}},
         false,
         2},
        {L"619A",
         {{0, L"Main"}, {2, L"TB"}, {6, L"LIL"}, {8, L"LIR"}},
         {{0, L"HP1"}, {2, L"HP2"}, {4, L"HP3"}, {6, L"HP4"}},
         false,
         2},
        // Mask 0xFFFD skips column 1 and has more bits set than the row counts.
        {L"657",
         {{0, L"Main"}, {2, L"TB1"}, {3, L"TB2"}},
         {{0, L"M1L"}, {1, L"M1R"}, {2, L"M2L"}, {3, L"M2R"}, {4, L"TB1"}, {5, L"TB2"}},
         true,
         1},
        // The largest rows reach the last column of their name sets.
        {L"655",
         {{0, L"Main"},
          {2, L"TB1"},
          {3, L"TB2"},
          {4, L"TB3"},
          {5, L"TB4"},
          {6, L"TB5"},
          {7, L"TB6"}},
         {{0, L"M1L"},
          {1, L"M1R"},
          {2, L"M2L"},
          {3, L"M2R"},
          {4, L"TB1"},
          {5, L"TB2"},
          {6, L"TB3"},
          {7, L"TB4"},
          {8, L"TB5"},
          {9, L"TB6"}},
         true,
         1},
        {L"812", {{0, L"Main"}, {2, L"Talk"}}, {{0, L"CHA"}, {2, L"CHB"}}, false, 2},
        {L"8553",
         {},
         {{0, L"CH1"},
          {1, L"CH2"},
          {2, L"CH3"},
          {3, L"CH4"},
          {4, L"CH5"},
          {5, L"CH6"},
          {6, L"CH7"},
          {7, L"CH8"}},
         false,
         4},
        {L"614", {}, {}, false, 0},
        {L"8422", {}, {}, false, 0},  // a venue-view model whose panel shows meters only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.modelNumber);
        const VenuePanelLayout& layout = venuePanelLayout(findCatalogIndex(c.modelNumber));
        EXPECT_EQ(venueTxPictures(layout), c.tx);
        EXPECT_EQ(venueRxPictures(layout), c.rx);
        EXPECT_EQ((layout.flags & kVenuePanelActivateMain) != 0, c.activateMain);
        EXPECT_EQ(layout.statusMode, c.statusMode);
    }
}

TEST(VenuePanelLayoutsTest, EveryRowPlacesAsManyPicturesAsItCounts) {
    for (int i = 0; i < kDeviceCatalogSize; ++i) {
        SCOPED_TRACE(testing::Message() << "catalogue index " << i);
        const VenuePanelLayout& layout = g_venuePanelLayouts[i];
        ASSERT_NE(layout.txNames, nullptr);
        ASSERT_NE(layout.rxNames, nullptr);
        EXPECT_EQ(venueTxPictures(layout).size(), static_cast<size_t>(layout.txCount));
        EXPECT_EQ(venueRxPictures(layout).size(), static_cast<size_t>(layout.rxCount));
    }
}

TEST(VenuePanelLayoutsTest, IndexWithoutRowGivesAPanelWithoutStatusRows) {
    for (int index : {kNoCatalogIndex, -1, 1000}) {
        SCOPED_TRACE(testing::Message() << "index " << index);
        const VenuePanelLayout& layout = venuePanelLayout(index);
        EXPECT_TRUE(venueTxPictures(layout).empty());
        EXPECT_TRUE(venueRxPictures(layout).empty());
        EXPECT_EQ(layout.flags, 0u);
        EXPECT_EQ(layout.statusMode, 0);
    }
}

TEST(VenuePanelLayoutsTest, PlacementNeverLeavesTheNameSet) {
    const VenueNameSet& names = g_venueRxNameSets[3];
    struct Case {
        int count;
        std::uint16_t mask;
        Pictures expected;
    };
    const Case cases[] = {
        {0, 0xFFFF, {}},
        {-3, 0xFFFF, {}},
        {2, 0x0000, {}},
        {1, 0x8000, {}},                           // the only set bit lies beyond column 9
        {5, 0x0201, {{0, L"CH1"}, {9, L"CH10"}}},  // fewer usable bits than the count
        {12,
         0xFFFF,
         {{0, L"CH1"},
          {1, L"CH2"},
          {2, L"CH3"},
          {3, L"CH4"},
          {4, L"CH5"},
          {5, L"CH6"},
          {6, L"CH7"},
          {7, L"CH8"},
          {8, L"CH9"},
          {9, L"CH10"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " mask " << c.mask);
        EXPECT_EQ(placeVenuePictures(c.count, c.mask, names), c.expected);
    }
}

}  // namespace
