/*
 * Swaps a live control for another widget: the replacement copies the old one's place and state,
 * takes over its id, and only then is the old one deleted.
 */
#include "ui/framework/replace_control.h"

#include <QLineEdit>

void placeInstead(DialogCore& window, int id, QWidget* replacement) {
    QWidget* old = window.item(id);
    if (old == nullptr || replacement == nullptr) return;
    replacement->setParent(old->parentWidget());
    replacement->setGeometry(old->geometry());
    replacement->setFont(old->font());
    replacement->setEnabled(old->isEnabled());
    replacement->stackUnder(old);
    auto* oldEdit = qobject_cast<QLineEdit*>(old);
    auto* newEdit = qobject_cast<QLineEdit*>(replacement);
    // The connection keeps a reference to window, so window must outlive the edit's signals.
    if (oldEdit != nullptr && newEdit != nullptr) {
        newEdit->setText(oldEdit->text());
        newEdit->setAlignment(oldEdit->alignment());
        newEdit->setReadOnly(oldEdit->isReadOnly());
        newEdit->setEchoMode(oldEdit->echoMode());
        // The replacement reports the user's edits as the template's edit did.
        QObject::connect(newEdit, &QLineEdit::textEdited, newEdit, [&window, id](const QString&) {
            window.OnCommand(id, ControlNotify::TextChanged);
        });
    }
    // setParent hides the replacement; isHidden, unlike isVisible, is also right while the window
    // itself is not shown.
    replacement->setVisible(!old->isHidden());
    window.addItem(id, replacement);
    delete old;
}
