/*
 * Builds and drives the windows of one venue-view panel: frame, meter strips, status rows and
 * button. A part records the id and template index of its windows as it makes them, so that layout
 * can recompute their rectangles and the destructor can delete them. The active and enabled flags
 * combine into one ControlState, which the virtual setState passes on. Setting changes arrive
 * through onSettingChanged and refresh the bound control, while channel-status records go straight
 * to the lamps. Origin and spacing are read only when a rectangle is computed, so changing either
 * needs a layout afterwards.
 */
#include "ui/venue/group_controls.h"

#include "res/images/toolbar_bitmaps.h"
#include "res/images/venue_bitmaps.h"
#include "settings/harbrook_device.h"
#include "settings/number_format.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/devicewindow/window_link.h"
#include "ui/framework/control_builder.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/dialog_ids.h"
#include "ui/venue/venue_template.h"

namespace {

// Has -1 in all three places, for controls not tied to one channel; the gain read-out puts its
// channel in the third place instead.
constexpr SettingsKey kAllKeys{-1, -1, -1};
constexpr int kDeviceStatusSetting = 3;  // vv_device_status of the local list
constexpr int kActivateMainSetting = 2;  // of the task list

// Device-state lamp by vv_device_status: disconnected, connected, connecting, update.
constexpr int kStateBitmaps[] = {kBitmapLinkDisconnected, kBitmapLinkConnected,
                                 kBitmapLinkConnecting, kBitmapVenueStateUnknown};
// Channel-status lamp by status 0 to 3 (black, green, yellow, red), then the same crossed.
constexpr int kChannelBitmaps[] = {
    kBitmapVenueLampBlack,         kBitmapVenueLampGreen,        kBitmapVenueLampYellow,
    kBitmapVenueLampRed,           kBitmapVenueLampBlackCrossed, kBitmapVenueLampGreenCrossed,
    kBitmapVenueLampYellowCrossed, kBitmapVenueLampRedCrossed,
};

// A disabled window stays visible but greyed; only Hidden takes it off the view.
void showWindow(QWidget* window, ControlState state) {
    if (window == nullptr) return;
    window->setVisible(state != ControlState::Hidden);
    window->setEnabled(state == ControlState::Enabled);
}

}  // namespace

// --- GroupControl ----------------------------------------------------------------------------

GroupControl::GroupControl(HarbrookDevice* device, HBBaseDlg* view, int panelIndex, QPoint origin)
    : device_(device), view_(view), panelIndex_(panelIndex), origin_(origin) {}

// Runs after the derived part's members are destroyed, so the bound controls are already gone when
// their windows are deleted. An id the view answers with null is harmless, since deleting null
// does nothing.
GroupControl::~GroupControl() {
    if (view_ == nullptr) return;
    for (const Placed& placed : windows_)
        delete view_->item(placed.id);
}

// Only stores the values. The step starts at 0, which puts all columns on the same spot, so set it
// before creating or laying out meter strips.
void GroupControl::setSpacing(int step, int height) {
    step_ = step;
    height_ = height;
}

void GroupControl::create(int column) {
    column_ = column;
}

// Uses column_ for every window, whatever column each was made at. The rectangle call is virtual,
// so status rows get their own arrangement here.
void GroupControl::layout() {
    if (view_ == nullptr) return;
    for (const Placed& placed : windows_) {
        if (QWidget* window = view_->item(placed.id))
            window->setGeometry(templateItemRect(placed.index, column_));
    }
}

void GroupControl::setState(ControlState state) {
    state_ = state;
}

void GroupControl::onSettingChanged(SettingsListType) {}

void GroupControl::commitUserChange() {}

// With a step of 60 and an origin of (10, 5), column 2 moves an item 2 × 60 + 10 = 130 pixels
// right and 5 down.
QRect GroupControl::templateItemRect(int index, int column) const {
    const VenueTemplateMetrics& m = venueTemplateMetrics();
    const QRect rect = index >= 0 && index < kVenueTemplateItems ? m.first[index] : m.first[0];
    return rect.translated(column * step_ + origin_.x(), origin_.y());
}

// The enabled flag is kept while the part is hidden, so showing it again brings back its former
// enabled or greyed state.
void GroupControl::setActive(bool active) {
    active_ = active;
    applyFlags();
}

void GroupControl::setEnabled(bool enabled) {
    enabled_ = enabled;
    applyFlags();
}

// A new part is active but not enabled, so calling setActive(true) before any setEnabled gives
// Disabled. The result goes through the virtual setState to reach the part's own controls.
void GroupControl::applyFlags() {
    if (!active_)
        setState(ControlState::Hidden);
    else
        setState(enabled_ ? ControlState::Enabled : ControlState::Disabled);
}

