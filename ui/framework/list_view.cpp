/*
 * Sets up a QTreeWidget as a flat report list and works on it through a thin handle.
 * prepareListView installs the delegate, the style and the signal connections; addColumn and
 * insertRow then fill the list. The handle keeps only the widget pointer, so the images, the
 * check-box switch and the last click live as properties on the widget, and row numbers and sort
 * keys as item data. Methods that change item data block the widget's signals while they do so. A
 * position without a row is ignored, or read as an empty value.
 */
#include "ui/framework/list_view.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVariant>
#include <algorithm>

#include "ui/framework/image_list.h"
#include "ui/framework/qt_text.h"

namespace {

constexpr int kSortKeyRole = Qt::UserRole;
constexpr int kRowDataRole = Qt::UserRole + 1;
constexpr const char* kImagesProperty = "velmoraImageList";
constexpr const char* kClickRowProperty = "velmoraClickRow";
constexpr const char* kClickColumnProperty = "velmoraClickColumn";
constexpr const char* kCheckBoxesProperty = "velmoraCheckBoxes";

// A row that sorts by its cells' sort keys, else by their texts without regard to case.
class ListRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // Keys count only when both cells have one: keys 9 and 10 sort as numbers, while the texts "9"
    // and "10" would sort the other way round. If either key is missing, the two texts decide.
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
        const QVariant a = data(column, kSortKeyRole);
        const QVariant b = other.data(column, kSortKeyRole);
        if (a.isValid() && b.isValid()) return a.toLongLong() < b.toLongLong();
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

// A cell's width: its text with the margins, and its image with the gap after it.
int measuredWidth(const QFontMetrics& metrics, const QString& text, bool withImage,
                  const QTreeWidget& list) {
    // A text of 50 pixels with a 16-pixel icon needs 50 + 12 + 16 + 4 = 82.
    return metrics.horizontalAdvance(text) + 12 + (withImage ? list.iconSize().width() + 4 : 0);
}

// Draws each cell as the style does, and the current row, while the list has the focus, with a
// dotted frame around the whole row. The tree view's own frame for a row is filled with a pale
// tint of the highlight, which makes a current row that is not selected look selected.
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(QTreeWidget* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell(option);
        // Without the focus state the base class paints the cell with no focus frame of its own;
        // the row's frame is drawn below, over the finished cell.
        cell.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, cell, index);
        const QModelIndex current = list_->currentIndex();
        // Compares row and parent but not the column, because each cell of the current row draws
        // its own piece of the frame.
        if (!list_->hasFocus() || !current.isValid() || current.row() != index.row() ||
            current.parent() != index.parent()) {
            return;
        }
        const QHeaderView* header = list_->header();
        // The visual position, not the logical index, tells which cell is at the left or right
        // end, so the frame still closes properly after columns have been moved.
        const int position = header->visualIndex(index.column());
        // Shrinks the frame by a pixel at the right and bottom: in a 100 by 20 cell at the origin
        // the lines run at x = 0 and 98 and at y = 0 and 18.
        const QRect frame = option.rect.adjusted(0, 0, -1, -1);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        // The same painter goes on to other cells, so the dotted pen must not outlast this one.
        painter->save();
        painter->setPen(
            QPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text), 1,
                 Qt::DotLine));
        painter->drawLine(frame.topLeft(), frame.topRight());
        painter->drawLine(frame.bottomLeft(), frame.bottomRight());
        if (position == 0) painter->drawLine(frame.topLeft(), frame.bottomLeft());
        if (position == header->count() - 1)
            painter->drawLine(frame.topRight(), frame.bottomRight());
        painter->restore();
    }

private:
    // Not owned; the list is this delegate's parent and deletes it.
    QTreeWidget* list_;
};

