#include "app/device_info_page.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>

#include "app/device_message_router.h"
#include "app/main_dialog.h"
#include "comm/conmon/conmon_api.h"
#include "comm/dante_api.h"
#include "comm/device_request.h"
#include "comm/httpapi/dante_dnssd.h"
#include "comm/httpapi/dnssd_api.h"
#include "comm/vendor_message_ids.h"
#include "devices/hb_device_manager.h"
#include "files/venue_view_file.h"
#include "files/xml_base_file.h"
#include "models/catalog.h"
#include "models/demo_devices.h"
#include "platform/text_encoding.h"
#include "res/dialogs/main_dialog_template.h"
#include "res/images/toolbar_bitmaps.h"
#include "settings/ansi_text.h"
#include "settings/number_format.h"
#include "settings/trace.h"
#include "ui/controls/setting_sent.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/devicewindow/close_state.h"
#include "ui/framework/command_bars.h"
#include "ui/framework/message_box.h"
#include "ui/framework/qt_text.h"
#include "ui/framework/ui_thread.h"
#include "ui/helperdialogs/get_text_base_dlg.h"
#include "ui/models/device_window_factory.h"
#include "ui/venue/venue_edit_dlgs.h"
#include "ui/venue/venue_view_dlg.h"
#include "worker/dante_services.h"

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
      services_(std::move(services)),
      registry_(services_.venueViews != nullptr ? *services_.venueViews
                                                : VenueViewRegistry::instance()) {}

DeviceInfoPage::~DeviceInfoPage() {
    detach();
}

// The page becomes the receiving end of the device traffic and the device manager's page.
void DeviceInfoPage::attach() {
    setMessageHandler(kDeviceClosedMessage, [this](const WindowMessage& message) {
        onDeviceDialogClosed(WindowHandle{message.wParam}, static_cast<CloseState>(message.lParam));
        return 0;
    });
    setMessageHandler(kDeviceOpenedMessage, [this](const WindowMessage& message) {
        onDeviceOpened(message.text, static_cast<OpenOutcome>(message.lParam));
        return 0;
    });
    setMessageHandler(kSelectDeviceRowMessage, [this](const WindowMessage& message) {
        onSelectDeviceRow(message.text);
        return 0;
    });
    setMessageHandler(kDeviceListChangedMessage, [this](const WindowMessage&) {
        listChangePending_->store(false);
        refreshDeviceList();
        followListedAddresses();
        return 0;
    });
    // The bound controls' notices of settings sent (for the venue views) come here.
    ::setDeviceListPage(handle());
    HBDeviceManager* manager = services_.devices;
    if (manager == nullptr) return;
    router_ = std::make_shared<DeviceMessageRouter>(*manager, handle());
    std::weak_ptr<DeviceMessageRouter> router = router_;
    auto onMessage = [router](const std::wstring& name, int kind, const HBMsgPacket& packet) {
        if (const auto alive = router.lock()) alive->onDeviceMessage(name, kind, packet);
    };
    auto onLost = [router](const std::wstring& name) {
        if (const auto alive = router.lock()) alive->onDeviceLost(name);
    };
    if (services_.dante != nullptr) {
        services_.dante->link().g_messageCallback.set(onMessage);
        services_.dante->link().g_subscriptionLostCallback.set(onLost);
    }
    responseCallback_ = onMessage;
    if (services_.httpDiscovery != nullptr) {
        // Posted, never sent: the worker calls this inside its turn, and the page's refresh
        // pauses the worker. One notice waits at a time; the refresh reads every change.
        services_.httpDiscovery->setDeviceAddedCallback(
            [page = handle(), pending = listChangePending_] {
                if (!pending->exchange(true) &&
                    !postMessage(page, {kDeviceListChangedMessage, 0, 0, {}})) {
                    pending->store(false);
                }
            });
    }
    if (services_.httpService != nullptr) {
        services_.httpService->g_httpMessageCallback.set(onMessage);
        services_.httpService->g_httpDeviceLostCallback.set(onLost);
        services_.httpService->startThread();
    }
    setDeviceWindowContext(this, onMessage);
    DeviceWindowServices windowServices;
    if (services_.dante != nullptr) windowServices.conMonLink = &services_.dante->link();
    windowServices.factoryMode = factoryMode_;
    setDeviceWindowServices(windowServices);
    manager->setWindowFactory(
        [this](const DeviceIdentity& identity, HarbrookDevice* device, int templateId) {
            HBBaseDlg* window = createDeviceDlg(identity, device, templateId);
            if (window == nullptr) return window;
            // Known before it is created: its first requests go out as it is created.
            if (router_) router_->rememberWindow(device, window);
            if (window->create()) return window;
            if (router_) router_->forgetWindow(window->handle());
            window->deleteLater();
            return static_cast<HBBaseDlg*>(nullptr);
        });
    manager->setReconfirmHandler([this](const std::wstring& name) { reconfirmDevices(name); });
    if (services_.dante != nullptr) manager->setConMonLink(&services_.dante->link());
    manager->setDeviceListPage(handle());
    setMessageHandler(kOpenDeviceWindowMessage, [manager](const WindowMessage& message) {
        manager->openDeviceDialog(message.text);
        return 0;
    });
    // The venue views' side: device states and settings sent reach the open views; a view
    // asks for a device's window.
    setMessageHandler(kDeviceStatusChangedMessage, [this, manager](const WindowMessage& message) {
        if (const std::shared_ptr<HarbrookDevice> device = manager->findDevice(message.text)) {
            forEachOpenView([&](VenueViewBaseDlg& view) {
                view.statusChanged(device.get(), static_cast<int>(message.lParam));
            });
        }
        return 0;
    });
    setMessageHandler(kSettingSentMessage, [this, manager](const WindowMessage& message) {
        if (const std::shared_ptr<HarbrookDevice> device = manager->findDevice(message.text)) {
            const auto type = static_cast<SettingsListType>(message.lParam);
            forEachOpenView([&](VenueViewBaseDlg& view) {
                view.settingChanged(device.get(), type, {-1, -1, -1});
            });
        }
        return 0;
    });
    setMessageHandler(kShowDeviceWindowMessage, [manager](const WindowMessage& message) {
        manager->showDeviceDialog(message.text);
        return 0;
    });
}

