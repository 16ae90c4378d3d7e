// The device list brought up to date in place: after any refresh it shows what a list made
// anew from the same devices shows (rows, order, texts, colours, column widths), while rows
// that stay keep their place and the user's selection.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QTreeWidget>
#include <optional>
#include <set>
#include <vector>

#include "app/device_info_page.h"
#include "app/main_dialog.h"
#include "app_test_support.h"
#include "comm/httpapi/dante_dnssd.h"
#include "files/ini_file.h"
#include "platform/text_encoding.h"

namespace {

// Runs a real main dialog on an invented browse and compares what its list widget shows after
// refreshes. The browse reads the fixture's devices and browseUnread each time it is asked, so a
// test edits those members, calls refreshDeviceList() and reads the rows back through shown() or
// the view. The tests cover row contents, selection, column widths, keyboard painting and, with a
// dialog of its own, rows that come from the HTTP-API discovery.
BrowseDeviceInfo device(const std::string& name, const std::string& model = "614") {
    return {name, name, 4, "Harbrook", model};
}

// What the user sees of the list.
struct Shown {
    std::vector<std::vector<std::wstring>> texts;  // per row, per column
    std::vector<bool> coloured;                    // per row: the HTTP-API colour
    std::vector<int> widths;                       // per column
    bool operator==(const Shown&) const = default;
};

class DeviceListTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog_ = new CHarbrookControllerDlg(
            appServices(nullptr, nullptr,
                        [this]() -> std::optional<std::vector<BrowseDeviceInfo>> {
                            // No value means the browse could not be read, which differs from an
                            // empty vector: that one says there are no devices and empties the
                            // list.
                            if (browseUnread) return std::nullopt;
                            return devices;
                        }),
            ini);
        ASSERT_TRUE(dialog_->create());
        // Stopped as soon as the dialog exists, so that no housekeeping tick comes between a
        // test's steps when events are processed.
        dialog_->killTimer(CHarbrookControllerDlg::kHousekeepingTimer);
        dialog_->show();
    }
    void TearDown() override {
        dialog_->destroyWindow();
        QApplication::processEvents();
    }

    DeviceInfoPage& page() { return dialog_->deviceInfoPage(); }

    Shown shown() {
        ListView view = page().list();
        Shown now;
        for (int row = 0; row < view.rowCount(); ++row) {
            now.texts.push_back({view.text(row, 0), view.text(row, 1), view.text(row, 2)});
            // An item without a foreground of its own returns an invalid QVariant, so this records
            // whether a colour is set, not which one.
            now.coloured.push_back(
                view.widget()->topLevelItem(row)->data(1, Qt::ForegroundRole).isValid());
        }
        for (int column = 0; column < view.columnCount(); ++column)
            now.widths.push_back(view.columnWidth(column));
        return now;
    }

    // The list as a refresh shows it, and as the same devices show it on an emptied list.
    std::pair<Shown, Shown> refreshedAndMadeAnew() {
        page().refreshDeviceList();
        Shown refreshed = shown();
        // Emptying the list first leaves the second refresh no row to reuse, so its result can
        // serve as the reference for the in-place one.
        page().clearList();
        page().refreshDeviceList();
        return {refreshed, shown()};
    }

    DataFolder folder;
    IniFile ini{L"Velmora.ini"};
    std::vector<BrowseDeviceInfo> devices;
    bool browseUnread = false;  // the worker did not pause in time: the browse gives none
    CHarbrookControllerDlg* dialog_ = nullptr;
};

