// "VenueViews.xml" and the venue-view registry: views saved and read back, a hand-written
// file, refused files that leave the views in memory alone, failed saves, the limits and the
// VenueView menu.

#include "files/venue_view_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/harbrook_device.h"
#include "tests/files/files_test_support.h"

namespace {

VenueViewDevice makeDevice(const std::wstring& name, bool demo = false, bool newRow = false) {
    VenueViewDevice device;
    device.identity = {L"0x0000abcd", name, name, L"618", L"Station 618", demo, true};
    device.newRow = newRow;
    device.channels = {{true, 0, L"Channel 1"}, {false, 1, L"Channel 2"}};
    return device;
}

// The fields the file keeps, as one text per device, to compare registries.
std::vector<std::wstring> describe(VenueViewRegistry& registry) {
    std::vector<std::wstring> lines;
    for (const bool demo : {false, true}) {
        for (const auto& view : registry.list(demo)) {
            for (const auto& d : view.devices) {
                std::wstring line =
                    view.name + L"|" + d.identity.manufacturer + L"|" + d.identity.defaultName +
                    L"|" + d.identity.modelNumber + L"|" + d.identity.productName + L"|" +
                    std::to_wstring(d.identity.isVirtual) + L"|" + std::to_wstring(d.newRow) +
                    L"|" + std::to_wstring(d.row) + L"," + std::to_wstring(d.column) + L"|" +
                    std::to_wstring(d.channelStatusVisible) + L"|" + d.marker;
                for (const auto& c : d.channels)
                    line += L"|" + std::to_wstring(c.number) + (c.visible ? L"+" : L"-") + c.name;
                lines.push_back(line);
            }
        }
    }
    return lines;
}

TEST(VenueViewFile, SavedViewsComeBack) {
    filestest::TempFolder folder;
    VenueViewRegistry saved;
    saved.addDevice(L"Stage", makeDevice(L"Left"));
    saved.addDevice(L"Stage", makeDevice(L"Right"));
    VenueViewDevice quiet = makeDevice(L"Booth \u00e9", false, true);
    quiet.channelStatusVisible = false;
    saved.addDevice(L"Stage", quiet);
    saved.addDevice(L"Demo <&>", makeDevice(L"Virtual", true));
    ASSERT_TRUE(VenueViewFile(saved, folder.path()).save());
    EXPECT_EQ(filestest::fileNames(folder.path()), std::vector<std::string>{"VenueViews.xml"});

    VenueViewRegistry read;
    ASSERT_TRUE(VenueViewFile(read, folder.path()).load());
    EXPECT_EQ(describe(read), describe(saved));
    EXPECT_EQ(read.list(false).front().devices[2].row, 2);
    EXPECT_EQ(read.list(false).front().devices[2].column, 1);
}

TEST(VenueViewFile, HandWrittenFileIsRead) {
    filestest::TempFolder folder;
    filestest::writeFile(folder / "VenueViews.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<venue_views>
  <view name="Hall">
    <device mfr_id="0x1" name="A" model="612" model_name="Station">
      <new_row>false</new_row><row>1</row><col>3</col>
      <channel num="2" visible="0">Left</channel>
      <channel>Loose</channel>
    </device>
    <device name="B" model="614"><new_row>TRUE</new_row><tx_ch_status visible="0"/></device>
    <device name="no model"/>
    <device model="614"/>
    <device name="C" model="614"><row>x</row><username>SPACER</username></device>
  </view>
  <view><device name="D" model="614"/></view>
  <view name="Only broken"><device name="E"/></view>
  <view name="Demo"><device name="V" model="618" demo="1"/></view>
</venue_views>)");
    VenueViewRegistry registry;
    ASSERT_TRUE(VenueViewFile(registry, folder.path()).load());
    EXPECT_EQ(describe(registry), (std::vector<std::wstring>{
                                      L"Hall|0x1|A|612|Station|0|0|1,3|1||1-Left|0+Loose",
                                      L"Hall||B|614||0|1|2,1|0|",
                                      L"Hall||C|614||0|0|2,2|1|SPACER",
                                      L"Demo||V|618||1|0|1,1|1|",
                                  }));
    EXPECT_EQ(registry.list(false).size(), 1u);
}

TEST(VenueViewFile, RefusedFileLeavesTheViewsInMemory) {
    const char* files[] = {
        nullptr,
        "<venue_views><view name=\"X\"><device name=\"A\" model=\"614\"></view>",
        "<venue_views><view name=\"X\"><device name=\"A\" model=\"614\"/></view>",
        "<views><view name=\"X\"><device name=\"A\" model=\"614\"/></view></views>",
        "<!DOCTYPE v [<!ENTITY e \"x\">]><venue_views/>",
        "\x01\x02 not xml",
        "",
    };
    for (const char* bytes : files) {
        SCOPED_TRACE(bytes == nullptr ? "no file" : bytes);
        filestest::TempFolder folder;
        if (bytes != nullptr) filestest::writeFile(folder / "VenueViews.xml", bytes);
        VenueViewRegistry registry;
        registry.addDevice(L"Kept", makeDevice(L"Left"));
        const auto before = describe(registry);
        EXPECT_FALSE(VenueViewFile(registry, folder.path()).load());
        EXPECT_EQ(describe(registry), before);
    }
}

TEST(VenueViewFile, FailedSaveIsReportedAndKeepsTheOldFile) {
    filestest::TempFolder folder;
    VenueViewRegistry registry;
    registry.addDevice(L"Stage", makeDevice(L"Left"));
    ASSERT_TRUE(VenueViewFile(registry, folder.path()).save());
    const std::string old = filestest::readFile(folder / "VenueViews.xml");

    for (int i = 0; i < 24; ++i)
        registry.addDevice(L"Stage", makeDevice(L"Extra"));
    {
        filestest::FileSizeLimit full(old.size() + 10);
        EXPECT_FALSE(VenueViewFile(registry, folder.path()).save());
    }
    EXPECT_EQ(filestest::readFile(folder / "VenueViews.xml"), old);
    EXPECT_EQ(filestest::fileNames(folder.path()), std::vector<std::string>{"VenueViews.xml"});

    filestest::writeFile(folder / "plain", "x");
    EXPECT_FALSE(VenueViewFile(registry, folder / "plain" / "sub").save());
}

TEST(VenueViewRegistry, PlacesDevicesInRows) {
    VenueViewRegistry registry;
    registry.addDevice(L"V", makeDevice(L"a"));
    registry.addDevice(L"V", makeDevice(L"b"));
    registry.addDevice(L"V", makeDevice(L"c", false, true));
    VenueViewDevice placed = makeDevice(L"d");
    placed.row = 4;
    placed.column = 7;
    registry.addDevice(L"V", placed);
    registry.addDevice(L"V", makeDevice(L"e"));
    std::vector<std::pair<int, int>> places;
    for (const auto& d : registry.findView(L"V", false)->devices)
        places.emplace_back(d.row, d.column);
    EXPECT_EQ(places, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {4, 7}, {4, 8}}));
}

