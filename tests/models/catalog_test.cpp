#include "models/catalog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CatalogTest, FindCatalogIndexIgnoresCaseAndTakesTheFirstMatch) {
    struct Case {
        const wchar_t* modelNumber;
        int index;
    };
    const Case cases[] = {
        {L"614", 0},
        {L"qrt-01", 62},  // rows 62 and 63 share the model number: the first one wins
        {L"QRT-01", 62},
        {L"Qrt-01", 62},
        {L"8577a-02", 52},
        {L"8577A-01", 51},
        {L"kx-9", 47},
        {L"SOLNA", 64},
        {L"xbeam", 65},
        {L"", kNoCatalogIndex},
        {L"999", kNoCatalogIndex},
        {L"8577A", kNoCatalogIndex},  // a prefix of a model number is no match
        {L"614 ", kNoCatalogIndex},   // nor is a model number with more after it
        {L"M614", kNoCatalogIndex},
        {L"Model 614", kNoCatalogIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model number \"" << c.modelNumber << "\"");
        EXPECT_EQ(findCatalogIndex(c.modelNumber), c.index);
    }
}

TEST(CatalogTest, EveryModelNumberFindsItsOwnRowButTheSecondQrtRow) {
    for (int i = 0; i < kDeviceCatalogSize; ++i) {
        SCOPED_TRACE(testing::Message() << "row " << i);
        const int expected = i == 63 ? 62 : i;
        EXPECT_EQ(findCatalogIndex(g_deviceCatalog[i].modelNumber), expected);
    }
    EXPECT_EQ(g_deviceCatalog[63].modelId, L"515254");
}

TEST(CatalogTest, FindCatalogIndexByModelIdIgnoresCaseAndSkipsRowsWithoutAnId) {
    EXPECT_EQ(findCatalogIndexByModelId(L"4b582d39"), 47);
    EXPECT_EQ(findCatalogIndexByModelId(L"515254"), 63);
    EXPECT_EQ(findCatalogIndexByModelId(L"5152541"), kNoCatalogIndex);
    EXPECT_EQ(findCatalogIndexByModelId(L""), kNoCatalogIndex);
}

TEST(CatalogTest, FindCatalogEntryGivesTheRowOrNull) {
    EXPECT_EQ(findCatalogEntry(L"qrt-01"), &g_deviceCatalog[62]);
    EXPECT_EQ(findCatalogEntry(L"8422"), &g_deviceCatalog[36]);
    EXPECT_EQ(findCatalogEntry(L"nope"), nullptr);
    EXPECT_EQ(findCatalogEntry(L""), nullptr);

    const std::wstring owned = L"KX-9";
    const DeviceCatalogEntry* entry = findCatalogEntry(owned);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->modelId, L"4B582D39");
    EXPECT_EQ(entry->productType, L"Mic/Line Input & Line Output Interface");
    EXPECT_EQ(entry->options, static_cast<std::uint32_t>(OptionProductName));
    EXPECT_EQ(entry->windowTemplateId, 131);
}

TEST(CatalogTest, OptionQueries) {
    struct Case {
        const wchar_t* modelNumber;
        bool venueView;
        bool httpApi;
    };
    const Case cases[] = {
        {L"618", true, false},  {L"614", false, false},     {L"812", true, false},
        {L"8637", false, true}, {L"8613a", false, true},    {L"8553", true, false},
        {L"619", false, false}, {L"unknown", false, false}, {L"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model number \"" << c.modelNumber << "\"");
        EXPECT_EQ(isVenueViewModel(c.modelNumber), c.venueView);
        EXPECT_EQ(isHttpApiModel(c.modelNumber), c.httpApi);
    }
}

TEST(CatalogTest, Row812HasMicKillAndVenueView) {
    EXPECT_EQ(g_deviceCatalog[31].modelNumber, L"812");
    EXPECT_EQ(g_deviceCatalog[31].options, 0x801u);
    EXPECT_EQ(g_deviceCatalog[31].options,
              static_cast<std::uint32_t>(OptionMicKill | OptionVenueView));
}

}  // namespace