// Stores the click on the widget, where any ListView handle can read it. It has to run before the
// report, so that a handler calling lastClick sees the click being reported. The row is the
// position at the time of the click and does not follow later sorting or insertion.
void rememberClick(QTreeWidget* list, QTreeWidgetItem* item, int column) {
    list->setProperty(kClickRowProperty, list->indexOfTopLevelItem(item));
    list->setProperty(kClickColumnProperty, column);
}

}  // namespace

// Call it once for a list, before adding columns: a second call would connect the handlers again
// and report each click twice, and it would drop the columns. The report function is copied into
// the connections and so must stay callable as long as the list lives.
void prepareListView(QTreeWidget* list, const std::function<void(ControlNotify)>& report) {
    list->setRootIsDecorated(false);
    // Lets the view take one row's height for all rows instead of measuring each, which matters in
    // long lists.
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // setItemDelegate does not take ownership; the list passed as parent does.
    list->setItemDelegate(new RowDelegate(list));
    // The view repaints only the current cell when the current row moves; the frame spans the
    // row.
    QObject::connect(list, &QTreeWidget::currentItemChanged, list->viewport(),
                     [list] { list->viewport()->update(); });
    // A new QTreeWidget starts with one column. Dropping it makes the first addColumn return 0.
    list->setColumnCount(0);
    // Otherwise the last column would fill the leftover space and ignore the width set for it.
    list->header()->setStretchLastSection(false);
    // Grid lines as item borders. Once the items are styled, the selection needs colours of its
    // own: without them a selected row is painted without its highlight, in the highlighted
    // text's colour, so its texts vanish.
    list->setStyleSheet(QStringLiteral(
        "QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
        "QTreeView::item:selected { background: palette(highlight); color: "
        "palette(highlighted-text); }"));
    QObject::connect(list, &QTreeWidget::itemClicked, list,
                     [list, report](QTreeWidgetItem* item, int column) {
                         rememberClick(list, item, column);
                         report(ControlNotify::ItemClicked);
                     });
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, list,
                     [list, report](QTreeWidgetItem* item, int column) {
                         rememberClick(list, item, column);
                         report(ControlNotify::DoubleClicked);
                     });
    // The program's own changes are made with the list's signals blocked (ListView), so
    // itemChanged here is a check box the user changed.
    QObject::connect(list, &QTreeWidget::itemChanged, list, [report](QTreeWidgetItem*, int column) {
        // The check box sits in column 0, so changes to other columns are not reported.
        if (column == 0) report(ControlNotify::ItemChanged);
    });
}

int ListView::addColumn(std::wstring_view title, int width) {
    const int column = list_->columnCount();
    list_->setColumnCount(column + 1);
    QTreeWidgetItem* header = list_->headerItem();
    header->setText(column, toQString(title));
    list_->setColumnWidth(column, width);
    return column;
}

int ListView::columnCount() const {
    return list_->columnCount();
}

void ListView::setColumnWidth(int column, int width) {
    list_->setColumnWidth(column, width);
}

int ListView::columnWidth(int column) const {
    return list_->columnWidth(column);
}

// Takes the largest of the cell widths, the title's width if asked for, and the minimum. With
// cells of 40 and 75, a title of 90 and a minimum of 60 the column gets 90 with useHeader and 75
// without. An empty list without useHeader gives just the minimum. Icons count at the list's icon
// size, so set the image list first.
void ListView::autoSizeColumn(int column, bool useHeader, int minimum) {
    int width = 0;
    const QFontMetrics metrics(list_->font());
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        width = std::max(width, measuredWidth(metrics, item->text(column),
                                              !item->icon(column).isNull(), *list_));
    }
    if (useHeader) {
        width = std::max(width, list_->header()->sectionSizeHint(column));
    }
    list_->setColumnWidth(column, std::max(width, minimum));
}

int ListView::cellWidth(std::wstring_view text, bool withImage) const {
    return measuredWidth(QFontMetrics(list_->font()), toQString(text), withImage, *list_);
}

