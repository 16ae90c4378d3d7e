/*
 * Shows a list of devices to pick from or reorder, one row per device that passes the filter. A
 * subclass puts the candidates in offered_; fillList copies the matching ones to shown_ while it
 * adds their rows, and every lookup from a row back to a device goes through shown_. Rows and
 * shown_ must therefore change together. The constructors only set flags and handlers; the list
 * itself is prepared in OnInitDialog, which reads those flags.
 */
#include "ui/venue/device_list_dlg.h"

#include <QHeaderView>

#include "comm/dante_api.h"
#include "comm/vendor_message_ids.h"
#include "res/dialogs/list_dialog_templates.h"
#include "res/images/toolbar_bitmaps.h"
#include "settings/text_compare.h"
#include "settings/trace.h"
#include "ui/framework/message_box.h"
#include "ui/framework/message_texts.h"
#include "ui/framework/qt_text.h"

namespace {

// The dialogs keep spans over these four arrays, not copies, so the arrays need static storage.
// Their order is the column and button order on screen.
constexpr ListColumn kSelectColumns[] = {ListColumn::Identify, ListColumn::DeviceName,
                                         ListColumn::ProductType};
constexpr ListColumn kSortColumns[] = {ListColumn::NewRow, ListColumn::Row, ListColumn::Column,
                                       ListColumn::DeviceName, ListColumn::ProductType};
constexpr int kSelectButtons[] = {kListDialogSelectAll, kListDialogDeselectAll};
constexpr int kSortButtons[] = {kListDialogMoveUp, kListDialogMoveDown, kListDialogAddSpacer,
                                kListDialogDeleteSpacer};

const wchar_t* columnTitle(ListColumn column) {
    switch (column) {
        case ListColumn::Identify:
            return L"ID";
        case ListColumn::NewRow:
            return L"New Row";
        case ListColumn::Row:
            return L"Row";
        case ListColumn::Column:
            return L"Col";
        case ListColumn::DeviceName:
            return L"Device Name";
        case ListColumn::ProductType:
            return L"Product Type";
    }
    // Reached only for a value outside the enumerators.
    return L"";
}

// Called inside the base-class initialiser, so that the templates are registered before Dialog's
// constructor receives the id.
int registeredTemplate(int id) {
    registerListDialogTemplates();
    return id;
}

}  // namespace

// --- DeviceListBaseDlg -------------------------------------------------------------------------

DeviceListBaseDlg::DeviceListBaseDlg(const std::vector<DeviceIdentity>& source, QWidget* parent)
    : DeviceListBaseDlg(kDeviceListDialog, kSelectColumns, kSelectButtons, source, parent) {}

DeviceListBaseDlg::DeviceListBaseDlg(int templateId, std::span<const ListColumn> columns,
                                     std::span<const int> buttonIds,
                                     const std::vector<DeviceIdentity>& source, QWidget* parent)
    : Dialog(registeredTemplate(templateId), parent),
      source_(source),
      columns_(columns),
      buttonIds_(buttonIds),
      images_(QSize(24, 24)) {
    setCommandHandler(kListDialogList, ControlNotify::ItemClicked, [this] { onRowClick(); });
    setCommandHandler(kListDialogList, ControlNotify::DoubleClicked, [this] { onDoubleClick(); });
    setCommandHandler(kListDialogList, ControlNotify::ItemChanged, [this] { onItemChanged(); });
    // Each edit rebuilds the rows but leaves the column widths alone, so the columns do not jump
    // while the user types.
    setCommandHandler(kListToolFilterEdit, ControlNotify::TextChanged, [this] {
        filter_ = itemText(kListToolFilterEdit);
        fillList(false);
    });
}

// The cast gives null when the control is absent or not a tree widget, which is why callers test
// widget() before using the view.
ListView DeviceListBaseDlg::list() const {
    return ListView(qobject_cast<QTreeWidget*>(item(kListDialogList)));
}

