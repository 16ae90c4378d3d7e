// Which browse devices the list shows, and how.

#include "app/device_rows.h"

#include <gtest/gtest.h>

#include "dante/browse/db_browse_tree.h"
#include "dante/dnssd/txt_records.h"
#include "dante/runtime/aud_id64.h"

namespace {

// Checks the steps that lead from browse data to list rows, without a dialog. browseDevicesOf()
// turns a browse tree into BrowseDeviceInfo records, listedIdentity() turns a record into a
// DeviceIdentity or refuses it, passesFilter() picks among identities, and rowEdits() gives the
// steps from the shown rows to the wanted ones. Most records start from harbrookDevice(), which is
// accepted when its model is known, and are then varied; carryOut() performs the edits on a plain
// vector so that the result can be compared.
BrowseDeviceInfo harbrookDevice(std::string modelId, std::uint32_t types = 4) {
    BrowseDeviceInfo device;
    device.name = "stage-left";
    device.defaultName = "stage-left-0a1b2c";
    device.types = types;
    device.manufacturerText = "Harbrook";
    device.modelIdText = std::move(modelId);
    return device;
}

TEST(DeviceRows, ModelTextOfModelId) {
    struct Case {
        const char* idText;
        const wchar_t* model;
    };
    const Case cases[] = {
        {"_0000000000000614", L"614"},  // hexadecimal form: '_' and leading zeros dropped
        {"614", L"614"},                // starts with a digit other than 0: whole text
        {"4B582D39", L"4B582D39"},
        {"_00", L""},  // only zeros
        {"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modelTextOfId(c.idText), c.model) << c.idText;
}

TEST(DeviceRows, ListsCatalogueModelsOfAcceptedMakers) {
    const std::optional<DeviceIdentity> row = listedIdentity(harbrookDevice("_0000000000000614"));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->deviceName, L"stage-left");
    EXPECT_EQ(row->defaultName, L"stage-left-0a1b2c");
    EXPECT_EQ(row->manufacturer, L"Harbrook");
    EXPECT_EQ(row->modelNumber, L"614");
    // harbrookDevice() sets no product name, so this one is found through the model.
    EXPECT_EQ(row->productName, L"Model 614");
    EXPECT_FALSE(row->isVirtual);
    EXPECT_TRUE(row->reachable);
}

// The id is given in lower case although the row's is in upper case, so letters match in either
// case. The identity carries the row's model number, KX-9, not the id the device sent.
TEST(DeviceRows, ModelIdOfACatalogueRowListsUnderItsModelNumber) {
    // "4B582D39" is the Dante model id of the KX-9 row.
    const std::optional<DeviceIdentity> row = listedIdentity(harbrookDevice("4b582d39"));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->modelNumber, L"KX-9");
}

// Each refused record differs from an accepted one in a single respect, so a refusal has one
// possible cause: the maker's letter case, the type, a model without a catalogue row (9999) or an
// empty model id.
TEST(DeviceRows, LeavesOutWhatItCannotControl) {
    BrowseDeviceInfo otherMaker = harbrookDevice("_0000000000000614");
    otherMaker.manufacturerText = "harbrook";                            // compared exactly
    BrowseDeviceInfo noAdvert = harbrookDevice("_0000000000000614", 8);  // safe mode only
    BrowseDeviceInfo unknownModel = harbrookDevice("_0000000000009999");
    BrowseDeviceInfo noModel = harbrookDevice("");
    EXPECT_FALSE(listedIdentity(otherMaker).has_value());
    EXPECT_FALSE(listedIdentity(noAdvert).has_value());
    EXPECT_FALSE(listedIdentity(unknownModel).has_value());
    EXPECT_FALSE(listedIdentity(noModel).has_value());
    EXPECT_TRUE(
        listedIdentity(harbrookDevice("_0000000000000614", 1)).has_value());  // media advert
}

TEST(DeviceRows, PartnerDevicesAndTheVirtualMaker) {
    for (const char* maker : {"Quorvant", "pelvaro"}) {
        BrowseDeviceInfo device = harbrookDevice("_0000000000000611");
        device.manufacturerText = maker;
        const std::optional<DeviceIdentity> row = listedIdentity(device);
        ASSERT_TRUE(row.has_value()) << maker;
        EXPECT_FALSE(row->isVirtual);
    }
    // Brightel is accepted like the partners, but its devices are marked virtual.
    BrowseDeviceInfo brightel = harbrookDevice("_0000000000000611");
    brightel.manufacturerText = "Brightel";
    const std::optional<DeviceIdentity> row = listedIdentity(brightel);
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(row->isVirtual);
}

TEST(DeviceRows, FilterIgnoresCaseAndKind) {
    DeviceIdentity row;
    row.deviceName = L"VA-R614-UDIR";
    row.modelNumber = L"614";
    // The caller passes the filter already in upper case. R614 is found inside VA-R614-UDIR and
    // R615 is not; with an empty filter the kind alone decides, and this 614 row counts as Dante.
    EXPECT_FALSE(passesFilter(row, KindFilter::All, upperCase(L"r615")));
    EXPECT_TRUE(passesFilter(row, KindFilter::All, upperCase(L"r614")));
    EXPECT_TRUE(passesFilter(row, KindFilter::All, L""));
    EXPECT_TRUE(passesFilter(row, KindFilter::Dante, L""));
    EXPECT_FALSE(passesFilter(row, KindFilter::HttpApi, L""));
}

}  // namespace

