/*
 * Carries a template window from its first build to its end. doModal and create share prepare, and
 * both ways of ending pass through endWindow, with initialized_ and destroyed_ keeping each step
 * to one run. Keys, the close box and Qt's accept and reject all lead to the virtual OnOK and
 * OnCancel, whose base versions finish in endDialog. Data exchange covers the window itself and
 * then the pages of the sheets registered in sheets_.
 */
#include "ui/framework/dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/framework/property_page.h"
#include "ui/framework/property_sheet.h"
#include "ui/framework/qt_text.h"
#include "ui/framework/template_registry.h"

Dialog::Dialog(int templateId, QWidget* parent)
    : QDialog(parent), DialogCore(static_cast<QWidget&>(*this), templateId) {
    frameLayout_ = new QVBoxLayout(this);
    frameLayout_->setContentsMargins(0, 0, 0, 0);
    frameLayout_->setSpacing(0);
    auto* client = new QWidget(this);
    frameLayout_->addWidget(client, 1);
    setClientWidget(client);
}

// OnDestroy does not run from here; only endWindow calls it.
Dialog::~Dialog() {
    for (PropertySheet* sheet : sheets_) {
        sheet->detachOwner();
    }
    releaseWindow();
}

bool Dialog::prepare() {
    if (!buildControls(clientWidget())) return false;
    if (!initialized_) {
        // Set before OnInitDialog, so a nested prepare cannot run the initialization twice. The
        // template lookup below needs no null test because buildControls has already found that
        // id.
        initialized_ = true;
        if (const DialogTemplate* t = findDialogTemplate(templateId()); t->caption != nullptr) {
            setWindowTitle(toQString(t->caption));
        }
        resize(clientWidget()->size());
        OnInitDialog();
    }
    return true;
}

int Dialog::doModal() {
    // A second run also gives -1, since the first one left destroyed_ set.
    if (destroyed_ || !prepare()) return -1;
    const int result = exec();
    // The run ends the window, as a modal dialog's window is destroyed when its loop ends.
    endWindow();
    return result;
}

bool Dialog::create() {
    if (destroyed_ || !prepare()) return false;
    modeless_ = true;
    return true;
}

bool Dialog::destroyWindow() {
    if (destroyed_ || !initialized_) return false;
    endWindow();
    hide();
    postNcDestroy();
    return true;
}

void Dialog::endWindow() {
    if (destroyed_) return;
    // Set first, so a destroyWindow call from OnDestroy returns false instead of recursing.
    // OnDestroy comes before the release and can still use the timers and the handle.
    destroyed_ = true;
    OnDestroy();
    releaseWindow();
}

void Dialog::endDialog(int result) {
    if (modeless_) {
        hide();
    } else {
        // Calls the base directly: accept and reject are overridden to run OnOK and OnCancel and
        // would lead back here.
        QDialog::done(result);
    }
}

bool Dialog::OnInitDialog() {
    updateData(false);
    return true;
}

void Dialog::OnOK() {
    // A failed exchange leaves the dialog open.
    if (!updateData(true)) return;
    endDialog(IDOK);
}

void Dialog::OnCancel() {
    endDialog(IDCANCEL);
}

void Dialog::OnDestroy() {}

void Dialog::postNcDestroy() {
    // The object must come from new if it is modeless; a modal one stays with its caller.
    if (modeless_) deleteLater();
}

bool Dialog::updateData(bool save) {
    // Both results are taken before they are combined, so a failure in the window's own exchange
    // does not skip the pages.
    const bool own = runDataExchange(save);
    const bool pages = exchangePages(save);
    return own && pages;
}

bool Dialog::exchangePages(bool save) {
    bool ok = true;
    for (PropertySheet* sheet : sheets_) {
        for (int i = 0; i < sheet->pageCount(); ++i) {
            if (!sheet->page(i)->updateData(save)) ok = false;
        }
    }
    return ok;
}

bool Dialog::OnCommand(int id, ControlNotify code) {
    if (DialogCore::OnCommand(id, code)) return true;
    if (code != ControlNotify::Clicked) return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void Dialog::addPropertySheet(PropertySheet* sheet) {
    sheets_.push_back(sheet);
}

void Dialog::removePropertySheet(PropertySheet* sheet) {
    std::erase(sheets_, sheet);
}

void Dialog::accept() {
    OnOK();
}

void Dialog::reject() {
    OnCancel();
}

void Dialog::closeEvent(QCloseEvent* event) {
    // The window decides in OnCancel whether and how it closes.
    event->ignore();
    OnCancel();
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    // Enter on the numeric keypad carries KeypadModifier, so that one is let through; Shift+Enter
    // goes to QDialog.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    auto usable = [](const QPushButton* b) {
        // Checkable buttons are excluded, so Enter on a focused push-like check box goes to the
        // default button instead of toggling it.
        return b != nullptr && !b->isCheckable() && b->isVisible() && b->isEnabled();
    };
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (usable(focused) && isAncestorOf(focused)) {
        focused->click();
        return;
    }
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->isDefault() && usable(button)) {
            button->click();
            return;
        }
    }
    OnCommand(IDOK, ControlNotify::Clicked);
}
