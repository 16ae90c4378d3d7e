/*
 * Runs a venue view window, which lays out one panel for each device of the view's record and
 * keeps the panels in step with settings and levels. Setting and status changes go directly to the
 * panels with the device's name, while vendor messages are posted to the window and handled there.
 * A single timer steps the meters, refreshes the data when asked and carries out close requests.
 * Edits change the record, after which all panels are cleared and built again, so no panel pointer
 * may be kept across an edit. On closing, the panels go first and the owner is told afterwards.
 */
#include "ui/venue/venue_view_dlg.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "comm/hb_msg_packet.h"
#include "res/images/toolbar_bitmaps.h"
#include "res/images/venue_bitmaps.h"
#include "settings/hb_msg_id.h"
#include "settings/number_format.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/qt_text.h"
#include "ui/framework/window_timer_ids.h"
#include "ui/venue/venue_edit_dlgs.h"
#include "ui/venue/venue_template.h"

namespace {

constexpr int kFirstPanelButton = 7051;
constexpr int kFirstDeviceLabel = 5001;
constexpr int kFirstChannelCommand = 34051;
constexpr int kPanelGap = 5;
// The refresh interval in milliseconds; OnTimer converts it to ticks with the measured tick
// length.
constexpr int kRefreshMs = 200;
// The number of ticks over which the real tick length is averaged.
constexpr int kMeasuredTicks = 16;
// The replies to the requests that read all settings and the mic-pre bus settings.
constexpr int kGetAllDeviceSettingsId = 10;
constexpr int kGetMicPreBusSettingsId = 17;
constexpr int kDeviceStatusSetting = 0;  // device_status of the local list: 1 connected

// Held once per window build so the registrations run before the first template is built.
bool registerVenueResources() {
    registerVenueViewTemplates();
    registerVenueBitmaps();
    registerToolBarBitmaps();
    return true;
}

// A device without a local list reads as 0, which for the status setting counts as not connected.
int localSetting(const HarbrookDevice& device, int id) {
    const HBSettingsList* local = device.getSettingsList(SettingsListType::Local, {-1, -1, -1});
    return local != nullptr ? local->getInt(id) : 0;
}

}  // namespace

// --- VenueViewBaseDlg ------------------------------------------------------------------------

VenueViewBaseDlg::VenueViewBaseDlg(VenueViewRecord& record, QWidget* parent)
    : HBBaseDlg((registerVenueResources(), kVenueViewDialog), parent),
      record_(record),
      bars_(*this),
      timerId_(takeWindowTimerId()) {
    // The loop index is captured by value, so each handler keeps its own command: i = 2 handles
    // 7053.
    for (int i = 0; i < kMaxVenuePanels; ++i) {
        setCommandHandler(kFirstPanelButton + i,
                          [this, i] { onPanelButton(kFirstPanelButton + i); });
    }
    setCommandHandler(kCommandVenueAddDevice, [this] { addDevices(); });
    setCommandHandler(kCommandVenueRemoveDevice, [this] { removeDevices(); });
    setCommandHandler(kCommandVenueReorder, [this] { reorderDevices(); });
}

VenueViewBaseDlg::~VenueViewBaseDlg() {
    clearPanels();
}

// Removes the panels one at a time from the back, so the last one made is the first destroyed.
// clear() would not promise that order.
void VenueViewBaseDlg::clearPanels() {
    while (!panels_.empty())
        panels_.pop_back();
}

void VenueViewBaseDlg::buildPanels(bool) {}

// Matches by the device's present name, not by pointer, and passes over panels without a device,
// so work may use panel.device() unchecked. The loop runs over panels_ itself, so work must not
// add or remove panels.
template <class Work>
void VenueViewBaseDlg::forEachPanelOf(const std::wstring& deviceName, Work work) {
    for (const auto& panel : panels_) {
        if (panel->device() != nullptr && panel->device()->getDanteName() == deviceName)
            work(*panel);
    }
}

void VenueViewBaseDlg::statusChanged(HarbrookDevice* device, int) {
    if (device == nullptr) return;
    forEachPanelOf(device->getDanteName(), [](DeviceCtrlGrpMXXX& panel) {
        panel.frame()->onSettingChanged(SettingsListType::Local);
        panel.updateDeviceState(false);
    });
    // Only marks the refresh as due; the timer does the data exchange, so many changes in a short
    // time cost one refresh.
    setRefreshPending();
}