void DeviceInfoPage::detach() {
    if (::deviceListPage() == handle()) ::setDeviceListPage({});
    // Devices whose windows closed go now; nothing of the page waits for their replies.
    releaseClosedDevices(true);
    if (!router_) return;
    // The link's callbacks stay set: they hold the router weakly, so they do nothing once it is
    // reset below, and the Dante services may have ended before the page detaches.
    if (services_.httpDiscovery != nullptr) services_.httpDiscovery->setDeviceAddedCallback({});
    if (services_.httpService != nullptr) {
        services_.httpService->g_httpMessageCallback.set({});
        services_.httpService->g_httpDeviceLostCallback.set({});
        services_.httpService->stopAndJoin();
    }
    setDeviceWindowContext(nullptr, {});
    setDeviceWindowServices({});
    HBDeviceManager* manager = services_.devices;
    manager->setDeviceListPage({});
    manager->setWindowFactory({});
    manager->setReconfirmHandler({});
    manager->setConMonLink(nullptr);
    router_->forgetAllWindows();
    router_.reset();
}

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
    registerToolBarBitmaps();
    imageList_.add(kBitmapRefresh);
    imageList_.add(kBitmapIdentify);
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
    VenueViewFile(registry_).load();  // failures traced; the views stay empty then
    // Factory mode is switched on by "Factory.xml" in the program's folder (failures traced).
    FactoryFile(&factoryMode_).load();
    attach();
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
    if (mainDialog_.appMode() != AppMode::Normal) return;
    if (!services_.browseDevices && services_.httpDiscovery == nullptr) return;
    const std::optional<std::vector<BrowseDeviceInfo>> devices =
        services_.browseDevices ? services_.browseDevices() : std::vector<BrowseDeviceInfo>{};
    std::vector<DeviceIdentity> previous = std::move(fullList_);
    fullList_.clear();
    // What could not be read now keeps its rows: the browse's, or the HTTP-API devices'.
    const auto keepRows = [&](bool httpApi) {
        std::copy_if(previous.begin(), previous.end(), std::back_inserter(fullList_),
                     [httpApi](const DeviceIdentity& row) {
                         return isHttpApiModel(row.modelNumber) == httpApi;
                     });
    };
    refreshPending_ = !devices;
    if (devices) {
        fullList_.reserve(devices->size());
        debugPrintf("Number Of Devices Found: %d\n", static_cast<int>(devices->size()));
        for (const BrowseDeviceInfo& device : *devices) {
            if (std::optional<DeviceIdentity> identity = listedIdentity(device)) {
                fullList_.push_back(std::move(*identity));
            }
        }
    } else {
        keepRows(false);
    }
    if (services_.httpDiscovery != nullptr) {
        const std::optional<bool> managed =
            services_.managedDomainChosen ? services_.managedDomainChosen() : std::optional(false);
        if (!managed) {
            refreshPending_ = true;
            keepRows(true);
        } else if (!*managed) {
            for (DeviceIdentity& identity : services_.httpDiscovery->listedDevices())
                fullList_.push_back(std::move(identity));
        }
    }
    debugPrintf("Number Of Devices Added To Full List: %d\n", static_cast<int>(fullList_.size()));
    // A browse change that leaves the list as it is (another device's channels, an advert
    // renewed) keeps the rows, and with them the user's selection and scroll position.
    if (!rowsCurrent_ || !sameRows(previous, fullList_)) applyFilter();
    if (services_.devices != nullptr && services_.devices->updateDevicePresence(fullList_)) {
        services_.devices->startThread();
    }
}

