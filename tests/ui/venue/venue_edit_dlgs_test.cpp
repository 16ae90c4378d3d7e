// The dialogs that edit the venue views: what each returns, what it changes in the registry
// and what "VenueViews.xml" holds afterwards: the 24-device limit, devices added to closed and
// open views, removing devices and views (never an open one).

#include "ui/venue/venue_edit_dlgs.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "devices/hb_device_manager.h"
#include "files/venue_view_file.h"
#include "models/model_factory.h"
#include "settings/harbrook_device.h"
#include "tests/ui/venue/edit_dialog_test_support.h"
#include "ui/framework/message_texts.h"

namespace {

// Tests fill a registry in memory, run an editing dialog on it modally, and compare the dialog's
// result, the registry, and often a second registry loaded from the saved file. Filling writes
// nothing to disk; the file is written when a dialog saves. The bool given to findView() and
// list() selects the demo views when true and the real ones when false, and the two may share a
// name. Message boxes are recorded, so their number and order can be checked as well.
DeviceIdentity device(const std::wstring& name, const wchar_t* model = L"618") {
    return {L"Harbrook", name, name, model, L"Station", false, true};
}

// Numbers start at 1 while rows start at 0, so row 0 of devices(5) is dev-1 and row 4 is dev-5. A
// count of 0 gives an empty list.
std::vector<DeviceIdentity> devices(int count, const wchar_t* prefix = L"dev-") {
    std::vector<DeviceIdentity> made;
    for (int i = 1; i <= count; ++i)
        made.push_back(device(prefix + std::to_wstring(i)));
    return made;
}

// Adds to the selection without clearing it. The rows must exist: topLevelItem() returns null for
// a row outside the list.
template <class D>
void selectRows(D& dialog, std::initializer_list<int> rows) {
    for (const int row : rows)
        dialog.list().widget()->topLevelItem(row)->setSelected(true);
}

// Compares by defaultName, which device() sets to the same text as deviceName.
std::vector<std::wstring> namesOf(const VenueViewRecord& view) {
    std::vector<std::wstring> names;
    for (const VenueViewDevice& d : view.devices)
        names.push_back(d.identity.defaultName);
    return names;
}

class VenueEditTest : public testing::Test {
protected:
    // The views in "VenueViews.xml" now.
    VenueViewRegistry& saved() {
        // Each call loads into a new registry and destroys the previous one, so a reference from
        // an earlier call must not be used after it. The result of load() is not checked here; the
        // tests check the views instead.
        read_ = std::make_unique<VenueViewRegistry>();
        VenueViewFile(*read_).load();
        return *read_;
    }

    // Adding to a name that has no view yet creates the view. The entries have no device object
    // and no channels, and the file is not touched.
    void fill(const std::wstring& view, int count) {
        for (const DeviceIdentity& d : devices(count, L"old-")) {
            VenueViewDevice entry;
            entry.identity = d;
            registry.addDevice(view, entry);
        }
    }

    // Selects the rows and presses OK. If the dialog stays open after that, runModal() cancels it
    // and the result is IDCANCEL.
    int addDevices(const std::wstring& view, const std::vector<DeviceIdentity>& source,
                   std::initializer_list<int> rows, VenueEditMode mode = VenueEditMode::Add) {
        VenueViewAddDeviceDlg dialog(view, mode, registry, source, manager);
        return runModal<VenueViewAddDeviceDlg>(dialog, [&](VenueViewAddDeviceDlg& d) {
            selectRows(d, rows);
            d.OnOK();
        });
    }

    // Declared first, so the data folder is redirected before the registry and the manager exist
    // and is restored after they are gone.
    SavedViewsFolder folder;
    RecordedBoxes boxes;
    VenueViewRegistry registry;
    HBDeviceManager manager;

private:
    std::unique_ptr<VenueViewRegistry> read_;
};

TEST_F(VenueEditTest, AddingStopsAtTwentyFourDevicesAndKeepsWhatWasAdded) {
    fill(L"Stage", 22);
    // Two places are free, so of the five selected devices the first two go in and the last three
    // are dropped with one message for them all. The result is still IDOK because something was
    // added.
    EXPECT_EQ(addDevices(L"Stage", devices(5), {0, 1, 2, 3, 4}), IDOK);
    const VenueViewRecord* view = registry.findView(L"Stage", false);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->devices.size(), 24u);
    EXPECT_EQ(view->devices[22].identity.deviceName, L"dev-1");
    EXPECT_EQ(view->devices[23].identity.deviceName, L"dev-2");
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, L"A maximum of 24 devices is allowed.");
    EXPECT_EQ(boxes.boxes[0].title, kTitleNumberOfDevices);
    VenueViewRegistry& file = saved();
    ASSERT_NE(file.findView(L"Stage", false), nullptr);
    // The part that fitted is saved too, not just kept in memory.
    EXPECT_EQ(file.findView(L"Stage", false)->devices.size(), 24u);

    // A full view: the message, then Cancel, and nothing changes.
    EXPECT_EQ(addDevices(L"Stage", devices(1, L"more-"), {0}), IDCANCEL);
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(registry.findView(L"Stage", false)->devices.size(), 24u);
}