// The panels get the list type only. The key is not used, so a single changed setting is reported
// to them like a change of the whole list.
void VenueViewBaseDlg::settingChanged(HarbrookDevice* device, SettingsListType type,
                                      const SettingsKey&) {
    if (device == nullptr) return;
    forEachPanelOf(device->getDanteName(),
                   [type](DeviceCtrlGrpMXXX& panel) { panel.onSettingChanged(type); });
}

// Sorts out the messages that matter to a view and posts only the device name and message id.
// Neither the packet nor the device pointer travels along; handleVendorMessage finds the device
// again through the panels.
void VenueViewBaseDlg::onVendorMessage(HarbrookDevice* device, const HBMsgPacket& packet) {
    if (device == nullptr) return;
    const int messageId = packet.messageId();
    std::wstring name = device->getDanteName();
    switch (messageId) {
        case SendVenueViewMeterId: {
            if (localSetting(*device, kDeviceStatusSetting) != 1) return;
            std::lock_guard lock(levelsMutex_);
            // Only one level message per device waits at a time. If ten arrive before the window
            // handles the first, one is posted, and nothing is lost because the handler reads the
            // latest levels. The break below leaves this block and so frees the mutex before the
            // post.
            if (!levelsWaiting_.insert(name).second) return;  // already on its way
            break;
        }
        case kGetAllDeviceSettingsId:
        case SetAllDeviceSettingsId:
        case kGetMicPreBusSettingsId:
        case SetMicPreBusSettingsId:
        case GetDeviceInfoId:
            break;
        default:
            return;
    }
    // The work uses the window passed to it when it runs and captures no this.
    post([name = std::move(name), messageId](HBBaseDlg& window) {
        static_cast<VenueViewBaseDlg&>(window).handleVendorMessage(name, messageId);
    });
}

// Hands the change to the device's own window if it has one. Otherwise the returned callback is
// empty, so test it before calling.
HBBaseDlg::ResponseCallback VenueViewBaseDlg::noteSentChange(HarbrookDevice& device,
                                                             SentChanges::Change change) {
    DeviceBaseDlg* window = DeviceBaseDlg::windowOf(device);
    return window != nullptr ? window->noteSentChange(device, std::move(change))
                             : ResponseCallback{};
}

void VenueViewBaseDlg::handleVendorMessage(const std::wstring& deviceName, int messageId) {
    switch (messageId) {
        case SendVenueViewMeterId: {
            {
                std::lock_guard lock(levelsMutex_);
                // The name is taken out before the levels are read. A message that arrives during
                // the update is then posted again; with the opposite order its levels could go
                // unshown.
                levelsWaiting_.erase(deviceName);
            }
            const HarbrookDevice* device = nullptr;
            forEachPanelOf(deviceName, [&device](DeviceCtrlGrpMXXX& panel) {
                // Any panel of that name can supply the device, so the first is enough;
                // updateVUMeterInfo goes through all the matching panels itself.
                if (device == nullptr) device = panel.device();
            });
            if (device != nullptr) updateVUMeterInfo(deviceName, device->getLatestChannelStatus());
            return;
        }
        case kGetAllDeviceSettingsId:
        case SetAllDeviceSettingsId:
            forEachPanelOf(deviceName, [](DeviceCtrlGrpMXXX& panel) {
                panel.onSettingChanged(panel.device()->getMeterListType());
                panel.onSettingChanged(SettingsListType::Local);
                if (panel.button() != nullptr) panel.button()->applyEnableRule();
            });
            break;
        case kGetMicPreBusSettingsId:
        case SetMicPreBusSettingsId:
            forEachPanelOf(deviceName, [](DeviceCtrlGrpMXXX& panel) {
                panel.onSettingChanged(SettingsListType::MicPre);
            });
            break;
        case GetDeviceInfoId:
            forEachPanelOf(deviceName, [](DeviceCtrlGrpMXXX& panel) {
                if (panel.button() != nullptr) panel.button()->updateEnableState();
            });
            // Levels and device info return here without asking for a refresh; only the settings
            // messages reach the end of the method.
            return;
        default:
            return;
    }
    setRefreshPending();
}

