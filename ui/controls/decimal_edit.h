#pragma once

// DecimalEditCtrl: an edit field that takes decimal numbers only (decimal_filter.h): each
// typed character and every paste (Ctrl+V, Shift+Insert, the context menu) is checked first.

#include <QLineEdit>

class DecimalEditCtrl : public QLineEdit {
public:
    explicit DecimalEditCtrl(QWidget* parent = nullptr);

    int decimals = 1;
    double maximum = 99.9;

    // Pastes the clipboard's text when the paste rule lets it through.
    void filteredPaste();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};
