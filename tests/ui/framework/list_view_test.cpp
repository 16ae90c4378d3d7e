// List views: columns, rows, images, check boxes, sorting and the user's clicks.

#include "ui/framework/list_view.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include "tests/ui/framework/gui_test_support.h"
#include "tests/ui/framework/screenshot.h"
#include "ui/framework/dialog.h"
#include "ui/framework/image_list.h"
#include "ui/framework/template_registry.h"

namespace {

// The registry keeps the first template of an id, so this number must not be used by another
// template in the same test program.
constexpr int kListTemplate = 9070;
constexpr int kList = 9170;

// Gives each test a shown window with one list of two columns and the rows beta, Alpha and gamma,
// in that unsorted order. The second cell is the name with an M before it, such as "Mbeta". The
// wrapper starts out empty and gets its tree widget only after create(), because the control does
// not exist earlier.
class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, because the registry hands back the address of the registered template later;
        // the template and its controls have to outlive this function.
        static constexpr ControlTemplate controls[] = {
            {ControlKind::ListView, kList, L"", 7, 7, 200, 100, ControlStyle::None}};
        static constexpr DialogTemplate listTemplate{kListTemplate, L"List", 214, 114, controls};
        registerDialogTemplate(listTemplate);
        ASSERT_TRUE(window.create());
        window.show();
        list = ListView(qobject_cast<QTreeWidget*>(window.item(kList)));
        ASSERT_NE(list.widget(), nullptr);
        list.addColumn(L"Name", 80);
        list.addColumn(L"Model", 60);
        for (const wchar_t* name : {L"beta", L"Alpha", L"gamma"}) {
            // Inserting at rowCount() appends. The returned index is used for the second cell.
            const int row = list.insertRow(list.rowCount(), name);
            list.setText(row, 1, std::wstring(L"M") + name);
        }
    }

    Dialog window{kListTemplate};
    ListView list{nullptr};
};

TEST_F(ListViewTest, RowsAndColumns) {
    EXPECT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.text(1, 1), L"MAlpha");
    // Removes beta, so Alpha moves up from row 1 to row 0.
    list.removeRow(0);
    EXPECT_EQ(list.text(0, 0), L"Alpha");
    // A row past the end reads as empty text instead of failing.
    EXPECT_EQ(list.text(7, 0), L"");
    // A position past the end is accepted too: 99 appends the row after the last one.
    list.insertRow(99, L"last");
    EXPECT_EQ(list.text(list.rowCount() - 1, 0), L"last");
}

TEST_F(ListViewTest, SortsByTextIgnoringCaseOrByKey) {
    // Row 0 is beta at this point. After the sort it is row 1, and the 100 has to be found there.
    list.setRowData(0, 100);
    list.sortByColumn(0, true);
    EXPECT_EQ(list.text(0, 0), L"Alpha");
    EXPECT_EQ(list.text(1, 0), L"beta");
    EXPECT_EQ(list.rowData(1), 100) << "row data travels with its row";
    for (int row = 0; row < 3; ++row) {
        list.setSortKey(row, 1, 10 - row * (row == 2 ? 10 : 1));  // 10, 9, -10
    }
    // Descending by key gives 10, 9, -10, so the order stays Alpha, beta, gamma. By the cells'
    // text gamma would come first, so this shows that the key takes precedence over the text.
    list.sortByColumn(1, false);
    EXPECT_EQ(list.text(0, 0), L"Alpha");
    EXPECT_EQ(list.text(2, 0), L"gamma");
}

TEST_F(ListViewTest, AutoSizeKeepsTheMinimum) {
    // The texts need less than 200 pixels, so the minimum decides the width.
    list.autoSizeColumn(1, false, 200);
    EXPECT_EQ(list.columnWidth(1), 200);
    // With the header included and no minimum, the column must be at least as wide as its heading
    // needs.
    list.autoSizeColumn(1, true, 0);
    EXPECT_GE(list.columnWidth(1), list.widget()->header()->sectionSizeHint(1));
}

