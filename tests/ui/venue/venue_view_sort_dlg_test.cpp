// The reorder dialog: spacers for the empty columns, new rows up to 4, moving, adding and
// deleting spacers, and what "Okay" stores: rows and columns numbered again without the
// spacers, or nothing at all when nothing changed.

#include "ui/venue/venue_view_sort_dlg.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <string>
#include <vector>

#include "files/venue_view_file.h"
#include "tests/ui/venue/edit_dialog_test_support.h"
#include "ui/framework/message_texts.h"

namespace {

// `newRow` is given separately from `row` and nothing derives one from the other, so a test must
// keep the two consistent itself.
struct Placed {
    const wchar_t* name;
    int row;
    int column;
    bool newRow;
};

// One text per entry: "name row,col" with "+" for a new row; "SPACER" for a spacer.
std::vector<std::wstring> describe(const std::vector<VenueViewDevice>& entries) {
    std::vector<std::wstring> lines;
    for (const VenueViewDevice& e : entries) {
        // A non-empty marker replaces the device name, which is how a spacer shows up as "SPACER
        // 1,2" among the devices.
        lines.push_back((e.marker.empty() ? e.identity.deviceName : e.marker) + L" " +
                        std::to_wstring(e.row) + L"," + std::to_wstring(e.column) +
                        (e.newRow ? L"+" : L""));
    }
    return lines;
}

class SortDlgTest : public testing::Test {
protected:
    // Adds to whatever "Stage" already holds, so a test that calls it repeatedly has to remove the
    // view first. The reference returned is to the registry's own view, not to a copy.
    VenueViewRecord& makeView(std::initializer_list<Placed> placed) {
        for (const Placed& p : placed) {
            VenueViewDevice entry;
            entry.identity = {L"Harbrook", p.name, p.name, L"618", L"Station", false, true};
            entry.row = static_cast<std::uint8_t>(p.row);
            entry.column = static_cast<std::uint8_t>(p.column);
            entry.newRow = p.newRow;
            registry.addDevice(L"Stage", entry);
        }
        return *registry.findView(L"Stage", false);
    }

    // Runs the dialog over the view with `work`, then presses "Okay"; returns the result.
    int reorder(const std::function<void(VenueViewSortDeviceDlg&)>& work) {
        // The dialog works on the registry's own view, so tests look the view up again afterwards
        // to see what was stored. The result is IDOK after a change and IDCANCEL without one.
        VenueViewSortDeviceDlg dialog(*registry.findView(L"Stage", false), registry);
        return runModal<VenueViewSortDeviceDlg>(dialog, [&](VenueViewSortDeviceDlg& d) {
            work(d);
            d.OnOK();
        });
    }

    // Rows are zero-based list positions and count spacers as well: in A, SPACER, B the device B
    // is row 2. The old selection is cleared first because the buttons accept exactly one selected
    // row.
    static void select(VenueViewSortDeviceDlg& d, std::initializer_list<int> rows) {
        d.list().clearSelection();
        for (const int row : rows)
            d.list().widget()->topLevelItem(row)->setSelected(true);
    }

