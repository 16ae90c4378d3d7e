#pragma once

// ListToolbar: the filter bar above a list dialog's controls (toolbar 142): a "Reload" button
// without an action, then, at the bar's right end, "Filter: " (1873) and the filter box (1889),
// whose edits reach the dialog as OnCommand(1889, TextChanged). The dialog grows by the bar's
// height; its controls keep their places below the bar.

#include "ui/framework/command_bars.h"
#include "ui/framework/image_list.h"

class Dialog;
class QLineEdit;

class ListToolbar {
public:
    explicit ListToolbar(Dialog& dialog);
    ListToolbar(const ListToolbar&) = delete;
    ListToolbar& operator=(const ListToolbar&) = delete;

    // Grows the dialog by the bar's height and sizes the bar's spacer to the dialog's width.
    void relayout();
    QLineEdit* filterEdit() const { return edit_; }
    QToolBar* toolBar() const { return bars_.toolBar(); }

private:
    Dialog& dialog_;
    ImageList images_;
    CommandBars bars_;
    QLineEdit* edit_ = nullptr;
    int labelWidth_ = 0;
};
