/*
 * Builds and updates one device's panel in the venue view: a frame, a meter per channel, optional
 * Tx and Rx status rows and an optional button. The panel layout found for the device's model
 * decides which rows and button exist. create makes the parts once; after that onSettingChanged
 * passes each report to the parts it concerns, and a change of connection status enables or
 * disables meters and rows. Hidden meters take up no space, so positions and width follow the
 * count of shown meters.
 */
#include "ui/venue/device_panel.h"

#include "models/catalog.h"
#include "settings/harbrook_device.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/venue/venue_template.h"

namespace {

constexpr int kDeviceStatusSetting = 3;  // vv_device_status: 1 connected

}  // namespace

// Without a device the panel gets the layout for an unknown model. The status is read through
// device_, so device_ must be initialised before deviceStatus_.
DeviceBaseCtrlGrp::DeviceBaseCtrlGrp(HarbrookDevice* device, HBBaseDlg* view)
    : device_(device),
      view_(view),
      layout_(&venuePanelLayout(device != nullptr ? findCatalogIndex(device->modelNumber)
                                                  : kNoCatalogIndex)),
      width_(venueTemplateMetrics().groupWidth),
      height_(venueTemplateMetrics().groupHeight),
      deviceStatus_(readDeviceStatus()) {}

// The parts go in reverse order of their making, the frame last.
DeviceBaseCtrlGrp::~DeviceBaseCtrlGrp() {
    button_.reset();
    rx_.reset();
    tx_.reset();
    // Removed one by one from the back, because clear() does not promise an order.
    while (!meters_.empty())
        meters_.pop_back();
    frame_.reset();
}

// A missing device or Local list gives 0, which counts as not connected.
int DeviceBaseCtrlGrp::readDeviceStatus() const {
    if (device_ == nullptr) return 0;
    const HBSettingsList* local = device_->getSettingsList(SettingsListType::Local, {-1, -1, -1});
    return local != nullptr ? local->getInt(kDeviceStatusSetting) : 0;
}

void DeviceBaseCtrlGrp::onSettingChanged(SettingsListType type) {
    if (type == SettingsListType::MicPre || type == SettingsListType::TedsMic) {
        for (const auto& meter : meters_)
            meter->onSettingChanged(type);
    } else if (type == SettingsListType::Buttons) {
        if (button_) button_->applyEnableRule();
    } else if (type == SettingsListType::Task) {
        // The button's change was undone: it shows the device's value again.
        if (button_) button_->button().refreshFromSetting();
    } else if (type == SettingsListType::Local) {
        if (frame_) frame_->onSettingChanged(type);
        updateDeviceState(false);
    }
    // Done for each report, including types that none of the branches handles.
    if (view_ != nullptr) view_->setRefreshPending();
}

// The button is updated on each call, as its state can change while the status does not. The rest,
// caption included, is skipped when the status equals the stored one, unless `force` is set.
void DeviceBaseCtrlGrp::updateDeviceState(bool force) {
    if (button_) button_->updateEnableState();
    const int status = readDeviceStatus();
    if (!force && status == deviceStatus_) return;
    deviceStatus_ = status;
    if (frame_ && device_ != nullptr) frame_->setCaption(device_->getDanteName());
    // Any status other than 1 disables the meters and rows.
    const bool connected = status == 1;
    if (tx_) tx_->setEnabled(connected);
    if (rx_) rx_->setEnabled(connected);
    for (const auto& meter : meters_)
        meter->setEnabled(connected);
}

int DeviceBaseCtrlGrp::countShownMeters() const {
    int shown = 0;
    for (const auto& meter : meters_)
        shown += meter->isShown() ? 1 : 0;
    return shown;
}

// Closes the gaps left by hidden meters: with meters shown, hidden, shown, the first gets position
// 0 and the third position 1. The count, here 2, is then the first free position, where the status
// rows begin.
void DeviceBaseCtrlGrp::renumberMeters() {
    int position = 0;
    for (const auto& meter : meters_) {
        if (meter->isShown()) meter->placeMeter(position++);
    }
    if (tx_) tx_->layoutChannels(position);
    if (rx_) rx_->layoutChannels(position);
    updateWidth();
}

