/*
 * Runs a modal list of names that a filter narrows and from which several can be chosen. Each
 * filter edit rebuilds the rows from offered_, and shown_ records which name stands in which row.
 * Confirming turns the selected rows back into names in chosen_. The texts and offered_ must be
 * set before OnInitDialog, which applies them and fills the list.
 */
#include "ui/venue/name_list_dlg.h"

#include <QHeaderView>

#include "res/dialogs/list_dialog_templates.h"
#include "settings/text_compare.h"
#include "settings/trace.h"
#include "ui/framework/message_box.h"
#include "ui/framework/message_texts.h"
#include "ui/framework/qt_text.h"

namespace {

// Called while the base class is being initialised, so the template is registered before Dialog
// receives its id.
int registeredTemplate() {
    registerListDialogTemplates();
    return kDeviceListDialog;
}

}  // namespace

NameListBaseDlg::NameListBaseDlg(QWidget* parent) : Dialog(registeredTemplate(), parent) {
    setCommandHandler(kListDialogSelectAll, [this] { list().selectAll(); });
    setCommandHandler(kListDialogDeselectAll, [this] { list().clearSelection(); });
    setCommandHandler(kListToolFilterEdit, ControlNotify::TextChanged, [this] {
        filter_ = itemText(kListToolFilterEdit);
        fillList();
    });
}

ListView NameListBaseDlg::list() const {
    return ListView(qobject_cast<QTreeWidget*>(item(kListDialogList)));
}

bool NameListBaseDlg::OnInitDialog() {
    debugPrintf("\nNameListBaseDlg::OnInitDialog()\n");
    if (!title.empty()) setWindowTitle(toQString(title));
    if (!okText.empty()) setItemText(IDOK, okText);
    if (!labelText.empty()) setItemText(kListDialogLabel, labelText);
    ListView view = list();
    if (view.widget() != nullptr) {
        view.setMultipleSelection(true);
        view.widget()->header()->setStretchLastSection(true);
        view.addColumn(L"Venue Name", 0);
        view.autoSizeColumn(0, true);
        // Measured while the list has no rows; fillList passes it as the lower limit, so short
        // names or an empty result do not shrink the column.
        minimumWidth_ = view.columnWidth(0);
    }
    toolbar_ = std::make_unique<ListToolbar>(*this);
    fillList();
    return Dialog::OnInitDialog();
}

// Rows and shown_ are emptied together, since row i must stay paired with shown_[i].
void NameListBaseDlg::clearRows() {
    if (list().widget() != nullptr) list().clear();
    shown_.clear();
}

void NameListBaseDlg::fillList() {
    clearRows();
    ListView view = list();
    if (view.widget() == nullptr) return;
    for (const std::wstring& name : offered_) {
        // Offering Hall A, Foyer and Hall B with the filter "hall" gives rows 0 and 1, so row 1 is
        // offered_[2] but shown_[1].
        if (!containsIgnoreCase(name, filter_)) continue;
        view.insertRow(view.rowCount(), name);
        shown_.push_back(name);
    }
    view.autoSizeColumn(0, false, minimumWidth_);
    update();
}

bool NameListBaseDlg::collectChosen() {
    chosen_.clear();
    const ListView view = list();
    for (int row = 0; view.widget() != nullptr && row < view.rowCount(); ++row) {
        if (!view.isSelected(row) || row >= std::ssize(shown_)) continue;
        debugPrintf("Selected Index: %d\n", row);
        chosen_.push_back(shown_[static_cast<std::size_t>(row)]);
    }
    if (!chosen_.empty()) return true;
    // When the filter hides all offered names, the message still asks for a selection.
    messageBox(this, offered_.empty() ? kTextNoNamesInList : kTextSelectListItems,
               kTitleNothingSelected, MessageBoxIcon::Information);
    return false;
}

void NameListBaseDlg::OnOK() {
    collectChosen();
}

void NameListBaseDlg::OnCancel() {
    clearRows();
    Dialog::OnCancel();
}