TEST(VenueViewRegistry, LimitsAndTheirMessages) {
    VenueViewRegistry registry;
    for (int i = 0; i < kMaxVenueViews; ++i)
        EXPECT_TRUE(registry.addDevice(L"View " + std::to_wstring(i), makeDevice(L"a")));
    EXPECT_FALSE(registry.addDevice(L"One too many", makeDevice(L"a")));
    EXPECT_EQ(registry.findView(L"One too many", false), nullptr);
    EXPECT_TRUE(registry.addDevice(L"Demo", makeDevice(L"a", true)));  // the other list

    for (int i = 1; i < kMaxVenueViewDevices; ++i) {
        EXPECT_TRUE(registry.hasRoomForDevice(L"View 0"));
        registry.addDevice(L"View 0", makeDevice(L"a"));
    }
    EXPECT_FALSE(registry.hasRoomForDevice(L"View 0"));
    EXPECT_TRUE(registry.hasRoomForDevice(L"New view"));
    EXPECT_EQ(venueDeviceLimitMessage(), L"A maximum of 24 devices is allowed.");
    EXPECT_EQ(venueRowLimitMessage(), L"A maximum of 4 rows is allowed.");
}

TEST(VenueViewRegistry, RemoveDeviceHandsBackItsObject) {
    VenueViewRegistry registry;
    HarbrookDevice object(makeDevice(L"b").identity);
    VenueViewDevice bound = makeDevice(L"b");
    bound.device = &object;
    registry.addDevice(L"V", makeDevice(L"a"));
    registry.addDevice(L"V", bound);
    DeviceIdentity renamed = bound.identity;
    renamed.deviceName = L"renamed";
    EXPECT_EQ(registry.removeDevice(L"V", renamed), &object);
    EXPECT_EQ(registry.removeDevice(L"V", renamed), nullptr);
    EXPECT_EQ(registry.removeDevice(L"W", renamed), nullptr);
    EXPECT_EQ(registry.findView(L"V", false)->devices.size(), 1u);

    // Giving the use back lowers the count, never below 0.
    object.referenceCount = 1;
    for (const int expected : {0, 0}) {
        dropViewReference(&object);
        EXPECT_EQ(object.referenceCount.load(), expected);
    }
}

