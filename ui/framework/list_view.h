#pragma once

// List views in report style (QTreeWidget without root decoration): columns with titles and
// widths, rows of texts, an image per cell from an image list, check boxes, full-row
// selection and grid lines, sorting by column, columns sized to their contents or header with
// a per-column minimum, a row's text colour, and the user's clicks reported to the window:
// ItemClicked with the row and column (lastClick), DoubleClicked, and ItemChanged when the
// user ticks or clears a row's check box. Changes the program makes report nothing.
//
// ListView is a handle on the template's (or a self-made) QTreeWidget; it owns nothing and
// may be made whenever needed. Rows are addressed by their position as shown.

#include <QColor>
#include <QTreeWidget>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/framework/dialog_ids.h"

class ImageList;

// Sets up a list view: report style, full-row selection, grid lines, rows sortable by
// their sort keys, and the user's clicks, double clicks and check changes reported.
void prepareListView(QTreeWidget* list, const std::function<void(ControlNotify)>& report);

struct ListClick {
    int row = -1;
    int column = -1;
};

class ListView {
public:
    explicit ListView(QTreeWidget* list) : list_(list) {}
    QTreeWidget* widget() const { return list_; }

    // --- Columns -----------------------------------------------------------------------------
    // Appends a column; returns its index.
    int addColumn(std::wstring_view title, int width);
    int columnCount() const;
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    // Sizes a column to its widest cell, or with useHeader to the wider of that and its
    // title; never below `minimum` pixels. Measures every cell of the column.
    void autoSizeColumn(int column, bool useHeader, int minimum = 0);
    // The width a cell with the text (and an image, when it has one) needs, as autoSizeColumn
    // measures it.
    int cellWidth(std::wstring_view text, bool withImage) const;

    // --- Rows ----------------------------------------------------------------------------------
    // Inserts a row at `row` (clamped to the end) with the text of column 0; returns its row.
    int insertRow(int row, std::wstring_view text);
    void removeRow(int row);
    void clear();
    int rowCount() const;
    void setText(int row, int column, std::wstring_view text);
    std::wstring text(int row, int column) const;
    // The image of a cell from the list's images (setImageList); -1 removes it.
    void setImage(int row, int column, int image);
    // The list's images: a copy of an image list's icons, and their size.
    void setImageList(const ImageList& images);
    // A row's number, kept with it through sorting.
    void setRowData(int row, long long data);
    long long rowData(int row) const;
    // Check boxes on the rows (off: no row shows one).
    void setCheckBoxes(bool on);
    void setChecked(int row, bool checked);
    bool isChecked(int row) const;
    // Removes one row's check box.
    void removeCheckBox(int row);
    // The colour of a row's texts; an invalid colour gives the list's own back.
    void setTextColor(int row, QColor color);

    // --- Selection -------------------------------------------------------------------------------
    void select(int row);
    // The selected row; -1 when none.
    int selectedRow() const;
    // Several rows selectable at once (Ctrl and Shift with the mouse), or one.
    void setMultipleSelection(bool on);
    bool isSelected(int row) const;
    void selectAll();
    void clearSelection();
    void ensureVisible(int row);
    // Where the user clicked last (ItemClicked, DoubleClicked).
    ListClick lastClick() const;

    // --- Sorting --------------------------------------------------------------------------------
    // A cell's sort key; cells without one sort by their text, ignoring case.
    void setSortKey(int row, int column, long long key);
    void sortByColumn(int column, bool ascending);

private:
    QTreeWidgetItem* row(int row) const;

    QTreeWidget* list_;
};

// The widest cell of each column of a list, kept up to date cell by cell: a long list that
// changes a few rows at a time measures only the cells that changed, where autoSizeColumn
// would measure them all. The owner enters each cell's width (ListView::cellWidth) when the
// cell is made or changed and takes the old width out when it changes or goes.
class ListColumnWidths {
public:
    explicit ListColumnWidths(int columns) : counts_(static_cast<std::size_t>(columns)) {}
    void add(int column, int width);
    void remove(int column, int width);
    void clear();
    // The widest cell of the column; 0 when it has none.
    int widest(int column) const;

private:
    std::vector<std::map<int, int>> counts_;  // per column: width -> cells of that width
};
