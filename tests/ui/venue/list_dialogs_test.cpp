// The list dialogs: the filter bar narrows the rows, a click on the "ID" cell identifies the
// device shown in that row, OK collects the selected rows in row order or says why there are
// none, and the name list does the same for names.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <vector>

#include "comm/dante_api.h"
#include "comm/vendor_message_ids.h"
#include "res/dialogs/list_dialog_templates.h"
#include "tests/ui/framework/gui_test_support.h"
#include "tests/ui/venue/edit_dialog_test_support.h"
#include "ui/framework/message_texts.h"
#include "ui/venue/device_list_dlg.h"
#include "ui/venue/name_list_dlg.h"

namespace {

// Runs the list dialogs modally and works them through their own widgets and handlers while they
// show. Small subclasses supply what is offered; the filter narrows that to the shown rows, and OK
// copies the selected shown rows into chosen(). OK does not end these dialogs, so one test can
// press it several times, and runModal() cancels the dialog afterwards. Message boxes are recorded
// in order and checked once the dialogs are done.
DeviceIdentity device(const wchar_t* name) {
    return {L"Harbrook", name, name, L"618", L"Station 618", false, true};
}

// A select dialog offering every source device.
class PickerDlg : public DeviceListSelectDlg {
public:
    using DeviceListSelectDlg::DeviceListSelectDlg;
    // The offer is set before the base class initialises, so that its list can be filled from it.
    bool OnInitDialog() override {
        offered_ = source_;
        return DeviceListSelectDlg::OnInitDialog();
    }
};

class NamePickerDlg : public NameListBaseDlg {
public:
    // The names are in place from construction, well before runModal() opens the dialog.
    NamePickerDlg(std::vector<std::wstring> names) : NameListBaseDlg(nullptr) {
        offered_ = std::move(names);
    }
};

// Reads the rows the list really holds, top to bottom, so a device that is filtered out must be
// gone from the list and not just unselected.
std::vector<std::wstring> column(const ListView& list, int column) {
    std::vector<std::wstring> texts;
    for (int row = 0; row < list.rowCount(); ++row)
        texts.push_back(list.text(row, column));
    return texts;
}

void typeFilter(Dialog& dialog, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(dialog.item(kListToolFilterEdit));
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
    // setText() does not emit textEdited(), which Qt keeps for typing by the user, so it is
    // emitted by hand. The text is set first, so a handler that reads the box finds the new
    // filter.
    Q_EMIT edit->textEdited(text);
}

// The order matters, since tests select by row: Stage-Left is row 0, Booth row 2 and a-b row 4.
// The names mix upper and lower case, and a-b must not match the filter "ab".
const std::vector<DeviceIdentity> kDevices = {device(L"Stage-Left"), device(L"lab-2"),
                                              device(L"Booth"), device(L"CABLE"), device(L"a-b")};

TEST(DeviceListDialogs, TheFilterShowsNamesThatContainItInAnyCase) {
    const struct {
        QString filter;
        std::vector<std::wstring> shown;
    } cases[] = {
        {QStringLiteral("ab"), {L"lab-2", L"CABLE"}},
        {QStringLiteral("AB"), {L"lab-2", L"CABLE"}},
        {QStringLiteral("-"), {L"Stage-Left", L"lab-2", L"a-b"}},
        {QStringLiteral("zz"), {}},
        {QString(), {L"Stage-Left", L"lab-2", L"Booth", L"CABLE", L"a-b"}},
    };
    PickerDlg picker(kDevices, nullptr);
    runModal<PickerDlg>(picker, [&](PickerDlg& dialog) {
        // The filters follow one another in the same dialog, so each must start again from the
        // whole offer: "-" brings back Stage-Left, which "AB" had removed, and the empty filter
        // restores all five after "zz" left none.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.filter.toStdString());
            typeFilter(dialog, c.filter);
            EXPECT_EQ(column(dialog.list(), 1), c.shown);
            std::vector<std::wstring> shown;
            for (const DeviceIdentity& d : dialog.shown())
                shown.push_back(d.deviceName);
            EXPECT_EQ(shown, c.shown);
        }
    });
}

TEST(DeviceListDialogs, AClickOnTheIdCellIdentifiesTheDeviceShownInThatRow) {
    DanteAPI api;
    // The global points to a local object and is cleared at the end of the test. An ASSERT that
    // fails inside the lambda leaves just the lambda, so the clearing still runs.
    g_danteApi = &api;
    PickerDlg picker(kDevices, nullptr);
    runModal<PickerDlg>(picker, [&](PickerDlg& dialog) {
        typeFilter(dialog, QStringLiteral("l"));  // Stage-Left, lab-2, CABLE
        QTreeWidget* list = dialog.list().widget();
        ASSERT_EQ(list->topLevelItemCount(), 3);
        Q_EMIT list->itemClicked(list->topLevelItem(2), 1);  // another column: nothing
        EXPECT_TRUE(api.requestQueue.empty());
        // Row 2 of the filtered list is CABLE, while row 2 of the full offer is Booth. The name in
        // the request thus shows that the row is looked up among the shown devices.
        Q_EMIT list->itemClicked(list->topLevelItem(2), 0);
        ASSERT_EQ(api.requestQueue.size(), 1u);
        const auto popped = api.requestQueue.pop();
        ASSERT_TRUE(popped.has_value());
        EXPECT_EQ(popped->kind, IdentifyDeviceId);
        EXPECT_EQ(popped->identity.deviceName, L"CABLE");
        EXPECT_EQ(popped->index, -1);
    });
    g_danteApi = nullptr;
}

