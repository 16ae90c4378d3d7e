#include "app/device_info_page.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <algorithm>

#include "app/main_dialog.h"
#include "comm/dante_api.h"
#include "comm/device_request.h"
#include "comm/vendor_message_ids.h"
#include "models/catalog.h"
#include "models/demo_devices.h"
#include "res/dialogs/main_dialog_template.h"
#include "res/images/app_bitmaps.h"
#include "settings/trace.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/qt_text.h"
#include "ui/models/device_window_factory.h"

namespace {

constexpr int kColumnId = 0;
constexpr int kColumnName = 1;
constexpr int kColumnProduct = 2;
constexpr int kRowImage = 1;
constexpr int kMargin = 6;

// Text colour of the HTTP-API rows.
const QColor kHttpApiRowColour(0, 90, 161);

void queueRowRequest(int kind, const DeviceIdentity& identity) {
    DanteAPI* api = g_danteApi.load();
    if (api == nullptr) return;
    DeviceRequest request;
    request.kind = kind;
    request.identity = identity;
    api->queueRequest(std::move(request));
}

}  // namespace

DeviceInfoPage::DeviceInfoPage(CHarbrookControllerDlg& mainDialog, AppServices services)
    : PropertyPage((registerMainDialogTemplates(), kDeviceInfoPageTemplate)),
      mainDialog_(mainDialog),
      services_(std::move(services)) {}

DeviceInfoPage::~DeviceInfoPage() = default;

ListView DeviceInfoPage::list() const {
    return ListView(static_cast<QTreeWidget*>(item(kDeviceList)));
}

bool DeviceInfoPage::OnInitDialog() {
    PropertyPage::OnInitDialog();
    ListView view = list();
    view.addColumn(L"ID", 0);
    view.addColumn(L"Device Name", 0);
    view.addColumn(L"Product Type", 0);
    for (int column = 0; column < 3; ++column) {
        view.autoSizeColumn(column, true);
        minColumnWidths_[column] = view.columnWidth(column);
    }
    registerAppBitmaps();
    imageList_.add(kBitmapDeviceRowOff);
    imageList_.add(kBitmapDeviceRow);
    view.setImageList(imageList_);

    setCommandHandler(kDeviceList, ControlNotify::ItemClicked, [this] { onClick(); });
    setCommandHandler(kDeviceList, ControlNotify::DoubleClicked, [this] { onDoubleClick(); });
    QTreeWidget* widget = view.widget();
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        widget, &QWidget::customContextMenuRequested, widget,
        [this, widget](QPoint pos) { onContextMenu(widget->viewport()->mapToGlobal(pos)); });

    if (auto* status = qobject_cast<QLabel*>(item(kDeviceListStatus))) {
        status->setWordWrap(true);
        status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        status->hide();
    }
    setDeviceWindowContext(this, {});
    ready_ = true;
    layoutControls();
    return true;
}

void DeviceInfoPage::resizeEvent(QResizeEvent* event) {
    PropertyPage::resizeEvent(event);
    if (ready_) layoutControls();
}

// The list fills the page; the status line, while it has a text, takes the bottom.
void DeviceInfoPage::layoutControls() {
    QWidget* listWidget = item(kDeviceList);
    auto* status = qobject_cast<QLabel*>(item(kDeviceListStatus));
    if (listWidget == nullptr || status == nullptr) return;
    const QRect area = rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    int listBottom = area.bottom();
    if (status->isVisibleTo(this)) {
        const int height = status->heightForWidth(area.width());
        status->setGeometry(area.left(), area.bottom() - height + 1, area.width(), height);
        listBottom -= height + kMargin;
    }
    listWidget->setGeometry(area.left(), area.top(), area.width(), listBottom - area.top() + 1);
}

void DeviceInfoPage::setStatusText(const std::wstring& text) {
    auto* status = qobject_cast<QLabel*>(item(kDeviceListStatus));
    if (status == nullptr || status->text() == toQString(text)) return;
    status->setText(toQString(text));
    status->setVisible(!text.empty());
    layoutControls();
}

std::wstring DeviceInfoPage::statusText() const {
    return itemText(kDeviceListStatus);
}