TEST_F(VenueEditTest, ADeviceAddedToAClosedViewHasItsModelsChannelsAndNoObject) {
    // The second device has a model without venue panels. It is left out of the list, which moves
    // booth from index 2 to row 1.
    const std::vector<DeviceIdentity> source = {device(L"desk", L"8553"), device(L"pc", L"9999"),
                                                device(L"booth", L"618")};
    VenueViewAddDeviceDlg dialog(L"Hall", VenueEditMode::Create, registry, source, manager);
    EXPECT_EQ(runModal<VenueViewAddDeviceDlg>(dialog,
                                              [](VenueViewAddDeviceDlg& d) {
                                                  EXPECT_EQ(d.windowTitle(),
                                                            QStringLiteral("Venue Create: Hall"));
                                                  // Only models with venue panels are offered.
                                                  ASSERT_EQ(d.shown().size(), 2u);
                                                  EXPECT_EQ(d.shown()[1].deviceName, L"booth");
                                                  selectRows(d, {0});
                                                  d.OnOK();
                                              }),
              IDOK);
    const VenueViewRecord* view = registry.findView(L"Hall", false);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->devices.size(), 1u);
    const VenueViewDevice& added = view->devices[0];
    // A closed view needs no live object, so the entry has none and the manager was not asked to
    // make one.
    EXPECT_EQ(added.device, nullptr);
    EXPECT_EQ(manager.deviceCount(), 0u);
    // The expected count comes from a temporary model object built from the same identity.
    ASSERT_EQ(added.channels.size(),
              static_cast<std::size_t>(createDeviceModel(source[0])->getMeterChannelCount()));
    ASSERT_GT(added.channels.size(), 1u);
    // Names count from 1 and numbers from 0, so the entry at index 1 is "Channel 2" with number 1.
    EXPECT_EQ(added.channels[1].name, L"Channel 2");
    EXPECT_EQ(added.channels[1].number, 1);
    EXPECT_EQ(added.row, 1);
    EXPECT_EQ(added.column, 1);
    EXPECT_EQ(namesOf(*saved().findView(L"Hall", false)), std::vector<std::wstring>{L"desk"});
}

TEST_F(VenueEditTest, ADeviceAddedToAnOpenViewTakesItsObjectFromTheManager) {
    fill(L"Stage", 1);
    // No window is opened; the flag alone makes the dialog treat the view as open.
    registry.findView(L"Stage", false)->open = true;
    const std::vector<DeviceIdentity> source = {device(L"desk")};
    VenueViewAddDeviceDlg dialog(L"Stage", VenueEditMode::Add, registry, source, manager);
    // A double click adds the row's device and ends the dialog.
    EXPECT_EQ(runModal<VenueViewAddDeviceDlg>(dialog,
                                              [](VenueViewAddDeviceDlg& d) {
                                                  QTreeWidget* list = d.list().widget();
                                                  Q_EMIT list->itemDoubleClicked(
                                                      list->topLevelItem(0), 1);
                                              }),
              IDOK);
    const VenueViewRecord& view = *registry.findView(L"Stage", false);
    ASSERT_EQ(view.devices.size(), 2u);
    HarbrookDevice* object = view.devices[1].device;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object, manager.findDevice(L"desk").get());
    // The view's entry counts as one use of the object, which removing the device later has to
    // give back.
    EXPECT_EQ(object->referenceCount.load(), 1);
    EXPECT_EQ(view.devices[1].column, 2);
}