TEST(DeviceListDialogs, OkCollectsTheSelectedRowsInRowOrderOrSaysWhyNone) {
    RecordedBoxes boxes;
    PickerDlg empty({}, nullptr);
    runModal<PickerDlg>(empty, [](PickerDlg& dialog) {
        // An empty list has its own message, different from the one for a list with nothing
        // selected.
        dialog.OnOK();
        EXPECT_TRUE(dialog.isVisible());
    });
    PickerDlg picker(kDevices, nullptr);
    runModal<PickerDlg>(picker, [](PickerDlg& dialog) {
        dialog.OnOK();
        EXPECT_TRUE(dialog.chosen().empty());
        ListView list = dialog.list();
        // Selected as 4, 0, 2 but collected as 0, 2, 4: the order of selection does not count.
        for (const int row : {4, 0, 2})
            list.widget()->topLevelItem(row)->setSelected(true);
        dialog.OnOK();
        std::vector<std::wstring> chosen;
        for (const DeviceIdentity& d : dialog.chosen())
            chosen.push_back(d.deviceName);
        EXPECT_EQ(chosen, (std::vector<std::wstring>{L"Stage-Left", L"Booth", L"a-b"}));
        // The three names of the previous OK must not remain: each OK builds the choice anew.
        dialog.deselectAll();
        dialog.OnOK();
        EXPECT_TRUE(dialog.chosen().empty());
        dialog.selectAll();
        dialog.OnOK();
        EXPECT_EQ(dialog.chosen().size(), kDevices.size());
    });
    // One box comes from the empty list and two from the picker, before the first selection and
    // after deselectAll(). An OK that finds rows shows none.
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[0].text, kTextNoDevicesInList);
    EXPECT_EQ(boxes.boxes[1].text, kTextSelectDevicesInList);
    EXPECT_EQ(boxes.boxes[2].text, kTextSelectDevicesInList);
    EXPECT_EQ(boxes.boxes[0].title, kTitleNothingSelected);
}

TEST(DeviceListDialogs, TheNameListFiltersAndCollectsNames) {
    RecordedBoxes boxes;
    NamePickerDlg empty({});
    runModal<NamePickerDlg>(empty, [](NamePickerDlg& dialog) { dialog.OnOK(); });
    NamePickerDlg picker({L"Main Hall", L"Foyer", L"hall B"});
    runModal<NamePickerDlg>(picker, [](NamePickerDlg& dialog) {
        dialog.OnOK();
        typeFilter(dialog, QStringLiteral("HALL"));
        EXPECT_EQ(dialog.shown(), (std::vector<std::wstring>{L"Main Hall", L"hall B"}));
        // Select all reaches just the rows that pass the filter, so Foyer is not chosen.
        dialog.OnCommand(kListDialogSelectAll, ControlNotify::Clicked);
        dialog.OnOK();
        EXPECT_EQ(dialog.chosen(), (std::vector<std::wstring>{L"Main Hall", L"hall B"}));
        EXPECT_TRUE(dialog.isVisible());  // ending is the subclass's
    });
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[0].text, kTextNoNamesInList);
    EXPECT_EQ(boxes.boxes[1].text, kTextSelectListItems);
    EXPECT_EQ(boxes.boxes[1].title, kTitleNothingSelected);
}

// The filter bar sits above the controls, which keep their room below it, with the box whole
// at the bar's right end.
TEST(DeviceListDialogs, TheFilterBarSitsAboveTheListWithTheBoxAtItsRightEnd) {
    PickerDlg picker(kDevices, nullptr);
    runModal<PickerDlg>(picker, [](PickerDlg& dialog) {
        dialog.widget().show();
        // The layout settles while events are processed; positions read earlier could be stale.
        processPendingEvents();
        QToolBar* bar = dialog.toolbar()->toolBar();
        QWidget* edit = dialog.item(kListToolFilterEdit);
        ASSERT_NE(edit, nullptr);
        EXPECT_TRUE(edit->isVisible());
        // The box's own position is relative to its parent, so it is mapped to the dialog before
        // it is compared with the dialog's width.
        const QRect box(edit->mapTo(&dialog, QPoint(0, 0)), edit->size());
        EXPECT_GT(box.left(), dialog.width() / 2);
        EXPECT_LE(box.right(), dialog.width());
        EXPECT_EQ(box.width(), 150);
        const QWidget* client = dialog.clientWidget();
        EXPECT_GE(client->mapTo(&dialog, QPoint(0, 0)).y(), bar->height());
        // The dialog must be tall enough for both, so the bar does not take its height from the
        // controls.
        EXPECT_GE(dialog.height(), bar->height() + client->height());
        saveScreenshot(dialog, "device_list_select");
    });
}

}  // namespace