// The order matters: columns must exist before rows are added, and fillList reads offered_, so a
// subclass fills that before calling this or refills the list afterwards. filterBox_ is read here
// and not in the constructor because subclasses set it after the base is constructed.
bool DeviceListBaseDlg::OnInitDialog() {
    debugPrintf("\nDeviceListBaseDlg::OnInitDialog()\n");
    prepareList();
    if (filterBox_) toolbar_ = std::make_unique<ListToolbar>(*this);
    fillList(true);
    return Dialog::OnInitDialog();
}

// Runs once per dialog: a second call would append the columns and the minimum widths again.
void DeviceListBaseDlg::prepareList() {
    if (!texts.title.empty()) setWindowTitle(toQString(texts.title));
    const std::pair<int, const std::wstring*> fixed[] = {
        {kListDialogLabel, &texts.label}, {IDOK, &texts.ok}, {IDCANCEL, &texts.cancel}};
    for (const auto& [id, text] : fixed) {
        if (!text->empty()) setItemText(id, *text);
    }
    // Texts and buttons are paired by position and the shorter list ends the loop, so a subclass
    // may give two texts for four buttons and the last two keep the template's.
    for (std::size_t i = 0; i < buttonIds_.size() && i < texts.buttons.size(); ++i) {
        if (!texts.buttons[i].empty()) setItemText(buttonIds_[i], texts.buttons[i]);
    }
    ListView view = list();
    if (view.widget() == nullptr) return;
    view.setMultipleSelection(true);
    view.setCheckBoxes(checkBoxes_);
    view.widget()->header()->setStretchLastSection(true);
    for (const ListColumn column : columns_)
        view.addColumn(columnTitle(column), 0);
    // The list has no rows yet, so these widths come from the titles alone. fitColumns indexes
    // minimumWidths_ by column, so each column needs its entry here.
    for (int column = 0; column < view.columnCount(); ++column) {
        view.autoSizeColumn(column, true);
        minimumWidths_.push_back(view.columnWidth(column));
    }
    registerToolBarBitmaps();
    // The first picture added; insertRow refers to it as image 0.
    images_.add(kBitmapIdentify);
    view.setImageList(images_);
}

void DeviceListBaseDlg::fitColumns() {
    ListView view = list();
    for (int column = 0; column < view.columnCount(); ++column)
        view.autoSizeColumn(column, false, minimumWidths_[static_cast<std::size_t>(column)]);
}

// Rebuilds everything, so row selections and check marks are lost. With devices A, B and C offered
// and a filter that matches A and C, A becomes row 0 and C row 1, and shown_ holds the same two in
// that order.
void DeviceListBaseDlg::fillList(bool fit) {
    ListView view = list();
    if (view.widget() == nullptr) return;
    view.clear();
    shown_.clear();
    for (const DeviceIdentity& device : offered_) {
        if (containsIgnoreCase(device.deviceName, filter_)) insertRow(view.rowCount(), device);
    }
    if (fit) fitColumns();
    update();
}

// An override must still call this version, or shown_ falls out of step with the rows.
void DeviceListBaseDlg::insertRow(int row, const DeviceIdentity& identity) {
    ListView view = list();
    view.insertRow(row, L"");
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const int column = static_cast<int>(i);
        switch (columns_[i]) {
            case ListColumn::Identify:
                view.setImage(row, column, 0);
                break;
            case ListColumn::DeviceName:
                view.setText(row, column, identity.deviceName);
                break;
            case ListColumn::ProductType:
                view.setText(row, column, identity.productName);
                break;
            // New Row, Row and Column cells stay blank here; their contents are left to the
            // subclass.
            default:
                break;
        }
    }
    // A row past the end is clamped: row 5 with three devices shown inserts at index 3. Only the
    // upper end is clamped, so the row must not be negative.
    shown_.insert(shown_.begin() + std::min<std::ptrdiff_t>(row, std::ssize(shown_)), identity);
}