void VenueViewBaseDlg::onPanelButton(int command) {
    const int index = command - kFirstPanelButton;
    for (const auto& panel : panels_) {
        // The index is the device's place in the record, not the position in panels_. The two
        // differ once a device without an object has been left out.
        if (panel->index() == index && panel->button() != nullptr)
            panel->button()->commitUserChange();
    }
}

// Measures how long ticks really take and uses that for both the meter animation and the refresh
// rhythm. The timer itself keeps the interval it was started with.
void VenueViewBaseDlg::OnTimer(TimerId id) {
    if (id != timerId_) {
        HBBaseDlg::OnTimer(id);
        return;
    }
    if (measuringCountdown_ > 0) --measuringCountdown_;
    const qint64 now = counter_.elapsed();
    measuredMs_ += now - lastTickMs_;
    lastTickMs_ = now;
    animateMeters(tickMs_);
    if (--refreshCountdown_ <= 0) {
        // A tick of 30 ms gives 6 ticks between refreshes. Ticks longer than 200 ms give 0, and
        // then each tick refreshes.
        refreshCountdown_ = kRefreshMs / tickMs_;
        if (takeRefreshPending()) updateData(false);
        // The exchange clears the request while reading it. OnCancel destroys the window, so
        // nothing after it may touch the members.
        if (closeRequested.exchange(false)) {
            OnCancel();
            return;
        }
    }
    if (measuringCountdown_ == 0) {
        // Sixteen ticks that took 480 ms give 30. The lower bound of 1 keeps the division by
        // tickMs_ above from dividing by zero.
        tickMs_ = std::max<int>(1, static_cast<int>(measuredMs_ / kMeasuredTicks));
        measuringCountdown_ = kMeasuredTicks;
        measuredMs_ = 0;
    }
}

void VenueViewBaseDlg::startTicking() {
    counter_.start();
    // elapsed() counts from the start just above, so the last tick time has to return to 0 with
    // it, or the first span would be wrong.
    lastTickMs_ = 0;
    setTimer(timerId_, tickMs_);
}

// Can be reached again while closing is under way; the state check makes the second call do
// nothing. The earlier state is kept because the owner's message carries it.
void VenueViewBaseDlg::OnCancel() {
    if (closeState.load() == CloseStateClosing) return;
    const CloseState previous = closeState.exchange(CloseStateClosing);
    // Stopped first, so no further tick works on panels that are being taken down.
    killTimer(timerId_);
    record_.open = false;
    // The panels go before the owner hears of it: it gives the devices back, and a device
    // nobody uses any more may be released at once.
    clearPanels();
    sendMessage(
        ownerWindow,
        {kVenueViewClosingMessage, reinterpret_cast<std::uintptr_t>(&record_), previous, {}});
    // Comes last, so the window still exists while the message is sent to the owner.
    destroyWindow();
}

void VenueViewBaseDlg::addDevices() {
    if (!editors.addDevices) return;
    // Without a shownDevices callback the editor gets an empty list.
    const std::vector<DeviceIdentity> offered =
        shownDevices ? shownDevices() : std::vector<DeviceIdentity>{};
    if (editors.addDevices(this, record_.name, false, offered)) rebuildAfterEdit(true);
    updateData(false);
}

void VenueViewBaseDlg::removeDevices() {
    if (!editors.removeDevices) return;
    // The view holds one more use of each device while the editor runs and gives it back once
    // the panels are built again: a device whose use the editor gave back is not released (by
    // a manager pass already under way) while its panel still shows it.
    std::vector<DeviceIdentity> inView;
    std::vector<HarbrookDevice*> held;
    for (const VenueViewDevice& entry : record_.devices) {
        HarbrookDevice* device = entry.device;
        if (device == nullptr) continue;
        // With a count of 1 the device goes to 2 here, back to 1 when the editor gives up the
        // view's use, and to 0 only after the rebuild. If nothing is removed, it ends at 1 again.
        ++device->referenceCount;
        held.push_back(device);
        inView.push_back({device->manufacturer, device->getDanteName(), device->defaultName,
                          device->modelNumber, device->productName, device->isVirtual, true});
    }
    const bool removed = editors.removeDevices(this, record_.name, inView);
    // Passing false holds devicesChanged back until the extra uses are dropped, so whoever listens
    // finds the final counts.
    if (removed) rebuildAfterEdit(false);
    for (HarbrookDevice* device : held)
        dropViewReference(device);
    if (removed && devicesChanged) devicesChanged();
    updateData(false);
}