QWidget* GroupControl::makeWindow(ControlKind kind, int id, std::wstring_view caption,
                                  std::uint32_t style, int index, int column) {
    // The template holds a plain C string and a string_view need not end in a null, so this copy
    // supplies one and must live until buildControl returns.
    const std::wstring text(caption);
    const ControlTemplate control{kind, id, text.c_str(), 0, 0, 0, 0, style};
    windows_.push_back({id, index});
    return buildControl(control, templateItemRect(index, column), *view_->clientWidget(), *view_);
}

void GroupControl::remember(int id, int index) {
    windows_.push_back({id, index});
}

// --- GrpCtrlGroup ----------------------------------------------------------------------------

void GrpCtrlGroup::create(int column) {
    if (device_ == nullptr || view_ == nullptr) return;
    GroupControl::create(column);
    // The label id follows from the panel index, 5004 for panel 3, so the panel can be worked out
    // from the id; the other windows take the next free id.
    labelId_ = 5001 + panelIndex_;
    makeWindow(ControlKind::Label, labelId_, L"", ControlStyle::Notify, kVenueDeviceLabel, 0);
    boxId_ = nextPanelControlId();
    makeWindow(ControlKind::GroupBox, boxId_, device_->getDanteName(), ControlStyle::None,
               kVenueGroupBox, 0)
        ->setFocus();
    lampId_ = nextPanelControlId();
    makeWindow(ControlKind::Picture, lampId_, L"", ControlStyle::None, kVenueStateLamp, 0);
    // The lamp picks its picture by the setting's value, so the pictures must be added in the
    // order of kStateBitmaps.
    for (const int bitmap : kStateBitmaps)
        lamp_.addBitmap(bitmap);
    lamp_.toolTipMode = kToolTipNormal;
    DataExchange exchange(*view_, false);
    lamp_.exchange(exchange, lampId_);
    lamp_.attach(view_, device_, SettingsListType::Local, kDeviceStatusSetting,
                 ControlState::Enabled, kAllKeys);
}

void GrpCtrlGroup::onSettingChanged(SettingsListType type) {
    if (type == SettingsListType::Local) lamp_.refreshFromSetting();
}

QWidget* GrpCtrlGroup::groupBox() const {
    return view_ != nullptr ? view_->item(boxId_) : nullptr;
}

// A negative argument keeps the stored value. Until a first width is given, width_ is -1 and the
// box keeps the width it has.
void GrpCtrlGroup::setSize(int width, int height) {
    QWidget* box = groupBox();
    if (box == nullptr) return;
    if (width >= 0) width_ = width;
    if (height >= 0) height_ = height;
    QRect rect = box->geometry();
    if (width_ >= 0) rect.setWidth(width_);
    box->setGeometry(rect);
    if (QWidget* lamp = view_->item(lampId_))
        lamp->move(rect.x() + rect.width() - 1 - lamp->width(), lamp->y());
}

void GrpCtrlGroup::layout() {
    // The base call puts the box back to its template width, so the stored width has to be applied
    // again afterwards, which also moves the lamp back to the right edge.
    GroupControl::layout();
    setSize(-1, -1);
}

void GrpCtrlGroup::setCaption(std::wstring_view caption) {
    if (view_ != nullptr) view_->setItemText(boxId_, caption);
}

// --- GrpCtrlMeter ----------------------------------------------------------------------------

GrpCtrlMeter::GrpCtrlMeter(HarbrookDevice* device, HBBaseDlg* view, int panelIndex, QPoint origin,
                           int channel)
    : GroupControl(device, view, panelIndex, origin), channel_(channel) {}

void GrpCtrlMeter::create(int column) {
    if (device_ == nullptr || view_ == nullptr) return;
    GroupControl::create(column);
    const int meterId = nextPanelControlId();
    makeWindow(ControlKind::Custom, meterId, L"", ControlStyle::None, kVenueMeter, column);
    std::array<int, 3> scaleIds{};
    const wchar_t* scaleTexts[] = {L"0", L"-20", L"-60"};
    for (int i = 0; i < 3; ++i) {
        scaleIds[i] = nextPanelControlId();
        makeWindow(ControlKind::Label, scaleIds[i], scaleTexts[i], ControlStyle::AlignRight,
                   kVenueScale0 + i, column);
    }
    unitId_ = nextPanelControlId();
    makeWindow(ControlKind::Label, unitId_, L"dBFS", ControlStyle::None, kVenueScaleUnit, column);
    DataExchange exchange(*view_, false);
    meter_.exchange(exchange, meterId);
    meter_.exchangeParts(exchange, IDC_STATIC, IDC_STATIC, scaleIds);
    // The level meter is given no settings list or id; only the gain read-out below is bound to a
    // setting, on the list the device names for its meters and keyed by this strip's channel.
    meter_.attachUnbound(view_, device_, ControlState::Enabled);

    editId_ = nextPanelControlId();
    makeWindow(ControlKind::Edit, editId_, L"", ControlStyle::ReadOnly | ControlStyle::AlignCenter,
               kVenueGainEdit, column);
    gain_.exchange(exchange, editId_);
    gain_.attach(view_, device_, device_->getMeterListType(), device_->getMeterSettingId(),
                 ControlState::Enabled, SettingsKey{-1, -1, channel_});
    gain_.exchange(exchange, editId_);  // the read-out shows the value, not the setting's label

    captionId_ = nextPanelControlId();
    QWidget* caption =
        makeWindow(ControlKind::Label, captionId_, formatPrintf(L"Channel %d", {channel_ + 1}),
                   ControlStyle::AlignCenter, kVenueChannelCaption, column);
    // With a single channel the caption stays hidden for good: setState leaves it alone unless the
    // device has more than one.
    if (device_->getMeterChannelCount() == 1) showWindow(caption, ControlState::Hidden);
}