namespace {

aud_id64 idFromText(const char* text) {
    aud_id64 id{};
    aud_id64_from_text(&id, text);
    return id;
}

TEST(DeviceRows, BrowseTreeDevicesBecomeRows) {
    db_browse_tree* tree = db_browse_tree_new(nullptr, 0x05);
    ASSERT_NE(tree, nullptr);
    cmc_txt_record record{};
    record.present = CMC_TXT_MF | CMC_TXT_MODEL;
    record.manufacturer_id = idFromText("Harbrook");
    record.model_id = idFromText("_0000000000000614");
    const db_browse_advert advert{"stage-left-0a1b2c.local.", nullptr, 4440};
    bool changed = false;
    ASSERT_EQ(
        db_browse_tree_update_conmon_device(tree, 0, "stage-left", &advert, &record, &changed), 0);
    const std::vector<BrowseDeviceInfo> devices = browseDevicesOf(tree);
    // The tree is deleted before the records are read, so they must hold their own copies of its
    // texts. The default name is the advert's name without its .local. ending.
    db_browse_tree_delete(tree);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, "stage-left");
    EXPECT_EQ(devices[0].defaultName, "stage-left-0a1b2c");
    EXPECT_EQ(devices[0].manufacturerText, "Harbrook");
    const std::optional<DeviceIdentity> row = listedIdentity(devices[0]);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->modelNumber, L"614");
    EXPECT_TRUE(browseDevicesOf(nullptr).empty());
}

// The rows `shown` becomes when the steps are carried out on it, and which steps were taken.
struct Outcome {
    std::vector<std::wstring> rows;
    // Removals and insertions are not counted, as they follow from these two: shown rows less kept
    // and updated were removed, wanted rows less kept and updated were inserted.
    int kept = 0;
    int updated = 0;
};

DeviceIdentity named(const wchar_t* name, const wchar_t* model = L"614") {
    DeviceIdentity identity;
    identity.deviceName = name;
    identity.modelNumber = model;
    return identity;
}

Outcome carryOut(std::vector<DeviceIdentity> shown, const std::vector<DeviceIdentity>& wanted) {
    Outcome outcome;
    // This is the position in the list being edited, while edit.row indexes the wanted list. Keep,
    // Update and Insert move past the row they dealt with; Remove does not, because the next row
    // slides into its place.
    std::size_t at = 0;
    for (const RowEdit& edit : rowEdits(shown, wanted)) {
        switch (edit.step) {
            case RowStep::Keep:
                EXPECT_TRUE(sameIdentity(shown.at(at), wanted.at(edit.row)));
                ++outcome.kept;
                ++at;
                break;
            case RowStep::Update:
                // An update changes a row of the same device name; a renamed device is a removal
                // and an insertion instead.
                EXPECT_EQ(shown.at(at).deviceName, wanted.at(edit.row).deviceName);
                shown[at] = wanted[edit.row];
                ++outcome.updated;
                ++at;
                break;
            case RowStep::Remove:
                shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case RowStep::Insert:
                shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(at), wanted.at(edit.row));
                ++at;
                break;
        }
    }
    for (const DeviceIdentity& row : shown)
        outcome.rows.push_back(row.deviceName + L"/" + row.modelNumber);
    return outcome;
}

TEST(DeviceRows, EditsTurnTheShownRowsIntoTheWantedOnesKeepingWhatStays) {
    const std::vector<DeviceIdentity> abc = {named(L"a"), named(L"b"), named(L"c")};
    struct Case {
        const char* change;
        std::vector<DeviceIdentity> shown;
        std::vector<DeviceIdentity> wanted;
        int kept;
        int updated;
    };
    // The kept count is the longest run of rows, gaps allowed, that has the same order in both
    // lists. For "moved", a b c to c a b, a and b are kept while c is inserted in front and
    // removed from the end, so 2. "reversed" leaves one row in order, so 1. In "a name twice" one
    // a and the c stay, b goes and the other a is inserted.
    const Case cases[] = {
        {"unchanged", abc, abc, 3, 0},
        {"one renamed", abc, {named(L"a"), named(L"x"), named(L"c")}, 2, 0},
        {"added first and last",
         abc,
         {named(L"0"), named(L"a"), named(L"b"), named(L"c"), named(L"z")},
         3,
         0},
        {"removed", abc, {named(L"c")}, 1, 0},
        {"another model", abc, {named(L"a"), named(L"b", L"611"), named(L"c")}, 2, 1},
        {"moved", abc, {named(L"c"), named(L"a"), named(L"b")}, 2, 0},
        {"reversed", abc, {named(L"c"), named(L"b"), named(L"a")}, 1, 0},
        {"a name twice", abc, {named(L"a"), named(L"a"), named(L"c")}, 2, 0},
        {"from none", {}, abc, 0, 0},
        {"to none", abc, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const Outcome outcome = carryOut(c.shown, c.wanted);
        std::vector<std::wstring> expected;
        for (const DeviceIdentity& row : c.wanted)
            expected.push_back(row.deviceName + L"/" + row.modelNumber);
        EXPECT_EQ(outcome.rows, expected) << c.change;
        EXPECT_EQ(outcome.kept, c.kept) << c.change;
        EXPECT_EQ(outcome.updated, c.updated) << c.change;
    }
}

}  // namespace