void DeviceBaseCtrlGrp::updateWidth() {
    const VenueTemplateMetrics& m = venueTemplateMetrics();
    const int n = countShownMeters();
    const int pitch = m.channelPitch;
    const GrpCtrlChStatus* row = statusRow();
    const bool shown = row != nullptr && row->isShown();
    // The status part takes the place of the last pitch: three meters, a pitch of 30 and a status
    // width of 80 give 2 * 30 + 80 = 140. Without meters it is the status width alone.
    const auto withStatus = [&](int statusWidth) {
        return n > 0 ? (n - 1) * pitch + statusWidth : statusWidth;
    };
    // The minimum is one and two thirds of a pitch. With a pitch of 30 that is 50, so no meter or
    // one meter gives 50, and two give 60.
    const int withoutStatus = std::max(n * pitch, pitch + (2 * pitch) / 3);
    switch (layout_->statusMode) {
        case 0:
            width_ = withoutStatus;
            break;
        case 1:
            width_ = shown ? withStatus(m.groupWidth) : withoutStatus;
            break;
        case 2:
            width_ = shown ? withStatus(m.singleStatusWidth) : withoutStatus;
            break;
        case 3:
        case 4:
            width_ = shown ? withStatus(m.verticalStatusWidth) : withoutStatus;
            break;
        // An unknown mode keeps the previous width.
        default:
            break;
    }
    if (frame_) frame_->setSize(width_, -1);
}

// Meters come before the status rows, which are given the number of meters made. Without a device
// or view nothing is created, not even the frame.
void DeviceCtrlGrpMXXX::create(int index, QPoint origin, PanelPlacement placement) {
    if (device_ == nullptr || view_ == nullptr) return;
    index_ = index;
    origin_ = origin;
    placement_ = placement;
    const VenueTemplateMetrics& m = venueTemplateMetrics();

    frame_ = std::make_unique<GrpCtrlGroup>(device_, view_, index, origin);
    frame_->setSpacing(width_, height_);
    frame_->create(0);

    for (int c = 0; c < device_->getMeterChannelCount(); ++c) {
        auto meter = std::make_unique<GrpCtrlMeter>(device_, view_, index, origin, c);
        meter->setSpacing(m.channelPitch, height_);
        meter->create(c);
        meters_.push_back(std::move(meter));
    }

    const VenuePanelLayout& l = *layout_;
    const auto makeRow = [&](int count, std::uint16_t mask, const wchar_t* caption, int direction,
                             const VenueNameSet* names, int base) {
        auto row = std::make_unique<GrpCtrlChStatus>(
            device_, view_, index, origin,
            ChannelRowInfo{count, mask, caption, direction, l.statusMode, names, base});
        row->setSpacing(m.channelPitch, height_);
        // Counts hidden meters too, unlike renumberMeters and reposition, which pass the number of
        // shown ones.
        row->create(static_cast<int>(meters_.size()));
        return row;
    };
    if (l.statusMode != 0) {
        if (l.txCount != 0) tx_ = makeRow(l.txCount, l.txMask, L"Tx", 0, l.txNames, kVenueTxRow);
        if (l.rxCount != 0) rx_ = makeRow(l.rxCount, l.rxMask, L"Rx", 1, l.rxNames, kVenueRxRow);
    }

    if ((l.flags & kVenuePanelActivateMain) != 0) {
        button_ = std::make_unique<GrpCtrlButton>(device_, view_, index, origin);
        button_->setSpacing(width_, height_);
        button_->create(0);
    }

    // Needs the finished meters and rows. Until here width_ is still the template's group width,
    // which the frame and button were given as spacing.
    updateWidth();
    // Forced, because the constructor already stored the current status: an unforced call would
    // find no change and leave caption and enabling undone.
    updateDeviceState(true);
}

// Call only after create has made the frame, which is used here without a test. Returns false when
// the origin is unchanged, so the caller can tell whether anything moved.
bool DeviceCtrlGrpMXXX::reposition(QPoint origin) {
    if (origin == origin_) return false;
    origin_ = origin;
    frame_->setOrigin(origin);
    frame_->layout();
    for (const auto& meter : meters_) {
        meter->setOrigin(origin);
        meter->layout();
    }
    // The same numbering as in renumberMeters, but without updateWidth: a move does not change how
    // many meters are shown.
    int position = 0;
    for (const auto& meter : meters_) {
        if (meter->isShown()) meter->placeMeter(position++);
    }
    // Either row may be null, depending on the layout's channel counts and status mode.
    for (GrpCtrlChStatus* row : {tx_.get(), rx_.get()}) {
        if (row == nullptr) continue;
        row->setOrigin(origin);
        row->layoutChannels(position);
    }
    // The button moves with its panel.
    if (button_) {
        button_->setOrigin(origin);
        button_->layout();
    }
    return true;
}