void VenueViewBaseDlg::reorderDevices() {
    if (!editors.reorderDevices) return;
    // The editor changes the record itself. The set of devices stays the same, so devicesChanged
    // is not called.
    if (editors.reorderDevices(this, record_)) rebuildAfterEdit(false);
    updateData(false);
}

void VenueViewBaseDlg::rebuildAfterEdit(bool devicesChangedToo) {
    clearPanels();
    buildPanels(false);
    if (devicesChangedToo && devicesChanged) devicesChanged();
}

// --- VenueViewDlg ----------------------------------------------------------------------------

VenueViewDlg::VenueViewDlg(VenueViewRecord& record, QWidget* parent)
    : VenueViewBaseDlg(record, parent) {
    // The default writes the shared registry; being a member, it can be replaced before the first
    // menu choice calls it.
    saveViews = [] { saveVenueViews(VenueViewRegistry::instance()); };
    for (int i = 0; i < kMaxVenuePanels; ++i) {
        setCommandHandler(kFirstDeviceLabel + i, ControlNotify::DoubleClicked,
                          [this, i] { onDeviceButton(kFirstDeviceLabel + i); });
    }
}

// The order matters: the menu goes in before the window is resized and measured, the measuring
// comes before buildPanels, which reads the metrics, and the ticking starts once there are panels
// to animate.
bool VenueViewDlg::OnInitDialog() {
    HBBaseDlg::OnInitDialog();
    bars_.loadMenu(kVenueViewMenu);
    bars_.enableCommand(kCommandVenueAddDevice, static_cast<bool>(editors.addDevices));
    bars_.enableCommand(kCommandVenueRemoveDevice, static_cast<bool>(editors.removeDevices));
    bars_.enableCommand(kCommandVenueReorder, static_cast<bool>(editors.reorderDevices));
    // The view has no action for its Help items.
    for (const int command : {kCommandOnlineHelp, kCommandAbout})
        bars_.enableCommand(command, false);
    const QSize client = clientWidget()->size();
    // The menu bar takes its height out of the window, so the window grows by as much: a client
    // height of 300 and a bar of 20 give 320.
    resize(client.width(), client.height() + bars_.menuBar()->sizeHint().height());
    measureVenueTemplate(*this);
    buildPanels(true);
    setWindowTitle(toQString(record_.name));
    record_.open = true;
    startTicking();
    updateData(false);
    return true;
}

void VenueViewDlg::doDataExchange(DataExchange& exchange) {
    // The edits change with each rebuild, so the exchange walks the present panels instead of a
    // fixed list of ids.
    for (const auto& panel : panels_) {
        for (const auto& meter : panel->meters())
            meter->gain().exchange(exchange, meter->editId());
    }
}