void DeviceInfoPage::reloadForMode() {
    clearList();
    closeAllWindows();
    const bool demo = mainDialog_.appMode() == AppMode::Demo;
    if (demo) {
        fullList_.assign(g_demoDevices.begin(), g_demoDevices.end());
        applyFilter();
    } else {
        fullList_.clear();
        refreshDeviceList();
    }
    registry_.rebuildMenu(demo);
}

void DeviceInfoPage::applyFilter() {
    const std::wstring filter = upperCase(nameFilter_);
    std::vector<DeviceIdentity> rows;
    rows.reserve(fullList_.size());
    for (const DeviceIdentity& identity : fullList_) {
        if (passesFilter(identity, kindFilter_, filter)) rows.push_back(identity);
    }
    showRows(std::move(rows));
    rowsCurrent_ = true;
}

// Turns the shown rows into `rows` in place: rows that stay keep their items (and with them
// the user's selection and the scroll position), and only the texts of new and changed rows
// are measured for the column widths. When many rows change, making every row anew is faster
// than moving them one by one.
void DeviceInfoPage::showRows(std::vector<DeviceIdentity> rows) {
    ListView view = list();
    QTreeWidget* widget = view.widget();
    widget->setUpdatesEnabled(false);
    std::vector<RowEdit> edits = rowEdits(shownList_, rows);
    const auto changes = std::ranges::count_if(
        edits, [](const RowEdit& edit) { return edit.step != RowStep::Keep; });
    if (static_cast<std::size_t>(changes) * 4 > std::max(shownList_.size(), rows.size())) {
        clearList();
        edits = rowEdits(shownList_, rows);
    }
    int at = 0;  // the position in the list
    for (const RowEdit& edit : edits) {
        switch (edit.step) {
            case RowStep::Keep:
                ++at;
                break;
            case RowStep::Update:
                updateRow(at, rows[edit.row]);
                ++at;
                break;
            case RowStep::Remove:
                countWidths(rowWidths_[static_cast<std::size_t>(at)], false);
                rowWidths_.erase(rowWidths_.begin() + at);
                view.removeRow(at);
                break;
            case RowStep::Insert:
                insertRow(at, rows[edit.row]);
                ++at;
                break;
        }
    }
    shownList_ = std::move(rows);
    autosizeColumns();
    widget->setUpdatesEnabled(true);
}