QWidget* GrpCtrlMeter::caption() const {
    return view_ != nullptr ? view_->item(captionId_) : nullptr;
}

void GrpCtrlMeter::setState(ControlState state) {
    GroupControl::setState(state);
    // The meter and the gain pass the state to their own windows; the unit label and the caption
    // belong to neither and are switched here.
    meter_.setState(state);
    gain_.setState(state);
    if (view_ == nullptr) return;
    showWindow(view_->item(unitId_), state);
    if (device_ != nullptr && device_->getMeterChannelCount() > 1) showWindow(caption(), state);
}

void GrpCtrlMeter::onSettingChanged(SettingsListType type) {
    if (type == SettingsListType::MicPre || type == SettingsListType::TedsMic)
        gain_.refreshFromSetting();
}

// Position and channel are separate: once channel 0 is hidden, the strip of channel 1 can stand at
// position 0 and still show the gain and caption of channel 1.
void GrpCtrlMeter::placeMeter(int position) {
    column_ = position;
    layout();
}

// --- GrpCtrlChStatus -------------------------------------------------------------------------

GrpCtrlChStatus::GrpCtrlChStatus(HarbrookDevice* device, HBBaseDlg* view, int panelIndex,
                                 QPoint origin, ChannelRowInfo info)
    : GroupControl(device, view, panelIndex, origin), info_(std::move(info)) {}

bool GrpCtrlChStatus::usesVerticalColumn() const {
    return info_.statusMode == 3 || info_.statusMode == 4;
}

QRect GrpCtrlChStatus::templateItemRect(int index, int column) const {
    const VenueTemplateMetrics& m = venueTemplateMetrics();
    const bool inside = index >= 0 && index < kVenueTemplateItems;
    QRect rect = inside ? m.first[index] : m.first[0];
    // The second list is shifted so that the left edge of its item 0 falls on groupLeft, which
    // lines it up with a frame placed from the first list.
    if (inside && usesVerticalColumn())
        rect = m.second[index].translated(m.groupLeft - m.second[0].left(), 0);
    // The template place already suits one meter, so columns 0 and 1 add nothing; with a pitch of
    // 60, column 3 adds 2 × 60 = 120.
    const int offset = column > 0 ? (column - 1) * m.channelPitch : 0;
    return rect.translated(offset + origin().x(), origin().y());
}

void GrpCtrlChStatus::create(int column) {
    if (device_ == nullptr || view_ == nullptr || info_.names == nullptr) return;
    GroupControl::create(column);
    const int base = info_.baseIndex;
    captionId_ = nextPanelControlId();
    makeWindow(ControlKind::Label, captionId_, info_.caption, ControlStyle::None, base, column);
    lineId_ = nextPanelControlId();
    makeWindow(ControlKind::EtchedLine, lineId_, L"", ControlStyle::None, base + 1, column);
    DataExchange exchange(*view_, false);
    // From the base index the row uses +0 for the caption, +1 for the line, +2 to +11 for ten
    // lamps and from +12 for the names. Picture column 3 thus takes its lamp from base + 5 and its
    // name from base + 15.
    for (const VenuePicture& picture : placeVenuePictures(info_.count, info_.mask, *info_.names)) {
        const int lampId = nextPanelControlId();
        makeWindow(ControlKind::Picture, lampId, L"", ControlStyle::None, base + 2 + picture.column,
                   column);
        auto lamp = std::make_unique<DialogPicture>();
        // The four plain pictures must come before the four crossed ones, because
        // applyChannelStatus adds 4 to reach the crossed one.
        for (const int bitmap : kChannelBitmaps)
            lamp->addBitmap(bitmap);
        lamp->setDisabledBitmap(kBitmapVenueLampGrey);
        lamp->exchange(exchange, lampId);
        lamp->attach(view_, device_, SettingsListType::Local, -1, ControlState::Enabled, kAllKeys);
        lamp->selectBitmap(0, true);
        lamps_.push_back(std::move(lamp));
        const int nameId = nextPanelControlId();
        makeWindow(ControlKind::Label, nameId, picture.label, ControlStyle::None,
                   base + 12 + picture.column, column);
        nameIds_.push_back(nameId);
    }
    fitSeparator();
}