TEST_F(ListViewTest, ImagesCheckBoxesColourAndClicks) {
    ImageList images(QSize(24, 24));
    QPixmap green(24, 24);
    green.fill(Qt::green);
    images.add(green);
    list.setImageList(images);
    list.setImage(0, 0, 0);
    EXPECT_FALSE(list.widget()->topLevelItem(0)->icon(0).isNull());
    list.setTextColor(2, QColor(0, 90, 161));
    // Read from column 1 to show that the colour applies beyond the first cell of the row.
    EXPECT_EQ(list.widget()->topLevelItem(2)->foreground(1).color(), QColor(0, 90, 161));

    std::vector<ControlNotify> notices;
    for (ControlNotify code :
         {ControlNotify::ItemClicked, ControlNotify::DoubleClicked, ControlNotify::ItemChanged}) {
        // The code is captured by value, since the loop variable is gone by the time a handler
        // runs; each handler records the code it was registered for.
        window.setCommandHandler(kList, code, [&notices, code] { notices.push_back(code); });
    }
    list.setCheckBoxes(true);
    list.setChecked(1, true);  // the program's change reports nothing
    EXPECT_TRUE(list.isChecked(1));
    list.removeCheckBox(2);
    EXPECT_FALSE(list.widget()->topLevelItem(2)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(notices.empty());

    // Lets pending layout work finish, so that the cell's rectangle read below is where the click
    // will land.
    processPendingEvents();
    QTreeWidget* tree = list.widget();
    const QRect cell = tree->visualItemRect(tree->topLevelItem(1));
    // Ten pixels into column 1, away from the check box in column 0, so the click reports
    // ItemClicked and no ItemChanged.
    const QPoint inColumn1(tree->columnViewportPosition(1) + 10, cell.center().y());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, inColumn1);
    EXPECT_EQ(list.lastClick().row, 1);
    EXPECT_EQ(list.lastClick().column, 1);
    EXPECT_EQ(list.selectedRow(), 1);
    // Goes to the tree item directly. The wrapper's setChecked() reports nothing, so it could not
    // stand in for the user here.
    tree->topLevelItem(0)->setCheckState(0, Qt::Checked);  // as a click on the box does
    EXPECT_EQ(notices,
              (std::vector<ControlNotify>{ControlNotify::ItemClicked, ControlNotify::ItemChanged}));
}

}  // namespace

TEST_F(ListViewTest, OneRowSelectedOrSeveral) {
    ASSERT_EQ(list.rowCount(), 3);
    list.selectAll();  // one row at a time
    EXPECT_LE(list.widget()->selectedItems().size(), 1);
    list.setMultipleSelection(true);
    list.selectAll();
    EXPECT_TRUE(list.isSelected(0) && list.isSelected(1) && list.isSelected(2));
    list.clearSelection();
    EXPECT_FALSE(list.isSelected(0) || list.isSelected(1) || list.isSelected(2));
    // A row that does not exist counts as not selected.
    EXPECT_FALSE(list.isSelected(7));
}

namespace {

// The share of a row's pixels in the list's own background colour: high for a row drawn plain,
// none for a row drawn highlighted or tinted.
double plainShare(const QImage& shown, const QRect& row, const QColor& base) {
    int plain = 0;
    // bottom() and right() of a QRect are the last pixels inside it, so <= covers exactly the
    // width times height used as the divisor. The row must not be empty, or that divisor is zero.
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x)
            plain += shown.pixelColor(x, y) == base ? 1 : 0;
    }
    return static_cast<double>(plain) / (row.width() * row.height());
}

// A row looks selected exactly when it is: the current row of a list with the keyboard focus
// and no selection is drawn as plain as the others, and a selected row is highlighted.
TEST_F(ListViewTest, ARowLooksSelectedOnlyWhenItIs) {
    QTreeWidget* tree = list.widget();
    list.setMultipleSelection(true);
    window.activateWindow();
    tree->setFocus(Qt::TabFocusReason);
    processPendingEvents();
    ASSERT_TRUE(tree->hasFocus());
    list.select(1);
    // Selecting and then clearing aims at the critical case: a list with the focus and a current
    // row but no selection.
    list.clearSelection();
    // -1 stands for no selected row; the second round selects row 1 and expects the other rows to
    // stay plain.
    for (const int selected : {-1, 1}) {
        SCOPED_TRACE(selected);
        if (selected >= 0) tree->topLevelItem(selected)->setSelected(true);
        processPendingEvents();
        const QImage shown = tree->viewport()->grab().toImage();
        saveScreenshot(*tree, QStringLiteral("list_view_selected_%1").arg(selected));
        const QColor base = tree->palette().color(QPalette::Base);
        for (int row = 0; row < list.rowCount(); ++row) {
            const QRect rect = tree->visualItemRect(tree->topLevelItem(row));
            // The grabbed image is measured in device pixels, the row's rectangle in logical ones.
            // At a ratio of 2, a row at y 20 with height 18 lies at y 40 with height 36 in the
            // image.
            const QRect dpr(rect.topLeft() * shown.devicePixelRatio(),
                            rect.size() * shown.devicePixelRatio());
            if (row == selected) {
                // The limits leave room for the text, which also covers some of the background: a
                // highlighted row keeps almost none of the base colour, a plain one more than
                // half.
                EXPECT_LT(plainShare(shown, dpr, base), 0.1) << "row " << row << " is highlighted";
            } else {
                EXPECT_GT(plainShare(shown, dpr, base), 0.5) << "row " << row << " is drawn plain";
            }
            EXPECT_EQ(list.isSelected(row), row == selected);
        }
    }
}

}  // namespace
