/*
 * Reads and writes a widget's text by trying the control kinds in turn, with the window title as
 * the fallback. Both functions test the same kinds in the same order, so a kind added to one
 * belongs in the other too. The casts also accept derived classes: a push button or check box is
 * taken as QAbstractButton.
 */
#include "ui/framework/widget_text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "ui/framework/qt_text.h"

std::wstring widgetText(const QWidget* widget) {
    if (widget == nullptr) return {};
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return fromQString(label->text());
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return fromQString(edit->text());
    if (const auto* pane = qobject_cast<const QPlainTextEdit*>(widget)) {
        return fromQString(pane->toPlainText());
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return fromQString(button->text());
    }
    if (const auto* box = qobject_cast<const QGroupBox*>(widget)) return fromQString(box->title());
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        return fromQString(combo->currentText());
    }
    return fromQString(widget->windowTitle());
}

void setWidgetText(QWidget* widget, std::wstring_view text) {
    if (widget == nullptr) return;
    const QString value = toQString(text);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(value);
    } else if (auto* pane = qobject_cast<QPlainTextEdit*>(widget)) {
        pane->setPlainText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(value);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // The match is on the whole text and case-sensitive, so "off" does not select "Off".
        // Without a match findText gives -1, which would clear the selection if it were passed on;
        // the current entry stays instead.
        const int index = combo->findText(value);
        if (index >= 0) combo->setCurrentIndex(index);
    } else {
        widget->setWindowTitle(value);
    }
}