void DeviceInfoPage::insertRow(int row, const DeviceIdentity& identity) {
    ListView view = list();
    const std::wstring product = productTypeText(identity);
    view.insertRow(row, L"");
    view.setImage(row, kColumnId, kRowImage);
    view.setText(row, kColumnName, identity.deviceName);
    view.setText(row, kColumnProduct, product);
    if (isHttpApiModel(identity.modelNumber)) view.setTextColor(row, kHttpApiRowColour);
    const RowWidths widths = measureRow(identity, product);
    countWidths(widths, true);
    rowWidths_.insert(rowWidths_.begin() + row, widths);
}

// A row whose device keeps its name but changed otherwise (model, reachability ...).
void DeviceInfoPage::updateRow(int row, const DeviceIdentity& identity) {
    ListView view = list();
    const std::wstring product = productTypeText(identity);
    view.setText(row, kColumnProduct, product);
    view.setTextColor(row, isHttpApiModel(identity.modelNumber) ? kHttpApiRowColour : QColor());
    RowWidths& widths = rowWidths_[static_cast<std::size_t>(row)];
    countWidths(widths, false);
    widths = measureRow(identity, product);
    countWidths(widths, true);
}

DeviceInfoPage::RowWidths DeviceInfoPage::measureRow(const DeviceIdentity& identity,
                                                     const std::wstring& product) {
    const ListView view = list();
    auto [known, added] = productWidths_.try_emplace(product, 0);
    if (added) known->second = view.cellWidth(product, false);
    return {view.cellWidth(L"", true), view.cellWidth(identity.deviceName, false), known->second};
}

void DeviceInfoPage::countWidths(const RowWidths& widths, bool add) {
    for (int column = 0; column < kColumns; ++column) {
        if (add) {
            columnWidths_.add(column, widths[static_cast<std::size_t>(column)]);
        } else {
            columnWidths_.remove(column, widths[static_cast<std::size_t>(column)]);
        }
    }
}

void DeviceInfoPage::clearList() {
    list().clear();
    shownList_.clear();
    rowWidths_.clear();
    columnWidths_.clear();
    rowsCurrent_ = false;
}