TEST_F(DeviceListTest, EveryKindOfChangeShowsWhatAListMadeAnewShows) {
    // delta is an HTTP-API model among plain ones, so cases that remove, move or change rows also
    // show a colour left behind on the wrong row.
    const std::vector<BrowseDeviceInfo> start = {device("alpha"), device("bravo", "611"),
                                                 device("charlie"), device("delta", "8637"),
                                                 device("echo")};
    struct Case {
        const char* change;
        std::vector<BrowseDeviceInfo> devices;
    };
    const Case cases[] = {
        {"nothing", start},
        {"renamed",
         {device("alpha"), device("bravo-2", "611"), device("charlie"), device("delta", "8637"),
          device("echo")}},
        {"added first, between and last",
         {device("aardvark"), device("alpha"), device("bravo", "611"), device("bravo-b"),
          device("charlie"), device("delta", "8637"), device("echo"), device("zulu")}},
        {"removed", {device("alpha"), device("delta", "8637")}},
        {"another model, to and from the HTTP API",
         {device("alpha", "8637"), device("bravo", "611"), device("charlie", "717"),
          device("delta", "614"), device("echo")}},
        {"moved",
         {device("echo"), device("charlie"), device("alpha"), device("bravo", "611"),
          device("delta", "8637")}},
        {"all gone", {}},
    };
    for (const Case& c : cases) {
        devices = start;
        page().clearList();
        page().refreshDeviceList();
        devices = c.devices;
        const auto [refreshed, madeAnew] = refreshedAndMadeAnew();
        EXPECT_EQ(refreshed, madeAnew) << c.change;
        // Two lists that are wrong in the same way would compare equal, so the rows are also
        // checked against the devices themselves. The assertion stops before the loop could index
        // a missing row.
        ASSERT_EQ(refreshed.texts.size(), c.devices.size()) << c.change;
        for (std::size_t row = 0; row < c.devices.size(); ++row) {
            EXPECT_EQ(refreshed.texts[row][1], fromUtf8(c.devices[row].name))
                << c.change << ": the browse's order";
        }
    }
}

TEST_F(DeviceListTest, RowsThatStayKeepTheirSelection) {
    for (int i = 0; i < 12; ++i)
        devices.push_back(device("device-" + std::to_string(10 + i)));
    page().refreshDeviceList();
    // The item's address is kept to tell a row that stayed from one deleted and made again with
    // the same text. Row 5 is device-15, as the names start at device-10.
    QTreeWidgetItem* selected = page().list().widget()->topLevelItem(5);
    page().list().select(5);
    devices.insert(devices.begin(), device("device-00"));  // one added above it
    // With device-00 now at index 0, index 8 holds device-17 (10 + 8 - 1), so the name stays and
    // just the model goes from 614 to 611.
    devices[8] = device("device-17", "611");               // one changed below it
    page().refreshDeviceList();
    EXPECT_EQ(page().list().widget()->topLevelItem(6), selected) << "the row's own item stays";
    EXPECT_EQ(page().list().selectedRow(), 6);
    EXPECT_EQ(page().list().text(8, 2), L"Model 611 Announcer's Console");
}

TEST_F(DeviceListTest, ABrowseThatCouldNotBeReadKeepsTheRows) {
    devices = {device("device-10"), device("device-11")};
    page().refreshDeviceList();
    const Shown before = shown();
    // The devices are emptied as well, so rows would vanish if the unread browse were taken for an
    // empty one. Once browseUnread is false again, the same empty vector does remove both rows.
    devices.clear();
    browseUnread = true;
    page().refreshDeviceList();
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(page().fullList().size(), 2u);
    browseUnread = false;
    page().refreshDeviceList();
    EXPECT_EQ(page().list().rowCount(), 0);
}

TEST_F(DeviceListTest, AColumnWidensForALongerTextAndNarrowsWhenItGoes) {
    devices = {device("alpha"), device("bravo")};
    page().refreshDeviceList();
    const int narrow = page().list().columnWidth(1);
    const std::string longName(60, 'w');
    devices.push_back(device(longName));
    page().refreshDeviceList();
    const int wide = page().list().columnWidth(1);
    EXPECT_EQ(wide, page().list().cellWidth(fromUtf8(longName), false));
    EXPECT_GT(wide, narrow);
    devices.pop_back();
    page().refreshDeviceList();
    EXPECT_EQ(page().list().columnWidth(1), narrow);
    devices.clear();
    page().refreshDeviceList();
    EXPECT_EQ(page().list().rowCount(), 0);
    EXPECT_LE(page().list().columnWidth(1), narrow) << "back to the header's width";
}

// The colours painted inside a cell of the list (its grid lines left out).
std::set<QRgb> cellColours(QTreeWidget& list, int row, int column) {
    const QImage image = list.viewport()->grab().toImage();
    // visualRect() is in viewport coordinates, as the grabbed image is at a device pixel ratio of
    // 1. A cell 100 wide and 20 high at 0,0 is read from 2 to 96 across and 2 to 16 down, since
    // QRect's right and bottom are the last pixels inside, 99 and 19.
    const QRect cell = list.visualRect(list.model()->index(row, column)).adjusted(2, 2, -3, -3);
    std::set<QRgb> colours;
    for (int y = cell.top(); y <= cell.bottom(); ++y) {
        for (int x = cell.left(); x <= cell.right(); ++x)
            colours.insert(image.pixel(x, y));
    }
    return colours;
}