// Walks the record's devices in order and places their panels from left to right, row by row. With
// build it makes the panels; without, it only moves the existing ones, so both ways follow the
// same layout rules. Returns the window size the layout needs.
QSize VenueViewDlg::placePanels(bool build) {
    const VenueTemplateMetrics& m = venueTemplateMetrics();
    int y = 0;
    int x = 0;
    int widest = 0;
    int expected = 1;
    QPoint origin(0, 0);
    std::size_t next = 0;  // the next existing panel (relayout)
    const int count = std::min<int>(static_cast<int>(record_.devices.size()), kMaxVenuePanels);
    for (int i = 0; i < count; ++i) {
        const VenueViewDevice& entry = record_.devices[i];
        DeviceCtrlGrpMXXX* panel = nullptr;
        if (build) {
            // A device without an object gets no panel and takes up no room.
            if (entry.device == nullptr) continue;
        } else {
            // Keeps panels_ and the record in step where devices were left out: with panels for
            // places 0 and 2, place 1 is skipped and next stays on the second panel.
            if (next >= panels_.size() || panels_[next]->index() != i) continue;
            panel = panels_[next++].get();
        }
        if (entry.newRow) {
            y += m.groupHeight + kPanelGap;
            origin = QPoint(0, y);
            widest = std::max(widest, x);
            x = 0;
            // Setting this to the device's own column switches the gap check off for the first
            // panel of a new row, which therefore starts at the left edge even in column 3.
            expected = entry.column;
        }
        // Empty columns before the device leave room; a column out of order never moves the
        // panel back over its neighbour.
        if (entry.column > expected) {
            // After a panel in column 1 column 2 is expected; a device in column 4 then leaves two
            // widths free, 200 pixels at a width of 100.
            x += (entry.column - expected) * m.singleStatusWidth;
            origin.setX(x);
        }
        if (build) {
            auto made = std::make_unique<DeviceCtrlGrpMXXX>(entry.device, this);
            made->create(i, origin, {entry.newRow, entry.row, entry.column});
            const auto& meters = made->meters();
            // Bounded by both lists, since the record may hold fewer channels than the panel has
            // meters; the surplus meters are left as create made them.
            for (std::size_t j = 0; j < meters.size() && j < entry.channels.size(); ++j)
                meters[j]->setActive(entry.channels[j].visible);
            for (GrpCtrlChStatus* row : {made->txRow(), made->rxRow()}) {
                if (row != nullptr) row->setActive(entry.channelStatusVisible);
            }
            made->renumberMeters();
            if (QWidget* label = item(made->frame()->labelId())) {
                label->setContextMenuPolicy(Qt::CustomContextMenu);
                // The handler captures the place in the record, not the panel, and the panel is
                // looked up when the menu opens.
                QObject::connect(label, &QWidget::customContextMenuRequested,
                                 [this, label, i](const QPoint& at) {
                                     onContextMenu(i, label->mapToGlobal(at));
                                 });
            }
            // Taken before the move; the panel keeps its address when its ownership passes to
            // panels_.
            panel = made.get();
            panels_.push_back(std::move(made));
        } else {
            panel->reposition(origin);
        }
        x += panel->width() + kPanelGap;
        origin.setX(x);
        expected = entry.column + 1;
    }
    // The last row was not yet counted in widest, hence the max. One gap too many is taken off:
    // two panels of 100 leave x at 210, and with a groupLeft of 10 the width is 20 + 210 - 5 =
    // 225.
    return {2 * m.groupLeft + std::max(widest, x) - kPanelGap,
            m.bottomMargin + m.groupTop + m.groupHeight + y};
}

void VenueViewDlg::buildPanels(bool centre) {
    clearPanels();
    const QSize size = placePanels(true);
    // With no panels the window keeps its size and place.
    if (panels_.empty()) return;
    panelsSize_ = size;
    const VenueTemplateMetrics& m = venueTemplateMetrics();
    QPoint position = pos();
    if (centre) {
        // The bound of 0 keeps the top left corner on the desktop when the view is larger than it.
        position = QPoint(std::max(0, (m.desktopWidth - size.width()) / 2),
                          std::max(0, (m.desktopHeight - size.height()) / 2));
    } else {
        // After an edit the window moves only if it would stick out and can fit: at x 900 with a
        // width of 200 on a desktop of 1000 it goes to 800.
        if (size.width() <= m.desktopWidth && position.x() + size.width() > m.desktopWidth)
            position.setX(m.desktopWidth - size.width());
        if (size.height() <= m.desktopHeight && position.y() + size.height() > m.desktopHeight)
            position.setY(m.desktopHeight - size.height());
    }
    scaleWindow(position.x(), position.y(), size.width(), size.height());
}

// Used when a meter or status row is shown or hidden: the panels survive and only move, and the
// window changes size without being placed anew.
void VenueViewDlg::relayoutPanels() {
    panelsSize_ = placePanels(false);
    setWindowSize(panelsSize_.width(), panelsSize_.height());
    update();
}

