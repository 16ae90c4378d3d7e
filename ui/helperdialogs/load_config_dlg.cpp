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
#include "ui/framework/message_box.h"
#include "ui/framework/message_texts.h"
#include "ui/framework/shell.h"
#include "ui/helperdialogs/loading_config_dlg.h"

namespace {

// The list's columns, as on the device list page.
constexpr const wchar_t* kColumns[] = {L"ID", L"Device Name", L"Product Type"};

// Report view with full-row selection of several rows; each column at least as wide as its
// header.
void setUpDeviceList(QTreeWidget& list) {
    list.setColumnCount(static_cast<int>(std::size(kColumns)));
    QStringList headers;
    for (const wchar_t* column : kColumns)
        headers << QString::fromWCharArray(column);
    list.setHeaderLabels(headers);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setIconSize(QSize(24, 24));
    list.setAllColumnsShowFocus(true);
    list.header()->setStretchLastSection(true);
}

void sizeColumns(QTreeWidget& list) {
    for (int column = 0; column < list.columnCount(); ++column) {
        list.resizeColumnToContents(column);
        const int header = list.header()->sectionSizeHint(column);
        if (list.columnWidth(column) < header) list.setColumnWidth(column, header);
    }
}

}  // namespace

LoadConfigDlg::LoadConfigDlg(DeviceConfigFile& file, const std::vector<DeviceIdentity>& sourceRows,
                             ConfigLoadLink& link, QWidget* parent)
    : Dialog(registerLoadConfigTemplate(), parent),
      configFile_(file),
      sourceRows_(sourceRows),
      link_(link) {
    setCommandHandler(kLoadConfigSelectAll, [this] {
        if (QTreeWidget* list = deviceList()) list->selectAll();
    });
    setCommandHandler(kLoadConfigDeselectAll, [this] {
        if (QTreeWidget* list = deviceList()) list->clearSelection();
    });
}

QTreeWidget* LoadConfigDlg::deviceList() const {
    return qobject_cast<QTreeWidget*>(item(kLoadConfigDeviceList));
}

bool LoadConfigDlg::OnInitDialog() {
    debugPrintf("\nLoadConfigDlg::OnInitDialog()\n");
    QTreeWidget* list = deviceList();
    if (list == nullptr) return Dialog::OnInitDialog();
    setUpDeviceList(*list);
    const QIcon deviceIcon = QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon);
    for (const DeviceIdentity& row : sourceRows_) {
        if (row.modelNumber != configFile_.identity().modelNumber || row.isVirtual) continue;
        auto* entry = new QTreeWidgetItem(list);
        entry->setIcon(0, deviceIcon);
        entry->setText(1, QString::fromStdWString(row.deviceName));
        entry->setText(2, QString::fromStdWString(row.productName));
        candidates_.push_back(row);
    }
    sizeColumns(*list);
    QObject::connect(list, &QTreeWidget::itemClicked, list,
                     [this](QTreeWidgetItem* row, int column) { onRowClicked(row, column); });
    return Dialog::OnInitDialog();
}

// A click on a row's ID column makes that device identify itself.
void LoadConfigDlg::onRowClicked(QTreeWidgetItem* row, int column) {
    QTreeWidget* list = deviceList();
    const int index = list != nullptr ? list->indexOfTopLevelItem(row) : -1;
    if (column != 0 || index < 0 || index >= static_cast<int>(candidates_.size())) return;
    DanteAPI* const api = g_danteApi;
    if (api == nullptr) return;
    DeviceRequest request;
    request.kind = IdentifyDeviceId;
    request.identity = candidates_[static_cast<std::size_t>(index)];
    api->queueRequest(std::move(request));
}

void LoadConfigDlg::OnOK() {
    QTreeWidget* list = deviceList();
    for (int row = 0; list != nullptr && row < list->topLevelItemCount(); ++row) {
        if (!list->topLevelItem(row)->isSelected()) continue;
        debugPrintf("Selected Index: %d\n", row);
        targets_.push_back(candidates_[static_cast<std::size_t>(row)]);
    }
    if (targets_.empty()) {
        messageBox(this,
                   candidates_.empty() ? kTextNoDevicesMatchConfiguration
                                       : kTextSelectDevicesForConfiguration,
                   kTitleNothingSelected, MessageBoxIcon::Information);
        return;
    }
    LoadingConfigDlg loading(link_);
    loading.configFile = &configFile_;
    loading.targetList = &targets_;
    const int result = loading.doModal();
    targets_.clear();
    if (result == IDOK) OnCancel();
}

void LoadConfigDlg::OnCancel() {
    if (QTreeWidget* list = deviceList()) list->clear();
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
        messageBox(parent, DeviceConfigFile::resultText(result), kTitleLoadConfigurationError,
                   MessageBoxIcon::Stop);
        return;
    }
    LoadConfigDlg picker(file, shownList, link, parent);
    picker.doModal();
    file.freeDocument();
}

void runLoadConfiguration(QWidget* parent, const std::vector<DeviceIdentity>& shownList,
                          ConfigLoadLink& link) {
    DeviceConfigFile().defaultFolder();  // traced
    const std::filesystem::path path = chooseConfigurationFile(parent);
    if (path.empty()) return;
    openConfigurationForLoading(parent, path, shownList, link);
}

std::filesystem::path chooseConfigurationFile(QWidget* parent) {
    FileDialogRequest request;
    request.parent = parent;
    request.defaultExtension = L"xml";
    request.filter = L"Extensible Markup Language (*.xml)";
    const std::optional<std::wstring> chosen = chooseFile(request);
    return chosen ? std::filesystem::path(toUtf8(*chosen)) : std::filesystem::path();
}