// Modes below 2 keep the template's line. Otherwise the line runs to the right edge of the first
// name place: with that name at x 200, 30 wide, and the line at 150, it becomes 80 long, and never
// less than 1.
void GrpCtrlChStatus::fitSeparator() {
    if (info_.statusMode < 2 || view_ == nullptr) return;
    QWidget* line = view_->item(lineId_);
    if (line == nullptr) return;
    const QRect name = templateItemRect(info_.baseIndex + 12, column_);
    line->resize(std::max(1, name.x() + name.width() - line->x()), line->height());
}

void GrpCtrlChStatus::layoutChannels(int column) {
    column_ = column;
    layout();
    // Must follow layout, which has just reset the line to its template length and set the x the
    // fitting measures from.
    fitSeparator();
}

void GrpCtrlChStatus::setState(ControlState state) {
    GroupControl::setState(state);
    if (info_.count == 0 || view_ == nullptr) return;
    showWindow(view_->item(captionId_), state);
    showWindow(view_->item(lineId_), state);
    // The names go with their lamps: a hidden row leaves no labels behind.
    for (const int id : nameIds_)
        showWindow(view_->item(id), state);
    for (const auto& lamp : lamps_)
        lamp->setState(state);
}

// The entry's channel indexes lamps_ directly, in creation order. Entries for the other direction,
// or with a channel or status out of range, are skipped, and lamps without an entry keep their
// picture. Status 2 with a flag selects 2 + 4 = 6, the crossed yellow lamp.
void GrpCtrlChStatus::applyChannelStatus(const ChannelStatusInfo& record) {
    const int entries = std::min<int>(record.statusCount, kMeterCount);
    for (int i = 0; i < entries; ++i) {
        const ChannelStatusEntry& entry = record.statuses[i];
        if (entry.direction != info_.direction || entry.channel >= 10 || entry.status > 3) continue;
        if (entry.channel >= lamps_.size()) continue;
        lamps_[entry.channel]->selectBitmap(entry.status + (entry.flags != 0 ? 4 : 0), false);
    }
}

// --- GrpCtrlButton ---------------------------------------------------------------------------

void GrpCtrlButton::create(int column) {
    if (device_ == nullptr || view_ == nullptr) return;
    GroupControl::create(column);
    const int id = 7051 + panelIndex_;
    button_.attach(view_, device_, SettingsListType::Task, kActivateMainSetting,
                   ControlState::Enabled, kAllKeys);
    button_.createWindow(L"Activate Main", templateItemRect(kVenueButton, 0), view_->clientWidget(),
                         id);
    // The button makes its own window instead of going through makeWindow, so it has to be
    // remembered here or layout and the destructor would miss it.
    remember(id, kVenueButton);
    // The rule must be in place before updateEnableState, which applies it only when it names a
    // list.
    button_.enableRule = EnableRule{SettingsListType::Buttons, kAllKeys,   16, 2, 3,
                                    ControlState::Enabled,     deviceMask_};
    updateEnableState();
}

// Records the state only; the button's visible state is set in updateEnableState.
void GrpCtrlButton::setState(ControlState state) {
    GroupControl::setState(state);
}

void GrpCtrlButton::commitUserChange() {
    button_.commitUserChange();
}

// The checks run from strongest to weakest: a missing capability hides the button even when the
// link is down, and a link that takes no changes greys it whatever the rule says. With mask 1,
// capabilities of 6 give 6 & 1 = 0 and hide it, while 5 lets it through. Virtual devices skip the
// capability check.
void GrpCtrlButton::updateEnableState() {
    if (device_ == nullptr) return;
    if (deviceMask_ != 0 && !device_->isVirtual &&
        (device_->capabilities.load() & static_cast<std::uint32_t>(deviceMask_)) == 0) {
        button_.setState(ControlState::Hidden);
        return;
    }
    // While the device takes no change the button takes none either: greyed, as the device
    // window's controls are.
    if (!linkTakesChanges(*device_)) {
        button_.setState(ControlState::Disabled);
        return;
    }
    if (button_.enableRule.type == SettingsListType::NoList)
        button_.setState(ControlState::Enabled);
    else
        button_.applyEnableRule();
}

void GrpCtrlButton::applyEnableRule() {
    updateEnableState();
}