// Up, Down, Home and End select rows that show their texts on the selection's colour (the last
// row is of an HTTP-API model, whose texts have a colour of their own).
TEST_F(DeviceListTest, RowsSelectedByKeyboardShowTheirTexts) {
    devices = {device("alpha"), device("bravo", "611"), device("charlie", "8637")};
    page().refreshDeviceList();
    QTreeWidget& widget = *page().list().widget();
    widget.setFocus();
    const QRgb highlight = widget.palette().color(QPalette::Highlight).rgb();
    saveScreenshot(*dialog_, "device_list_keyboard_none_selected");
    struct Move {
        Qt::Key key;
        int row;
    };
    // With nothing selected the first Down takes row 0 and the next goes to row 1; End, Up and
    // Home then visit rows 2, 1 and 0, so each row is painted selected at least once.
    const Move moves[] = {
        {Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_End, 2}, {Qt::Key_Up, 1}, {Qt::Key_Home, 0}};
    for (const Move& move : moves) {
        QTest::keyClick(&widget, move.key);
        ASSERT_EQ(page().list().selectedRow(), move.row);
        EXPECT_EQ(page().list().text(move.row, 1),
                  fromUtf8(devices[static_cast<std::size_t>(move.row)].name));
        for (int column : {1, 2}) {
            const std::set<QRgb> colours = cellColours(widget, move.row, column);
            // A bare selected cell shows one or two colours; the letters with their smoothed edges
            // add more, so a count above two tells a drawn text from a plain fill.
            EXPECT_GT(colours.size(), 2u)
                << "row " << move.row << ", column " << column << ": a text is drawn";
            EXPECT_TRUE(colours.contains(highlight)) << "the selection shows";
        }
    }
    QTest::keyClick(&widget, Qt::Key_Down);
    saveScreenshot(*dialog_, "device_list_keyboard_selected");
    QTest::keyClick(&widget, Qt::Key_End);
    saveScreenshot(*dialog_, "device_list_keyboard_selected_http_api");
}

}  // namespace

// The HTTP-API rows follow whether a managed domain is chosen; when that could not be read (the
// worker did not pause in time) they stay as they were, neither added nor taken away.
TEST(DeviceListHttpApiTest, AManagedDomainThatCouldNotBeReadKeepsTheHttpApiRows) {
    DataFolder folder;
    IniFile ini{L"Velmora.ini"};
    // The services hold the address of discovery and a reference to managed, so both are declared
    // before the dialog and outlive its destroyWindow() below.
    DanteDnssd discovery;
    DanteDnssdDevice record;
    record.serviceName = "HB 8637 Booth";
    record.hostName = "hb8637-1";
    record.vendor = kHarbrookMakerName;
    record.model = "8637";
    record.online = true;
    discovery.addRecord(record);
    std::optional<bool> managed = false;
    AppServices services =
        appServices(nullptr, nullptr, [] { return std::vector<BrowseDeviceInfo>{}; });
    services.httpDiscovery = &discovery;
    services.managedDomainChosen = [&managed] { return managed; };
    auto* dialog = new CHarbrookControllerDlg(std::move(services), ini);
    ASSERT_TRUE(dialog->create());
    dialog->killTimer(CHarbrookControllerDlg::kHousekeepingTimer);
    DeviceInfoPage& page = dialog->deviceInfoPage();

    // The unread step follows both a 1 and a 0 and must repeat each, which shows that it keeps the
    // last state rather than falling back to a fixed one. The last step brings the row back.
    const struct {
        std::optional<bool> managed;
        std::size_t rows;
    } steps[] = {{false, 1}, {std::nullopt, 1}, {true, 0}, {std::nullopt, 0}, {false, 1}};
    for (const auto& step : steps) {
        managed = step.managed;
        page.refreshDeviceList();
        EXPECT_EQ(page.fullList().size(), step.rows)
            << "managed: " << (step.managed ? (*step.managed ? "yes" : "no") : "unread");
    }
    dialog->destroyWindow();
    QApplication::processEvents();
}