// Gives null for a position outside the list; the methods that use it test for that before
// touching the item.
QTreeWidgetItem* ListView::row(int row) const {
    return list_->topLevelItem(row);
}

int ListView::insertRow(int position, std::wstring_view text) {
    const QSignalBlocker block(list_);
    // In a list of three rows, position 99 becomes 3 and -5 becomes 0, so the returned row can
    // differ from the one asked for.
    const int at = std::clamp(position, 0, list_->topLevelItemCount());
    // Must be a ListRow: a plain QTreeWidgetItem would ignore the sort keys. The list owns it once
    // it is inserted.
    auto* item = new ListRow();
    item->setText(0, toQString(text));
    if (list_->property(kCheckBoxesProperty).toBool()) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The view draws a box only when the item has a check state, so the flag alone would show
        // nothing.
        item->setCheckState(0, Qt::Unchecked);
    }
    list_->insertTopLevelItem(at, item);
    return at;
}

void ListView::removeRow(int position) {
    // Taking the item out passes ownership to this call, hence the delete. Outside the list the
    // result is null and the delete does nothing.
    delete list_->takeTopLevelItem(position);
}

void ListView::clear() {
    list_->clear();
}

int ListView::rowCount() const {
    return list_->topLevelItemCount();
}

void ListView::setText(int position, int column, std::wstring_view text) {
    const QSignalBlocker block(list_);
    if (QTreeWidgetItem* item = row(position)) item->setText(column, toQString(text));
}

std::wstring ListView::text(int position, int column) const {
    const QTreeWidgetItem* item = row(position);
    return item != nullptr ? fromQString(item->text(column)) : std::wstring();
}

void ListView::setImageList(const ImageList& images) {
    QList<QIcon> icons;
    for (int i = 0; i < images.count(); ++i) {
        icons.append(images.icon(i));
    }
    // A snapshot: images added to the ImageList afterwards need another call, and cells that
    // already have an icon keep it.
    list_->setProperty(kImagesProperty, QVariant::fromValue(icons));
    list_->setIconSize(images.imageSize());
}

void ListView::setImage(int position, int column, int image) {
    const QSignalBlocker block(list_);
    QTreeWidgetItem* item = row(position);
    if (item == nullptr) return;
    const QList<QIcon> icons = list_->property(kImagesProperty).value<QList<QIcon>>();
    // Any index outside the stored icons clears the cell's image, not just -1. Before setImageList
    // the stored list is empty, so every index does.
    item->setIcon(column, image >= 0 && image < icons.size() ? icons[image] : QIcon());
}

void ListView::setRowData(int position, long long data) {
    const QSignalBlocker block(list_);
    // Kept in column 0 under a role of its own, apart from the sort key. It belongs to the item
    // and so moves with the row.
    if (QTreeWidgetItem* item = row(position)) item->setData(0, kRowDataRole, data);
}

long long ListView::rowData(int position) const {
    const QTreeWidgetItem* item = row(position);
    // 0 stands both for a missing row and for a row whose number was never set.
    return item != nullptr ? item->data(0, kRowDataRole).toLongLong() : 0;
}

void ListView::setCheckBoxes(bool on) {
    const QSignalBlocker block(list_);
    // Remembered for insertRow, which gives later rows a box as well.
    list_->setProperty(kCheckBoxesProperty, on);
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        if (on) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Switching on starts every row unticked, even those that were ticked before.
            item->setCheckState(0, Qt::Unchecked);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            // Clearing the flag only stops the user from changing the box; removing the check
            // state is what makes it disappear.
            item->setData(0, Qt::CheckStateRole, QVariant());
        }
    }
}

