/*
 * Guards the ways text enters the field that are handled here: key presses, the paste shortcuts
 * and the context menu's paste. A key press is reduced to one character and judged by
 * decimalKeyAccepted against the current text; an accepted one goes on to QLineEdit, which does
 * the actual editing. Both paste routes end in filteredPaste, which judges the clipboard text
 * alone.
 */
#include "ui/controls/decimal_edit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <memory>

#include "ui/controls/decimal_filter.h"
#include "ui/framework/qt_text.h"

namespace {

// The character a key press types, as the filter sees it (control keys as their codes).
wchar_t typedCharacter(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace) return kKeyBackspace;
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        switch (event->key()) {
            case Qt::Key_A:
                return kKeyCtrlA;
            case Qt::Key_C:
                return kKeyCtrlC;
            case Qt::Key_X:
                return kKeyCtrlX;
            default:
                // Any other Ctrl combination becomes 0, which the filter refuses when the event
                // carries text.
                return 0;
        }
    }
    const QString text = event->text();
    return text.size() == 1 ? static_cast<wchar_t>(text.front().unicode()) : 0;
}

}  // namespace

DecimalEditCtrl::DecimalEditCtrl(QWidget* parent) : QLineEdit(parent) {}

void DecimalEditCtrl::filteredPaste() {
    if (isReadOnly()) return;
    const QString text = QGuiApplication::clipboard()->text();
    if (decimalPasteAccepted(fromQString(text))) insert(text);
}

void DecimalEditCtrl::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste) ||
        (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier)) {
        filteredPaste();
        event->accept();
        return;
    }
    // Keys that type no character (arrows, Home, End, Delete) and the keys the window
    // handles (Enter, Escape, Tab) take the default handling.
    switch (event->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            QLineEdit::keyPressEvent(event);
            return;
        default:
            break;
    }
    const wchar_t c = typedCharacter(event);
    // Only a key that produces no text at all skips the filter here; a 0 that came with text goes
    // on and is refused.
    if (c == 0 && event->text().isEmpty() && event->key() != Qt::Key_Backspace) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // QLineEdit reports a selection start of -1 when nothing is selected, so the caret stands in
    // for it.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    if (decimalKeyAccepted(fromQString(text()), start, c, decimals, maximum)) {
        QLineEdit::keyPressEvent(event);
    } else {
        // Accepting the refused key ends it here, so it does not travel on to the parent widget.
        event->accept();
    }
}

void DecimalEditCtrl::contextMenuEvent(QContextMenuEvent* event) {
    // The caller owns the menu Qt creates; exec blocks until it closes, so it outlives the
    // triggered action.
    const std::unique_ptr<QMenu> menu(createStandardContextMenu());
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste")) continue;
        // The menu's paste goes through the paste rule too.
        action->disconnect();
        connect(action, &QAction::triggered, this, [this] { filteredPaste(); });
    }
    menu->exec(event->globalPos());
}
