/*
 * Lets the user pick the devices that receive a configuration file. runLoadConfiguration asks for
 * a path and openConfigurationForLoading opens the file and keeps it alive around the modal
 * picker. The picker copies matching device rows into candidates_ and ties each list row to its
 * copy by an index stored as row data, which both ID clicks and the Load button go back through.
 * OnOK gathers the selected copies in targets_ and hands them, with the file, to a
 * LoadingConfigDlg.
 */
#include "ui/helperdialogs/load_config_dlg.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTreeWidget>

#include "comm/dante_api.h"
#include "comm/vendor_message_ids.h"
#include "platform/text_encoding.h"
#include "res/dialogs/load_config_template.h"
#include "settings/trace.h"
#include "ui/framework/image_list.h"
#include "ui/framework/list_view.h"
#include "ui/framework/message_box.h"
#include "ui/framework/message_texts.h"
#include "ui/framework/shell.h"
#include "ui/helperdialogs/loading_config_dlg.h"

namespace {

// The list's columns, as on the device list page.
constexpr const wchar_t* kColumns[] = {L"ID", L"Device Name", L"Product Type"};

}  // namespace

// The file, the source rows and the link are kept by reference, so the caller must keep all three
// alive until the picker is gone.
LoadConfigDlg::LoadConfigDlg(DeviceConfigFile& file, const std::vector<DeviceIdentity>& sourceRows,
                             ConfigLoadLink& link, QWidget* parent)
    : Dialog(registerLoadConfigTemplate(), parent),
      configFile_(file),
      sourceRows_(sourceRows),
      link_(link) {
    setCommandHandler(kLoadConfigSelectAll, [this] {
        if (QTreeWidget* list = deviceList()) ListView(list).selectAll();
    });
    setCommandHandler(kLoadConfigDeselectAll, [this] {
        if (QTreeWidget* list = deviceList()) ListView(list).clearSelection();
    });
    setCommandHandler(kLoadConfigDeviceList, ControlNotify::ItemClicked,
                      [this] { onRowClicked(); });
}

// Yields null when the item is missing or is not a QTreeWidget, so callers check the result before
// use.
QTreeWidget* LoadConfigDlg::deviceList() const {
    return qobject_cast<QTreeWidget*>(item(kLoadConfigDeviceList));
}

bool LoadConfigDlg::OnInitDialog() {
    debugPrintf("\nLoadConfigDlg::OnInitDialog()\n");
    QTreeWidget* widget = deviceList();
    if (widget == nullptr) return Dialog::OnInitDialog();
    ListView list(widget);
    // Columns start at width 0; the real widths are set after the rows are in, when there is
    // content to measure.
    for (const wchar_t* column : kColumns)
        list.addColumn(column, 0);
    list.setMultipleSelection(true);
    widget->header()->setStretchLastSection(true);
    ImageList images(QSize(24, 24));
    images.add(QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(24, 24));
    list.setImageList(images);
    for (const DeviceIdentity& row : sourceRows_) {
        // With a file for model A and source rows A, B, virtual A, A, the first and last rows pass
        // and become candidates 0 and 1.
        if (row.modelNumber != configFile_.identity().modelNumber || row.isVirtual) continue;
        const int position = list.insertRow(list.rowCount(), L"");
        // Rows keep their candidate's index through sorting by a column.
        list.setRowData(position, static_cast<long long>(candidates_.size()));
        list.setImage(position, 0, 0);
        list.setText(position, 1, row.deviceName);
        list.setText(position, 2, row.productName);
        // Pushed last, because the size read above for the row data is the index this copy gets: 0
        // for the first row.
        candidates_.push_back(row);
    }
    for (int column = 0; column < list.columnCount(); ++column)
        list.autoSizeColumn(column, true);
    return Dialog::OnInitDialog();
}

// A click on a row's ID column makes that device identify itself.
void LoadConfigDlg::onRowClicked() {
    QTreeWidget* list = deviceList();
    if (list == nullptr) return;
    const ListView view(list);
    const ListClick click = view.lastClick();
    if (click.column != 0 || click.row < 0 || click.row >= view.rowCount()) return;
    const long long index = view.rowData(click.row);
    if (index < 0 || index >= static_cast<long long>(candidates_.size())) return;
    DanteAPI* const api = g_danteApi;
    if (api == nullptr) return;
    DeviceRequest request;
    request.kind = IdentifyDeviceId;
    request.identity = candidates_[static_cast<std::size_t>(index)];
    api->queueRequest(std::move(request));
}

void LoadConfigDlg::OnOK() {
    if (QTreeWidget* widget = deviceList()) {
        const ListView list(widget);
        for (int row = 0; row < list.rowCount(); ++row) {
            if (!list.isSelected(row)) continue;
            debugPrintf("Selected Index: %d\n", row);
            // The row data picks the candidate, not the row number: after a sort, row 0 may hold
            // index 2, and candidates_[0] would be another device.
            targets_.push_back(candidates_[static_cast<std::size_t>(list.rowData(row))]);
        }
    }
    // No candidates means that no listed device fits the file; otherwise the user has merely
    // selected nothing. Either way the picker stays open.
    if (targets_.empty()) {
        messageBox(this,
                   candidates_.empty() ? kTextNoDevicesMatchConfiguration
                                       : kTextSelectDevicesForConfiguration,
                   kTitleNothingSelected, MessageBoxIcon::Information);
        return;
    }
    // The loading window works through pointers to the file and to targets_, so targets_ may be
    // cleared only after doModal returns. Without that clear, a second press of Load would add the
    // new selection to the old one.
    LoadingConfigDlg loading(link_);
    loading.configFile = &configFile_;
    loading.targetList = &targets_;
    const int result = loading.doModal();
    targets_.clear();
    // The picker closes by the cancel path even after a completed load, which also empties the
    // list and candidates_.
    if (result == IDOK) OnCancel();
}

// The rows and candidates_ are emptied together, because row data left in the list would index
// into an empty vector.
void LoadConfigDlg::OnCancel() {
    if (QTreeWidget* list = deviceList()) ListView(list).clear();
    candidates_.clear();
    Dialog::OnCancel();
}

void openConfigurationForLoading(QWidget* parent, const std::filesystem::path& path,
                                 const std::vector<DeviceIdentity>& shownList,
                                 ConfigLoadLink& link) {
    debugPrintf("%s\n", path.c_str());
    DeviceConfigFile file;
    const ConfigFileResult result = file.open(path);
    if (result != ConfigSuccess) {
        messageBox(parent, file.resultMessage(result), kTitleLoadConfigurationError,
                   MessageBoxIcon::Stop);
        return;
    }
    LoadConfigDlg picker(file, shownList, link, parent);
    picker.doModal();
    // The picker refers to this local file, so its document is freed only after doModal has
    // returned.
    file.freeDocument();
}

void runLoadConfiguration(QWidget* parent, const std::vector<DeviceIdentity>& shownList,
                          ConfigLoadLink& link) {
    const std::filesystem::path path =
        chooseConfigurationFile(parent, DeviceConfigFile().defaultFolder());
    if (path.empty()) return;
    openConfigurationForLoading(parent, path, shownList, link);
}

std::filesystem::path chooseConfigurationFile(QWidget* parent,
                                              const std::filesystem::path& folder) {
    FileDialogRequest request;
    request.parent = parent;
    request.folder = folder.wstring();
    request.defaultExtension = L"xml";
    request.filter = L"Extensible Markup Language (*.xml)";
    const std::optional<std::wstring> chosen = chooseFile(request);
    return chosen ? std::filesystem::path(toUtf8(*chosen)) : std::filesystem::path();
}