// The pointer leads into shown_ and holds only until the next fillList, insertRow or OnCancel.
const DeviceIdentity* DeviceListBaseDlg::shownAt(int row) const {
    return row >= 0 && row < std::ssize(shown_) ? &shown_[static_cast<std::size_t>(row)] : nullptr;
}

void DeviceListBaseDlg::onRowClick() {
    const ListClick click = list().lastClick();
    const DeviceIdentity* device = shownAt(click.row);
    // The test is on the column's position, not its kind. A click outside the rows gives a null
    // device, and a device without a name is not asked to identify itself.
    if (click.column != 0 || device == nullptr || device->deviceName.empty()) return;
    DanteAPI* const api = g_danteApi;
    if (api == nullptr) return;
    DeviceRequest request;
    request.kind = IdentifyDeviceId;
    // The request takes its own copy of the identity, since the list may be refilled before the
    // queue gets to it.
    request.identity = *device;
    api->queueRequest(std::move(request));
}

// Empties the rows and shown_ together; offered_ and chosen_ keep their contents.
void DeviceListBaseDlg::OnCancel() {
    if (list().widget() != nullptr) list().clear();
    shown_.clear();
    Dialog::OnCancel();
}

// --- DeviceListSelectDlg -----------------------------------------------------------------------

DeviceListSelectDlg::DeviceListSelectDlg(const std::vector<DeviceIdentity>& source, QWidget* parent)
    : DeviceListBaseDlg(source, parent) {
    // Set after the base constructor has run, yet in time, because OnInitDialog is the first to
    // read it.
    filterBox_ = true;
    setCommandHandler(kListDialogSelectAll, [this] { selectAll(); });
    setCommandHandler(kListDialogDeselectAll, [this] { deselectAll(); });
}

// The result is not used: the dialog stays open whether or not anything was chosen. A subclass
// that closes it should call collectChosen and test the result.
void DeviceListSelectDlg::OnOK() {
    collectChosen();
}

bool DeviceListSelectDlg::collectChosen() {
    // Cleared first, so that pressing OK again does not add the same devices twice.
    chosen_.clear();
    const ListView view = list();
    for (int row = 0; view.widget() != nullptr && row < view.rowCount(); ++row) {
        const DeviceIdentity* device = shownAt(row);
        if (!view.isSelected(row) || device == nullptr) continue;
        debugPrintf("Selected Index: %d\n", row);
        chosen_.push_back(*device);
    }
    if (!chosen_.empty()) return true;
    // The test is on offered_, not shown_: when the filter hides every row, the user is asked to
    // select devices, not told that there are none.
    messageBox(this, offered_.empty() ? kTextNoDevicesInList : kTextSelectDevicesInList,
               kTitleNothingSelected, MessageBoxIcon::Information);
    return false;
}

void DeviceListSelectDlg::selectAll() {
    list().selectAll();
}

void DeviceListSelectDlg::deselectAll() {
    list().clearSelection();
}

// --- DeviceListBtn6BaseDlg, DeviceListSortDlg ----------------------------------------------------

DeviceListBtn6BaseDlg::DeviceListBtn6BaseDlg(const std::vector<DeviceIdentity>& source,
                                             QWidget* parent)
    : DeviceListBaseDlg(kDeviceListSortDialog, kSortColumns, kSortButtons, source, parent) {
    // The handlers call virtual methods, so a subclass only overrides these four and registers
    // nothing itself.
    setCommandHandler(kListDialogMoveUp, [this] { moveUp(); });
    setCommandHandler(kListDialogMoveDown, [this] { moveDown(); });
    setCommandHandler(kListDialogAddSpacer, [this] { addSpacer(); });
    setCommandHandler(kListDialogDeleteSpacer, [this] { deleteSpacer(); });
}

DeviceListSortDlg::DeviceListSortDlg(const std::vector<DeviceIdentity>& source, QWidget* parent)
    : DeviceListBtn6BaseDlg(source, parent) {
    // prepareList hands this to the list view during OnInitDialog.
    checkBoxes_ = true;
}