// An open view's window holds its record: views made and removed around it leave it in place.
TEST(VenueViewRegistry, RecordsStayWhereTheyAre) {
    VenueViewRegistry registry;
    registry.addDevice(L"A", makeDevice(L"a"));
    registry.addDevice(L"B", makeDevice(L"b"));
    const VenueViewRecord* held = registry.findView(L"B", false);
    registry.removeView(L"A", false);
    for (int i = 0; i < 10; ++i)
        registry.addDevice(L"View " + std::to_wstring(i), makeDevice(L"c"));
    EXPECT_EQ(registry.findView(L"B", false), held);
    EXPECT_EQ(held->devices.front().identity.defaultName, L"b");
}

// An open view's window holds its record: making and deleting other views never moves it.
TEST(VenueViewRegistry, ARecordStaysWhereItIsWhileOtherViewsComeAndGo) {
    VenueViewRegistry registry;
    registry.addDevice(L"First", makeDevice(L"a"));
    registry.addDevice(L"Open", makeDevice(L"a"));
    const VenueViewRecord* open = registry.findView(L"Open", false);
    for (int i = 2; i < kMaxVenueViews; ++i)
        registry.addDevice(L"View " + std::to_wstring(i), makeDevice(L"a"));
    registry.removeView(L"First", false);
    EXPECT_EQ(registry.findView(L"Open", false), open);
    EXPECT_EQ(open->name, L"Open");
}

class RecordingMenu : public VenueViewMenu {
public:
    void appendSeparator() override { entries.push_back(L"-"); }
    void appendItem(int id, const std::wstring& name) override {
        entries.push_back(std::to_wstring(id) + L" " + name);
    }
    void removeItem(int id) override {
        std::erase_if(entries,
                      [&](const std::wstring& e) { return e.starts_with(std::to_wstring(id)); });
    }
    void removeAt(int position) override { entries.erase(entries.begin() + (position - 2)); }
    std::vector<std::wstring> entries;  // from position 2 on
};

TEST(VenueViewRegistry, MenuFollowsTheViewsOfTheMode) {
    VenueViewRegistry registry;
    registry.addDevice(L"A", makeDevice(L"a"));
    RecordingMenu menu;
    registry.attachMenu(&menu);
    registry.addDevice(L"B", makeDevice(L"b"));
    registry.addDevice(L"D", makeDevice(L"d", true));
    EXPECT_EQ(menu.entries, (std::vector<std::wstring>{L"-", L"34000 A", L"34001 B"}));

    registry.removeView(L"A", false);
    registry.addDevice(L"C", makeDevice(L"c"));
    EXPECT_EQ(menu.entries, (std::vector<std::wstring>{L"-", L"34001 B", L"34000 C"}));
    registry.removeView(L"B", false);
    registry.removeView(L"C", false);
    EXPECT_TRUE(menu.entries.empty());

    // Many create-and-remove cycles keep the ids in the routed range.
    for (int i = 0; i < 100; ++i) {
        registry.addDevice(L"E", makeDevice(L"e"));
        registry.removeView(L"E", false);
    }
    registry.addDevice(L"E", makeDevice(L"e"));
    EXPECT_EQ(menu.entries, (std::vector<std::wstring>{L"-", L"34000 E"}));

    registry.rebuildMenu(true);
    EXPECT_EQ(menu.entries, (std::vector<std::wstring>{L"-", L"34000 D"}));
    registry.findView(L"D", true)->open = true;
    EXPECT_TRUE(registry.isViewActive(L"D"));
    registry.rebuildMenu(false);
    EXPECT_FALSE(registry.isViewActive(L"D"));
    EXPECT_EQ(menu.entries, (std::vector<std::wstring>{L"-", L"34000 E"}));
}

}  // namespace