void DeviceInfoPage::refreshDeviceList() {
    if (g_appMode.load() != AppMode::Normal) return;
    if (!services_.browseDevices) return;
    const std::vector<BrowseDeviceInfo> devices = services_.browseDevices();
    fullList_.clear();
    debugPrintf("Number Of Devices Found: %d\n", static_cast<int>(devices.size()));
    for (const BrowseDeviceInfo& device : devices) {
        if (std::optional<DeviceIdentity> identity = listedIdentity(device)) {
            fullList_.push_back(std::move(*identity));
        }
    }
    debugPrintf("Number Of Devices Added To Full List: %d\n", static_cast<int>(fullList_.size()));
    applyFilter();
}

void DeviceInfoPage::reloadForMode() {
    clearList();
    closeAllWindows();
    if (g_appMode.load() != AppMode::Demo) {
        fullList_.clear();
        refreshDeviceList();
        return;
    }
    fullList_.assign(g_demoDevices.begin(), g_demoDevices.end());
    applyFilter();
}

void DeviceInfoPage::applyFilter() {
    const std::wstring filter = upperCase(nameFilter_);
    clearList();
    QTreeWidget* widget = list().widget();
    widget->setUpdatesEnabled(false);
    for (const DeviceIdentity& identity : fullList_) {
        if (passesFilter(identity, kindFilter_, filter)) {
            insertRow(static_cast<int>(shownList_.size()), identity);
        }
    }
    autosizeColumns();
    widget->setUpdatesEnabled(true);
}

void DeviceInfoPage::insertRow(int row, const DeviceIdentity& identity) {
    ListView view = list();
    view.insertRow(row, L"");
    view.setImage(row, kColumnId, kRowImage);
    view.setText(row, kColumnName, identity.deviceName);
    view.setText(row, kColumnProduct, productTypeText(identity));
    if (isHttpApiModel(identity.modelNumber)) view.setTextColor(row, kHttpApiRowColour);
    shownList_.push_back(identity);
}

void DeviceInfoPage::clearList() {
    list().clear();
    shownList_.clear();
}

void DeviceInfoPage::autosizeColumns() {
    ListView view = list();
    for (int column = 0; column < 3; ++column) {
        view.autoSizeColumn(column, false, minColumnWidths_[column]);
    }
}

void DeviceInfoPage::identifyRow(int row) {
    if (row < 0 || row >= static_cast<int>(shownList_.size())) return;
    list().clearSelection();
    queueRowRequest(IdentifyDeviceId, shownList_[static_cast<std::size_t>(row)]);
}

void DeviceInfoPage::onClick() {
    const ListClick click = list().lastClick();
    if (click.row < 0) return;
    list().clearSelection();
    if (click.column == kColumnId) identifyRow(click.row);
}

void DeviceInfoPage::onDoubleClick() {
    const ListClick click = list().lastClick();
    if (click.row < 0 || click.row >= static_cast<int>(shownList_.size())) return;
    mainDialog_.openDeviceWindow(shownList_[static_cast<std::size_t>(click.row)]);
}

void DeviceInfoPage::onContextMenu(QPoint screenPos) {
    std::unique_ptr<QMenu> menu = buildPopupMenu(kDeviceListMenu, 0);
    if (!menu) return;
    const int row = list().selectedRow();
    QAction* chosen = menu->exec(screenPos);
    if (chosen != nullptr && chosen->data().toInt() == kCmdIdentify) identifyRow(row);
}

void DeviceInfoPage::reconfirmDevices(const std::wstring& name) {
    std::vector<std::wstring> names;
    if (name.empty()) {
        for (const DeviceIdentity& identity : fullList_)
            names.push_back(identity.deviceName);
        debugPrintf("Reconfirming All\n");
    } else {
        names.push_back(name);
    }
    if (services_.reconfirmDevices) services_.reconfirmDevices(names);
    mainDialog_.startPresenceTimer();
}

bool DeviceInfoPage::closeAllWindows() {
    return mainDialog_.closeDeviceWindows();
}

void DeviceInfoPage::globalMicKill() {
    for (const DeviceIdentity& identity : shownList_) {
        const DeviceCatalogEntry* row = findCatalogEntry(identity.modelNumber);
        if (row != nullptr && (row->options & OptionMicKill) != 0)
            queueRowRequest(MicKillId, identity);
    }
}