// Each column as wide as its widest cell, never below its header's width.
void DeviceInfoPage::autosizeColumns() {
    ListView view = list();
    for (int column = 0; column < kColumns; ++column) {
        const int width = std::max(columnWidths_.widest(column), minColumnWidths_[column]);
        if (view.columnWidth(column) != width) view.setColumnWidth(column, width);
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
    openDevice(shownList_[static_cast<std::size_t>(click.row)]);
}

void DeviceInfoPage::openDevice(const DeviceIdentity& identity) {
    debugPrintLine(identity.deviceName);
    // The program is closing: no window opens any more (the close protocol asked the open ones
    // to close already).
    if (mainDialog_.closeRequested()) return;
    const std::wstring title = L"Warning (" + identity.deviceName + L")";
    if (!hasDeviceWindow(identity)) {
        // No window class of this model is built: say so instead of blaming the device.
        messageBox(this,
                   L"Velmora has no control window for model " + identity.modelNumber + L" yet.",
                   title, MessageBoxIcon::Exclamation);
        return;
    }
    if (isHttpApiModel(identity.modelNumber) && !identity.reachable) {
        // No endpoint of the device answered: where it was found.
        std::wstring address;
        if (services_.httpDiscovery != nullptr) {
            if (const std::optional<DanteDnssdDevice> record =
                    services_.httpDiscovery->findDevice(toAnsi(identity.defaultName))) {
                address = fromUtf8(record->ip);
                if (record->port != 0 && record->port != 80)
                    address += L":" + std::to_wstring(record->port);
            }
        }
        messageBox(this, identity.deviceName + L"\n\n" + address, L"Device Not Reachable",
                   MessageBoxIcon::Exclamation);
        return;
    }
    HBDeviceManager* manager = services_.devices;
    // A device to subscribe first is opened from the manager's thread (onDeviceOpened).
    onDeviceOpened(identity.deviceName, manager != nullptr ? manager->openDevice(identity)
                                                           : OpenOutcome::ConnectionFailure);
}

void DeviceInfoPage::onDeviceOpened(const std::wstring& name, OpenOutcome outcome) {
    HBDeviceManager* manager = services_.devices;
    if (outcome == OpenOutcome::Pending) return;
    // An open answered after the close request opens nothing: no window (the open is given
    // up) and no box, whose nested loop would keep the dialog past its close deadline.
    if (mainDialog_.closeRequested()) {
        if (outcome == OpenOutcome::Opened) {
            manager->abandonOpen(name);
        } else {
            debugPrintf("Opening %s failed while closing: %s\n", toAnsi(name).c_str(),
                        outcome == OpenOutcome::TableFull ? "subscription table full"
                                                          : "device connection failure");
        }
        return;
    }
    // The thread's open still needs its window (made once; an open window is shown), under the
    // device's name now (it may have been renamed meanwhile).
    if (outcome == OpenOutcome::Opened) {
        if (const std::optional<std::wstring> opened = manager->finishOpen(name)) {
            manager->showDeviceDialog(*opened);
            return;
        }
    }
    messageBox(this,
               outcome == OpenOutcome::TableFull
                   ? ConMonAPI::subscriptionTableFullMessage(name)
                   : std::wstring(L"Device connection failure.\nIs the device offline?"),
               L"Warning (" + name + L")", MessageBoxIcon::Exclamation);
}

void DeviceInfoPage::followListedAddresses() {
    HBDeviceManager* manager = services_.devices;
    if (manager == nullptr || services_.httpDiscovery == nullptr) return;
    for (const std::wstring& name : manager->deviceNames()) {
        const std::optional<HBDeviceManager::EntryInfo> entry = manager->findEntry(name);
        if (!entry || !entry->window || !isHttpApiModel(entry->identity.modelNumber)) continue;
        auto* window = dynamic_cast<DeviceBaseDlg*>(findWindow(entry->window));
        const std::optional<DanteDnssdDevice> record =
            services_.httpDiscovery->findDevice(toAnsi(entry->identity.defaultName));
        if (window != nullptr && record) {
            window->followListedAddress({fromUtf8(record->ip), record->port,
                                         fromUtf8(record->managementIp), record->reachable});
        }
    }
}

void DeviceInfoPage::onDeviceDialogClosed(WindowHandle window, CloseState closeState) {
    HBDeviceManager* manager = services_.devices;
    if (manager == nullptr) return;
    // The entry is found by its window: the device may have been renamed since the window was
    // made, and the name the window knows is no longer its entry's.
    const std::optional<std::wstring> owner = manager->findDialogOwner(window);
    if (closeState == CloseStateInUse) {
        if (owner) manager->hideDeviceDialog(*owner);
        return;
    }
    // The window is destroyed right after this message returns: from then on no receive path
    // may call it. Until then it still takes the reply that ends its device's notifications.
    struct Forget {
        DeviceMessageRouter* router;
        WindowHandle window;
        ~Forget() {
            if (router != nullptr) router->forgetWindow(window);
        }
    } forget{router_.get(), window};
    if (!owner) return;
    const std::wstring& name = *owner;
    const std::shared_ptr<HarbrookDevice> device = manager->findDevice(name);
    if (closeState == CloseStateConnectionLost) {
        manager->hideDeviceDialog(name);
        if (device && device->referenceCount.load() > 0) {
            // Venue views still use the device: it stays, marked absent and unsubscribed.
            manager->notifyDeviceStatus(*device, 0);
            const std::optional<HBDeviceManager::EntryInfo> entry = manager->findEntry(name);
            if (entry && services_.dante != nullptr &&
                !isHttpApiModel(entry->identity.modelNumber) &&
                device->localList->getInt(kLocalSubscription) == kSubscribed) {
                services_.dante->link().unsubscribeDevice(entry->identity);
            }
            manager->setDeviceStatus(*device, 0);
            manager->detachDeviceDialog(name);
            reconfirmDevices(name);
            return;
        }
        reconfirmDevices(name);
    }
    if (device && device->notificationsEnabled.load() != 0) {
        // The window turned the device's notifications off; their reply (or its time-out, at
        // most three sends of 7 s) clears the flag on the receiving thread. The release waits
        // for it on the page's timer, never on the window thread; the entry keeps a use for it,
        // and a window opened for the device meanwhile is a new one.
        manager->holdClosedDevice(name);
        closing_.push_back({device, std::chrono::steady_clock::now() + kNotificationsOffWait});
        setTimer(kReleaseTimer, kReleaseCheckMs);
        return;
    }
    manager->releaseDevice(name);
}

void DeviceInfoPage::OnTimer(TimerId id) {
    if (id == kReleaseTimer) releaseClosedDevices(false);
}

void DeviceInfoPage::endDeviceTraffic() {
    if (services_.dante != nullptr) services_.dante->api().clearRequests();
    releaseClosedDevices(true);
}

void DeviceInfoPage::releaseClosedDevices(bool now) {
    HBDeviceManager* manager = services_.devices;
    const auto time = std::chrono::steady_clock::now();
    // Taken out first: a release may send to the page, which may close another window.
    std::vector<ClosingDevice> due;
    std::erase_if(closing_, [&](const ClosingDevice& closing) {
        if (!now && closing.device->notificationsEnabled.load() != 0 && time < closing.deadline)
            return false;
        due.push_back(closing);
        return true;
    });
    if (closing_.empty()) killTimer(kReleaseTimer);
    if (manager == nullptr) return;
    for (const ClosingDevice& closing : due) {
        // By the device's name now (the entry follows a renamed device), and only while the
        // entry still holds this device.
        const std::wstring name = closing.device->getDanteName();
        if (manager->findDevice(name) != closing.device) continue;
        if (manager->findDialog(name)) {
            // A window was opened for the device meanwhile: only the use is given back; the
            // walk closes that window (if it is hidden) and releases the device once nobody
            // uses it.
            dropViewReference(closing.device.get());
            manager->startThread();
        } else {
            manager->releaseDevice(name);
        }
    }
}

void DeviceInfoPage::onSelectDeviceRow(const std::wstring& name) {
    ListView view = list();
    for (int row = 0; row < view.rowCount(); ++row) {
        if (view.text(row, 1) != name) continue;
        view.clearSelection();
        view.select(row);
        view.ensureVisible(row);
        return;
    }
}

void DeviceInfoPage::onContextMenu(QPoint screenPos) {
    std::unique_ptr<QMenu> menu = buildPopupMenu(kDeviceListMenu, 0);
    if (!menu) return;
    const int row = list().selectedRow();
    QAction* chosen = menu->exec(screenPos);
    if (chosen != nullptr && chosen->data().toInt() == kCmdAppIdentify) identifyRow(row);
}

void DeviceInfoPage::reconfirmDevices(const std::wstring& name) {
    if (name.empty()) {
        reconfirmAllPending_ = true;
    } else if (std::ranges::find(reconfirmPending_, name) == reconfirmPending_.end()) {
        reconfirmPending_.push_back(name);
    }
    retryReconfirmations();
}

void DeviceInfoPage::retryReconfirmations() {
    if (!reconfirmAllPending_ && reconfirmPending_.empty()) return;
    std::vector<std::wstring> names;
    if (reconfirmAllPending_) {
        for (const DeviceIdentity& identity : fullList_)
            names.push_back(identity.deviceName);
        debugPrintf("Reconfirming All\n");
    } else {
        names = reconfirmPending_;
    }
    if (services_.reconfirmDevices && !services_.reconfirmDevices(names, reconfirmAllPending_))
        return;  // kept for the next tick
    reconfirmAllPending_ = false;
    reconfirmPending_.clear();
    mainDialog_.startPresenceTimer();
}

bool DeviceInfoPage::closeAllWindows() {
    const auto askToClose = [ending = mainDialog_.closeRequested()](HBBaseDlg& window) {
        window.requestClose(CloseStateRequested, ending);
    };
    bool asked = false;
    for (const auto& [name, view] : openViews_)
        asked = HBBaseDlg::post(view.window, askToClose) || asked;
    HBDeviceManager* manager = services_.devices;
    if (manager == nullptr) return asked;
    for (const std::wstring& name : manager->deviceNames()) {
        const std::optional<HBDeviceManager::EntryInfo> entry = manager->findEntry(name);
        if (!entry || !entry->window || !entry->dialogShown) continue;
        asked = HBBaseDlg::post(entry->window, askToClose) || asked;
    }
    return asked;
}

void DeviceInfoPage::globalMicKill() {
    for (const DeviceIdentity& identity : shownList_) {
        const DeviceCatalogEntry* row = findCatalogEntry(identity.modelNumber);
        if (row != nullptr && (row->options & OptionMicKill) != 0)
            queueRowRequest(MicKillId, identity);
    }
}

// --- Venue views -------------------------------------------------------------------------------

template <class Work>
void DeviceInfoPage::forEachOpenView(Work work) {
    for (const auto& [name, open] : openViews_) {
        if (auto* view = dynamic_cast<VenueViewBaseDlg*>(findWindow(open.window))) work(*view);
    }
}

void DeviceInfoPage::createVenueView() {
    const bool demo = mainDialog_.appMode() == AppMode::Demo;
    if (std::ssize(registry_.list(demo)) >= kMaxVenueViews) {
        messageBox(this, formatPrintf(L"A maximum of %d views is allowed.", {kMaxVenueViews}),
                   L"Number of Views", MessageBoxIcon::Information);
        return;
    }
    if (!editors_.addDevices) return;
    GetTextBaseDlg naming(this);
    naming.caption = L"VenueView Create";
    naming.prompt = L"Enter Name:";
    if (naming.doModal() != IDOK || naming.text.empty()) return;
    editors_.addDevices(this, naming.text, true, shownList_);
    if (const VenueViewRecord* view = registry_.findView(naming.text, demo))
        openVenueView(view->commandId);
}

void DeviceInfoPage::openVenueView(int commandId) {
    if (commandId < kFirstVenueViewCommand || commandId > kLastVenueViewCommand) return;
    VenueViewList& views = registry_.list(mainDialog_.appMode() == AppMode::Demo);
    const auto found = std::find_if(views.begin(), views.end(), [commandId](const auto& view) {
        return view.commandId == commandId;
    });
    if (found == views.end() || openViews_.contains(found->name)) return;
    VenueViewRecord& record = *found;
    HBDeviceManager* manager = services_.devices;
    if (manager != nullptr) {
        // Each device is found among the listed ones by its default name, so a device whose
        // Dante name changed keeps its place; one not listed now is bound absent.
        for (VenueViewDevice& entry : record.devices) {
            const auto row = std::find_if(fullList_.begin(), fullList_.end(), [&](const auto& r) {
                return r.defaultName == entry.identity.defaultName;
            });
            entry.device = manager->acquireDevice(
                entry.identity, row != fullList_.end() ? std::optional(*row) : std::nullopt);
        }
    }
    auto* view = new VenueViewDlg(record, this);
    view->ownerWindow = mainDialog_.handle();
    view->devicePage = handle();
    view->responseCallback = responseCallback_;
    view->saveViews = [this] { saveVenueViews(registry_); };
    view->editors = editors_;
    view->shownDevices = [this] { return shownList_; };
    view->devicesChanged = [manager] {
        if (manager != nullptr) manager->startThread();
    };
    openViews_[record.name] = {view->handle(), &record, view};
    if (router_) router_->rememberView(view);
    view->create();
    view->show();
    // The view's devices are subscribed by the device manager's next pass.
    if (manager != nullptr) manager->startThread();
}

void DeviceInfoPage::onVenueViewClosed(const std::wstring& viewName) {
    const auto found = openViews_.find(viewName);
    if (found != openViews_.end()) {
        if (router_) router_->forgetView(found->second.view);
        for (VenueViewDevice& entry : found->second.record->devices) {
            dropViewReference(entry.device);
            entry.device = nullptr;
        }
        openViews_.erase(found);
    }
    // Releases the devices nobody uses any more.
    if (services_.devices != nullptr) services_.devices->startThread();
}

WindowHandle DeviceInfoPage::venueViewWindow(const std::wstring& viewName) const {
    const auto found = openViews_.find(viewName);
    return found != openViews_.end() ? found->second.window : WindowHandle{};
}