    SavedViewsFolder folder;
    // Collects the message boxes in the order they were raised, so tests can compare their number,
    // text and title.
    RecordedBoxes boxes;
    VenueViewRegistry registry;
};

TEST_F(SortDlgTest, SpacersStandForEmptyColumnsAndDeletingOneClosesTheGap) {
    // Column 2 of row 1 is empty and gets a spacer. Row 2 starts at column 2, but the gap before
    // its first device C gets none.
    makeView({{L"A", 1, 1, false}, {L"B", 1, 3, false}, {L"C", 2, 2, true}});
    EXPECT_EQ(reorder([](VenueViewSortDeviceDlg& d) {
                  EXPECT_EQ(
                      describe(d.entries()),
                      (std::vector<std::wstring>{L"A 1,1", L"SPACER 1,2", L"B 1,3", L"C 2,2+"}));
                  const ListView list = d.list();
                  EXPECT_EQ(list.text(1, 3), L"SPACER");
                  EXPECT_EQ(list.text(1, 4), L"SPACER");
                  EXPECT_EQ(list.text(3, 3), L"C");
                  EXPECT_TRUE(list.isChecked(3));
                  EXPECT_EQ(d.windowTitle(), QStringLiteral("Venue Reorder: Stage"));
                  // The list has four rows, yet the caption counts three: spacers are not devices.
                  EXPECT_EQ(d.itemText(1885),
                            L"Select Devices to Move Up/Down, Check to Start New Row. "
                            L"(3 Devices)");
                  saveScreenshot(d, "venue_reorder");
                  select(d, {0});
                  d.deleteSpacer();  // a device: refused
                  select(d, {1});
                  d.deleteSpacer();
              }),
              IDOK);
    // One box for two deletions: only the attempt on device A was refused, the spacer went without
    // a message.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, kTextSelectSpacer);
    EXPECT_EQ(boxes.boxes[0].title, kTitleSelection);
    // B moves from column 3 to 2 as its spacer is gone. C moves from 2,2 to 2,1 because numbering
    // starts at column 1 in each row.
    const std::vector<std::wstring> stored = {L"A 1,1", L"B 1,2", L"C 2,1+"};
    EXPECT_EQ(describe(registry.findView(L"Stage", false)->devices), stored);
    // A second, empty registry loaded from disk shows that "Okay" wrote the file and did not only
    // change the view in memory.
    VenueViewRegistry file;
    ASSERT_TRUE(VenueViewFile(file).load());
    EXPECT_EQ(describe(file.findView(L"Stage", false)->devices), stored);
}

TEST_F(SortDlgTest, OkayWithoutAChangeEndsWithCancelAndWritesNothing) {
    // The gap at column 2 puts a spacer in the working list, which by itself must not count as a
    // change.
    makeView({{L"A", 1, 1, false}, {L"B", 1, 3, false}});
    const std::vector<std::wstring> before = describe(registry.findView(L"Stage", false)->devices);
    EXPECT_EQ(reorder([](VenueViewSortDeviceDlg&) {}), IDCANCEL);
    EXPECT_EQ(describe(registry.findView(L"Stage", false)->devices), before);
    EXPECT_FALSE(std::filesystem::exists(folder.file()));
}

// What "Okay" stores after moves and spacers (the working list is numbered again after each
// step; the stored columns leave a spacer's column empty, except before the first device).
TEST_F(SortDlgTest, MovesAndSpacersAreStoredWithRowsAndColumnsNumberedAgain) {
    const struct {
        const char* what;
        std::function<void(VenueViewSortDeviceDlg&)> work;
        std::vector<std::wstring> stored;
    } cases[] = {
        {"move the last device up",
         [](VenueViewSortDeviceDlg& d) {
             select(d, {2});
             d.moveUp();
             // The selection moves along with the row, so a further moveUp() acts on the same
             // entry.
             EXPECT_EQ(d.list().selectedRow(), 1);
         },
         {L"A 1,1", L"C 1,2", L"B 1,3"}},
        {"move the first device down",
         [](VenueViewSortDeviceDlg& d) {
             select(d, {0});
             d.moveDown();
         },
         {L"B 1,1", L"A 1,2", L"C 1,3"}},
        {"a spacer behind the first device",
         [](VenueViewSortDeviceDlg& d) {
             // The list becomes A, SPACER, B, C; the spacer uses up column 2, so B is stored at 3
             // and C at 4.
             select(d, {0});
             d.addSpacer();
         },
         {L"A 1,1", L"B 1,3", L"C 1,4"}},
        {"a spacer moved to the end changes no column",
         [](VenueViewSortDeviceDlg& d) {
             select(d, {2});
             d.addSpacer();  // before the last row
             // The list is now A, B, SPACER, C, so row 2 is the new spacer; moving it down puts it
             // behind C, where no device follows to be shifted.
             select(d, {2});
             d.moveDown();
             EXPECT_EQ(d.list().text(3, 3), L"SPACER");
         },
         {L"A 1,1", L"B 1,2", L"C 1,3"}},
        {"a spacer moved to the front is dropped",
         [](VenueViewSortDeviceDlg& d) {
             select(d, {0});
             d.addSpacer();
             // Row 1 is the spacer just added behind A; moving it up gives SPACER, A, B, C, and A
             // is still stored at column 1.
             select(d, {1});
             d.moveUp();
         },
         {L"A 1,1", L"B 1,2", L"C 1,3"}},
        {"the first row and spacers never start a row",
         [](VenueViewSortDeviceDlg& d) {
             select(d, {0});
             d.addSpacer();
             QTreeWidget* list = d.list().widget();
             // The list is A, SPACER, B, C, so item 2 is B. The two moves give A, B, SPACER, C and
             // then B, A, SPACER, C. As the first entry B loses its check, everything is row 1
             // again, and the spacer at column 3 leaves C at 4.
             list->topLevelItem(2)->setCheckState(0, Qt::Checked);  // B starts row 2
             select(d, {2});
             d.moveUp();
             d.moveUp();  // B first: its new row is cleared
             EXPECT_FALSE(d.list().isChecked(0));
             EXPECT_EQ(d.rowCount(), 1);
         },
         {L"B 1,1", L"A 1,2", L"C 1,4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the devices would pile up on those of the previous case; on the first pass
        // there is no such view yet.
        registry.removeView(L"Stage", false);
        makeView({{L"A", 1, 1, false}, {L"B", 1, 2, false}, {L"C", 1, 3, false}});
        // IDOK is expected even where the stored layout equals the starting one, as in the two
        // cases with a spacer at the end or front: the edits count, not their outcome.
        EXPECT_EQ(reorder(c.work), IDOK);
        EXPECT_EQ(describe(registry.findView(L"Stage", false)->devices), c.stored);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SortDlgTest, AFifthRowIsRefusedWithTheRowsMessage) {
    makeView({{L"A", 1, 1, false},
              {L"B", 2, 1, true},
              {L"C", 3, 1, true},
              {L"D", 4, 1, true},
              {L"E", 4, 2, false}});
    EXPECT_EQ(reorder([](VenueViewSortDeviceDlg& d) {
                  EXPECT_EQ(d.rowCount(), 4);
                  QTreeWidget* list = d.list().widget();
                  // E would start a fifth row, so its check is taken back, and the refused attempt
                  // leaves the dialog unchanged.
                  list->topLevelItem(4)->setCheckState(0, Qt::Checked);
                  EXPECT_FALSE(d.list().isChecked(4));
                  EXPECT_FALSE(d.changed());
                  // With C in row 2, D moves up to row 3 and E with it, which leaves room for E to
                  // start row 4.
                  list->topLevelItem(2)->setCheckState(0, Qt::Unchecked);  // C joins row 2
                  EXPECT_EQ(d.rowCount(), 3);
                  list->topLevelItem(4)->setCheckState(0, Qt::Checked);  // E now may
                  EXPECT_EQ(d.rowCount(), 4);
              }),
              IDOK);
    // The single box belongs to the first attempt on E; the second one passed silently.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, L"A maximum of 4 rows is allowed.");
    EXPECT_EQ(boxes.boxes[0].title, kTitleNumberOfRows);
    EXPECT_EQ(describe(registry.findView(L"Stage", false)->devices),
              (std::vector<std::wstring>{L"A 1,1", L"B 2,1+", L"C 2,2", L"D 3,1+", L"E 4,1+"}));
}

TEST_F(SortDlgTest, EachButtonWantsExactlyOneSelectedRow) {
    makeView({{L"A", 1, 1, false}, {L"B", 1, 2, false}});
    EXPECT_EQ(reorder([](VenueViewSortDeviceDlg& d) {
                  // Nothing is selected when the dialog opens, so this first press gets the
                  // "select one" message; the three presses after it, with two rows selected, get
                  // the "only one" message.
                  d.moveUp();
                  select(d, {0, 1});
                  d.moveDown();
                  d.addSpacer();
                  d.deleteSpacer();
                  // Refused presses are no change, which is why "Okay" ends with IDCANCEL here.
                  EXPECT_FALSE(d.changed());
              }),
              IDCANCEL);
    ASSERT_EQ(boxes.boxes.size(), 4u);
    EXPECT_EQ(boxes.boxes[0].text, kTextSelectOneDevice);
    EXPECT_EQ(boxes.boxes[0].title, kTitleNothingSelected);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(boxes.boxes[i].text, kTextOnlyOneDevice);
        EXPECT_EQ(boxes.boxes[i].title, kTitleSelection);
    }
}

}  // namespace