void VenueViewDlg::updateVUMeterInfo(const std::wstring& deviceName,
                                     const ChannelStatusInfo& levelBlock) {
    for (const auto& panel : panels_) {
        if (panel->device() == nullptr || panel->device()->getDanteName() != deviceName) continue;
        for (GrpCtrlChStatus* row : {panel->txRow(), panel->rxRow()}) {
            if (row != nullptr) row->applyChannelStatus(levelBlock);
        }
        for (const auto& meter : panel->meters()) {
            // Keeps the index within the level block's channels.
            if (meter->channel() < kMeterCount)
                meter->meter().showLevelBlock(levelBlock.channels[meter->channel()]);
        }
    }
}

void VenueViewDlg::animateMeters(int tickMs) {
    for (const auto& panel : panels_) {
        for (const auto& meter : panel->meters())
            meter->meter().stepLevelBlock(tickMs);
    }
}

void VenueViewDlg::onDeviceButton(int labelId) {
    const int index = labelId - kFirstDeviceLabel;
    for (const auto& panel : panels_) {
        // Posts the name instead of the device pointer, so the message does not depend on the
        // device object still existing when it is handled.
        if (panel->index() == index && panel->device() != nullptr)
            postMessage(devicePage,
                        {kShowDeviceWindowMessage, 0, 0, panel->device()->getDanteName()});
    }
}

DeviceCtrlGrpMXXX* VenueViewDlg::panelOf(int panelIndex) const {
    for (const auto& panel : panels_) {
        if (panel->index() == panelIndex) return panel.get();
    }
    return nullptr;
}

// A panel with one meter or none gets an empty list and so no menu. Four meters take the commands
// 34051 to 34054, and the status row follows with 34055.
std::vector<VenueViewDlg::ChannelMenuEntry> VenueViewDlg::channelMenu(int panelIndex) const {
    const DeviceCtrlGrpMXXX* panel = panelOf(panelIndex);
    std::vector<ChannelMenuEntry> entries;
    if (panel == nullptr || panel->meters().size() <= 1) return entries;
    const int count = static_cast<int>(panel->meters().size());
    for (int j = 0; j < count; ++j) {
        entries.push_back({kFirstChannelCommand + j, formatPrintf(L"Channel %d", {j + 1}),
                           panel->meters()[j]->isShown()});
    }
    const GrpCtrlChStatus* row = panel->statusRow();
    entries.push_back(
        {kFirstChannelCommand + count, L"Channel Status", row != nullptr && row->isShown()});
    return entries;
}

void VenueViewDlg::onContextMenu(int panelIndex, QPoint screenPos) {
    const std::vector<ChannelMenuEntry> entries = channelMenu(panelIndex);
    if (entries.empty()) return;
    QMenu menu(&widget());
    for (const ChannelMenuEntry& entry : entries) {
        QAction* action = menu.addAction(toQString(entry.text));
        action->setCheckable(true);
        action->setChecked(entry.checked);
        action->setData(entry.command);
    }
    // Closing the menu without a choice returns null and changes nothing.
    if (const QAction* chosen = menu.exec(screenPos))
        onChannelMenu(panelIndex, chosen->data().toInt());
}

// Decodes the command by its distance from the first one: below the meter count it is a channel,
// equal to it the status row, and anything else leaves without saving.
void VenueViewDlg::onChannelMenu(int index, int command) {
    DeviceCtrlGrpMXXX* panel = panelOf(index);
    if (panel == nullptr || index >= static_cast<int>(record_.devices.size())) return;
    VenueViewDevice& entry = record_.devices[index];
    const int count = static_cast<int>(panel->meters().size());
    if (entry.device == nullptr || count <= 1) return;
    const int b = command - kFirstChannelCommand;
    if (b >= 0 && b < count) {
        GrpCtrlMeter& meter = *panel->meters()[b];
        meter.toggleActive();
        // Records what the meter shows after the toggle, so that the next build restores it.
        if (b < static_cast<int>(entry.channels.size()))
            entry.channels[b].visible = meter.isShown();
    } else if (b == count) {
        for (GrpCtrlChStatus* row : {panel->txRow(), panel->rxRow()}) {
            if (row != nullptr) row->toggleActive();
        }
        const GrpCtrlChStatus* row = panel->statusRow();
        entry.channelStatusVisible = row != nullptr && row->isShown();
    } else {
        return;
    }
    if (saveViews) saveViews();
    panel->renumberMeters();
    // Hiding or showing a part can change the panel's width, so its neighbours and the window have
    // to follow.
    relayoutPanels();
}