void ListView::setChecked(int position, bool checked) {
    const QSignalBlocker block(list_);
    QTreeWidgetItem* item = row(position);
    // Setting a state would bring the box back on a row that removeCheckBox has stripped, so such
    // rows are passed over.
    if (item != nullptr && (item->flags() & Qt::ItemIsUserCheckable) != 0) {
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
}

bool ListView::isChecked(int position) const {
    const QTreeWidgetItem* item = row(position);
    return item != nullptr && item->checkState(0) == Qt::Checked;
}

// Leaves the list's switch alone: rows inserted later still get a box, and setCheckBoxes(true)
// gives this row one again.
void ListView::removeCheckBox(int position) {
    const QSignalBlocker block(list_);
    if (QTreeWidgetItem* item = row(position)) {
        item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        item->setData(0, Qt::CheckStateRole, QVariant());
    }
}

void ListView::setTextColor(int position, QColor color) {
    const QSignalBlocker block(list_);
    QTreeWidgetItem* item = row(position);
    if (item == nullptr) return;
    // The colour is held per cell, so a column added later does not have it until the next call.
    for (int column = 0; column < list_->columnCount(); ++column) {
        if (color.isValid()) {
            item->setForeground(column, color);
        } else {
            item->setData(column, Qt::ForegroundRole, QVariant());
        }
    }
}

void ListView::select(int position) {
    // Signals stay on here: the repaint that moves the dotted frame to the new row hangs on
    // currentItemChanged.
    if (QTreeWidgetItem* item = row(position)) list_->setCurrentItem(item);
}

int ListView::selectedRow() const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    // With several rows selected this is the first in Qt's own list, which need not be the
    // topmost.
    return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
}

void ListView::setMultipleSelection(bool on) {
    list_->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::SingleSelection);
}

bool ListView::isSelected(int position) const {
    const QTreeWidgetItem* item = row(position);
    return item != nullptr && item->isSelected();
}

void ListView::selectAll() {
    list_->selectAll();
}

void ListView::clearSelection() {
    list_->clearSelection();
}

void ListView::ensureVisible(int position) {
    if (QTreeWidgetItem* item = row(position)) list_->scrollToItem(item);
}

ListClick ListView::lastClick() const {
    const QVariant rowValue = list_->property(kClickRowProperty);
    const QVariant columnValue = list_->property(kClickColumnProperty);
    // -1 for both until the first click.
    return {rowValue.isValid() ? rowValue.toInt() : -1,
            columnValue.isValid() ? columnValue.toInt() : -1};
}

void ListView::setSortKey(int position, int column, long long key) {
    const QSignalBlocker block(list_);
    if (QTreeWidgetItem* item = row(position)) item->setData(column, kSortKeyRole, key);
}

// Rows change places here, so positions held from before no longer name the same rows; rowData can
// identify them again. Set the sort keys first, as the comparison reads them.
void ListView::sortByColumn(int column, bool ascending) {
    const QSignalBlocker block(list_);
    list_->sortItems(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void ListColumnWidths::add(int column, int width) {
    // Counts cells per width, since several can share one: 80, 80 and 95 are stored as 80 -> 2 and
    // 95 -> 1. The column must be below the number given to the constructor; the index is not
    // checked.
    ++counts_[static_cast<std::size_t>(column)][width];
}

void ListColumnWidths::remove(int column, int width) {
    std::map<int, int>& counts = counts_[static_cast<std::size_t>(column)];
    const auto found = counts.find(width);
    // A width that was never added is ignored. An entry whose count reaches zero must go, because
    // widest reads the keys alone: after 95 is removed from the example in add, 80 is the widest.
    if (found != counts.end() && --found->second == 0) counts.erase(found);
}

void ListColumnWidths::clear() {
    // Empties each column's counts but keeps the columns, so add can be used again at once.
    for (std::map<int, int>& counts : counts_)
        counts.clear();
}

int ListColumnWidths::widest(int column) const {
    const std::map<int, int>& counts = counts_[static_cast<std::size_t>(column)];
    // The map is ordered by width, so its last key is the largest and no cell needs measuring.
    return counts.empty() ? 0 : counts.rbegin()->first;
}