TEST_F(VenueEditTest, RemovingDevicesGivesBackTheViewsUse) {
    fill(L"Stage", 3);
    VenueViewRecord& view = *registry.findView(L"Stage", false);
    // The test owns this object outside the manager, so its count can still be read after the view
    // has given it back.
    const auto objectA = createDeviceModel(view.devices[0].identity);
    view.devices[0].device = objectA.get();
    objectA->referenceCount = 1;  // the open view's use
    // Identities are copied before the removal, so the dialog's list does not depend on the record
    // it changes.
    const std::vector<DeviceIdentity> offered = {view.devices[0].identity, view.devices[1].identity,
                                                 view.devices[2].identity};

    VenueViewRemoveDeviceDlg nothing(L"Stage", registry, offered);
    runModal<VenueViewRemoveDeviceDlg>(nothing, [](VenueViewRemoveDeviceDlg& d) {
        d.OnOK();
        EXPECT_TRUE(d.isVisible());  // stays open after the message
    });
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, kTextSelectDevicesInList);

    VenueViewRemoveDeviceDlg dialog(L"Stage", registry, offered);
    EXPECT_EQ(runModal<VenueViewRemoveDeviceDlg>(
                  dialog,
                  [](VenueViewRemoveDeviceDlg& d) {
                      EXPECT_EQ(d.windowTitle(), QStringLiteral("Venue Remove: Stage"));
                      // Rows 0 and 2 are old-1 and old-3. That old-2 remains shows that taking out
                      // the first does not shift which device the second selection means. Just
                      // old-1 has an object, so an entry without one must be removable too.
                      selectRows(d, {0, 2});
                      d.OnOK();
                  }),
              IDOK);
    EXPECT_EQ(namesOf(view), std::vector<std::wstring>{L"old-2"});
    EXPECT_EQ(objectA->referenceCount.load(), 0);
    EXPECT_EQ(namesOf(*saved().findView(L"Stage", false)), std::vector<std::wstring>{L"old-2"});
}

TEST_F(VenueEditTest, DeletingViewsRefusesAnOpenOneAndLeavesTheOtherMode) {
    fill(L"Hall", 1);
    fill(L"Foyer", 1);
    fill(L"Booth", 1);
    VenueViewDevice demo;
    demo.identity = device(L"virtual");
    demo.identity.isVirtual = true;
    // isVirtual puts the device into the demo list, so two views named Hall now exist. The dialog
    // must show and delete the real one alone.
    registry.addDevice(L"Hall", demo);  // the demo list's view of the same name
    registry.findView(L"Foyer", false)->open = true;

    VenueViewRemoveDlg refused(registry);
    runModal<VenueViewRemoveDlg>(refused, [](VenueViewRemoveDlg& d) {
        EXPECT_EQ(d.shown(), (std::vector<std::wstring>{L"Hall", L"Foyer", L"Booth"}));
        saveScreenshot(d, "venue_remove_views");
        // Hall is closed and Foyer is open. One open view refuses the whole selection: all three
        // real views remain, Hall included.
        selectRows(d, {0, 1});
        d.OnOK();
        EXPECT_TRUE(d.isVisible());
    });
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, kTextCloseActiveView);
    EXPECT_EQ(boxes.boxes[0].title, kTitleViewActive);
    EXPECT_EQ(registry.list(false).size(), 3u);

    VenueViewRemoveDlg dialog(registry);
    EXPECT_EQ(runModal<VenueViewRemoveDlg>(dialog,
                                           [](VenueViewRemoveDlg& d) {
                                               selectRows(d, {0, 2});
                                               d.OnOK();
                                           }),
              IDOK);
    ASSERT_EQ(registry.list(false).size(), 1u);
    EXPECT_EQ(registry.list(false).front().name, L"Foyer");
    EXPECT_NE(registry.findView(L"Hall", true), nullptr);
    VenueViewRegistry& file = saved();
    EXPECT_EQ(file.findView(L"Hall", false), nullptr);
    EXPECT_NE(file.findView(L"Foyer", false), nullptr);
    // The file keeps both lists, so saving after a change to the real views must not drop the demo
    // ones.
    EXPECT_NE(file.findView(L"Hall", true), nullptr);
}

// A save that cannot write (the data folder's "Harbrook" is a file) is told to the user; the
// views in memory stay.
TEST_F(VenueEditTest, AFailedSaveIsToldAndTheViewsStay) {
    // Three steps up from the file is the temporary folder itself, which has to exist before
    // anything can be created in it.
    std::filesystem::create_directories(folder.file().parent_path().parent_path().parent_path());
    // Two steps up is "Harbrook". As a plain file it cannot hold the folder below it, so the save
    // fails. The temporary stream closes at the end of the statement.
    std::ofstream(folder.file().parent_path().parent_path()) << "not a folder";
    fill(L"Hall", 1);
    // The dialog still ends with IDOK, since the device was added in memory: one from fill() and
    // one from the dialog make two.
    EXPECT_EQ(addDevices(L"Hall", devices(1), {0}), IDOK);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, L"Venue Views");
    EXPECT_NE(boxes.boxes[0].text.find(L"VenueViews.xml"), std::wstring::npos);
    EXPECT_EQ(registry.findView(L"Hall", false)->devices.size(), 2u);
}

}  // namespace
