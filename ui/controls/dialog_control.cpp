/*
 * Connects a window control to one setting in a device's settings list, in both directions. Loads
 * copy the list's values into optionIndex, rawValue and valueText, and the owner's
 * updateData(false) then carries them to the widgets. User changes run the other way:
 * updateData(true) fills the fields, store writes the list, and sendSetting queues the device
 * request. The list is looked up again for each access instead of being held, so the binding
 * consists only of device, type, key and setting id. Binding has to come before setState, because
 * entering Enabled already loads through it.
 */
#include "ui/controls/dialog_control.h"

#include "comm/device_requests.h"
#include "ui/controls/setting_sent.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/devicewindow/window_link.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/dialog_ids.h"
#include "ui/framework/tool_tip.h"
#include "ui/framework/widget_text.h"

namespace {

constexpr int kToolTipAutoPopMs = 8000;

}  // namespace

// A null window is skipped, so setState can pass label and unit windows that were never bound.
void DialogControl::applyState(QWidget* window, ControlState state) {
    if (window == nullptr) return;
    window->setEnabled(state == ControlState::Enabled);
    window->setVisible(state != ControlState::Hidden);
}

void DialogControl::setState(ControlState state) {
    state_ = state;
    // Setting id -1 marks a control without a setting, as attachUnbound leaves it; its fields and
    // label then stay as the window set them. The refresh is a virtual call, so a derived kind
    // also redraws itself here.
    if (state == ControlState::Enabled && settingId_ != -1) {
        refreshFromSetting();
        updateLabel();
    }
    applyState(mainWindow_, state);
    applyState(labelWindow(), state);
    applyState(unitWindow(), state);
}

void DialogControl::bind(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type,
                         int settingId, SettingsKey key) {
    settingId_ = settingId;
    owner_ = owner;
    device_ = device;
    key_ = key;
    type_ = type;
}

void DialogControl::attachTo(QWidget* window, HBBaseDlg* owner, HarbrookDevice* device,
                             SettingsListType type, int settingId, ControlState initial,
                             SettingsKey key) {
    bind(owner, device, type, settingId, key);
    // The window is set before setState, which enables and shows it. A null window keeps the one
    // bound earlier.
    if (window != nullptr) setControlWindow(window);
    setState(initial);
}

void DialogControl::attach(HBBaseDlg* owner, HarbrookDevice* device, SettingsListType type,
                           int settingId, ControlState initial, SettingsKey key) {
    bind(owner, device, type, settingId, key);
    setState(initial);
    setupToolTip();
}

void DialogControl::attachUnbound(HBBaseDlg* owner, HarbrookDevice* device, ControlState initial) {
    owner_ = owner;
    device_ = device;
    setState(initial);
    setupToolTip();
}

void DialogControl::createWindow(std::wstring_view, QRect, QWidget*, int) {}

// Only the fields and the tool tip change here; the base leaves the widget to the owner's
// updateData(false). The tool tip comes last because it takes its text from valueText.
void DialogControl::refreshFromSetting() {
    optionIndex = loadOptionIndex();
    rawValue = loadInt();
    updateValueText();
    updateToolTip();
}

void DialogControl::commitUserChange() {
    // Brings the user's choice from the widget into optionIndex; without it the previous index
    // would be stored again.
    if (owner_ != nullptr) owner_->updateData(true);
    storeOptionIndex(optionIndex);
    // The value and text are read back from the list, so they match what it really holds,
    // including when store refused the change.
    rawValue = loadInt();
    updateValueText();
    updateToolTip();
}

int DialogControl::toggleLocalFlag() {
    // Any value other than 0 becomes 0. The flag starts at 1, so the first call returns 0.
    toggleState = toggleState == 0 ? 1 : 0;
    return toggleState;
}

void DialogControl::setValueAndCommit(int index) {
    optionIndex = index;
    // The new index has to reach the widget first: commitUserChange reads the widget back and
    // would otherwise overwrite it with the old selection.
    if (owner_ != nullptr) owner_->updateData(false);
    commitUserChange();
}

void DialogControl::toggleValueAndCommit() {
    // Works as a switch between 0 and 1; any other index, such as 2, goes to 0.
    optionIndex = optionIndex == 0 ? 1 : 0;
    if (owner_ != nullptr) owner_->updateData(false);
    commitUserChange();
}

void DialogControl::reloadOptions() {}

void DialogControl::setControlWindow(QWidget* window) {
    mainWindow_ = window;
}

QWidget* DialogControl::bindWindow(DataExchange& exchange, int id) {
    // The QPointer turns null when its widget is destroyed, so a later exchange binds the
    // replacement.
    if (mainWindow_ == nullptr) mainWindow_ = exchange.control(id);
    return mainWindow_;
}

void DialogControl::exchange(DataExchange& exchange, int id) {
    bindWindow(exchange, id);
}

void DialogControl::exchangeLabel(DataExchange& exchange, int labelId, int unitId) {
    if (labelId != IDC_STATIC && ownLabel_ == nullptr) ownLabel_ = exchange.control(labelId);
    if (unitId != IDC_STATIC && ownUnit_ == nullptr) ownUnit_ = exchange.control(unitId);
}

void DialogControl::updateValueText() {
    valueText = loadText();
}

void DialogControl::setLabelWindow(QWidget* window) {
    externalLabel_ = window;
}

void DialogControl::setUnitWindow(QWidget* window) {
    externalUnit_ = window;
}

void DialogControl::setUnitText(std::wstring_view text) {
    unitText = text;
}

HBSettingsList* DialogControl::settingsList() const {
    return device_ != nullptr ? device_->getSettingsList(type_, key_) : nullptr;
}

void DialogControl::storeOptionIndex(int index) {
    store([&](HBSettingsList& list) { return list.storeOptionIndex(settingId_, index); });
}

void DialogControl::storeText(std::wstring_view text) {
    store([&](HBSettingsList& list) { return list.storeText(settingId_, text); });
}

void DialogControl::storeInt(int value) {
    store([&](HBSettingsList& list) { return list.storeInt(settingId_, value); });
}

// Common path of the three store methods: check the link, remember the old record, store, send.
// The function passed in returns the record as stored, or nothing when the list did not take the
// value.
void DialogControl::store(
    const std::function<std::optional<SettingRecord>(HBSettingsList&)>& storeInList) {
    HBSettingsList* list = settingsList();
    if (list == nullptr) return;
    // A list was found, so device_ cannot be null here.
    if (!linkTakesChanges(*device_)) {
        // The device does not answer: the change is not made, and the control shows the
        // device's value again.
        refreshFromSetting();
        // The refresh only reset the fields; this puts the old value back on the widget, over the
        // user's input.
        if (owner_ != nullptr) owner_->updateData(false);
        return;
    }
    // Has to be copied before the store, which replaces it; the owner needs the old record to show
    // the change undone.
    const std::optional<SettingRecord> replaced = list->getRecordAt(list->findIndex(settingId_));
    const std::optional<SettingRecord> stored = storeInList(*list);
    if (!stored || !replaced) return;
    sendSetting(*list, *stored, *replaced);
}

int DialogControl::loadOptionIndex() const {
    const HBSettingsList* list = settingsList();
    return list != nullptr ? list->getOptionIndex(settingId_) : 0;
}

int DialogControl::loadInt() const {
    const HBSettingsList* list = settingsList();
    return list != nullptr ? list->getInt(settingId_) : 0;
}

std::wstring DialogControl::loadText() const {
    const HBSettingsList* list = settingsList();
    return list != nullptr ? list->getText(settingId_) : std::wstring();
}

void DialogControl::updateLabel() {
    const HBSettingsList* list = settingsList();
    if (list == nullptr) return;
    const std::wstring label = list->getLabel(settingId_);
    if (label.empty()) return;
    // A control without a label window carries the label itself, as a check box does with its
    // caption.
    QWidget* target = labelWindow() != nullptr ? labelWindow() : mainWindow_.data();
    setWidgetText(target, label);
    if (!unitText.empty()) setWidgetText(unitWindow(), unitText);
}

void DialogControl::updateToolTip() {
    // During the first attach, setState gets here before the tool tip exists and returns;
    // setupToolTip then starts with the value text just loaded.
    if (toolTipMode == kToolTipNone || mainWindow_ == nullptr || toolTip_ == nullptr) return;
    toolTipText = customToolTipText.empty() ? valueText : customToolTipText;
    toolTip_->updateTipText(mainWindow_, toolTipText);
}

void DialogControl::setupToolTip() {
    if (toolTipMode == kToolTipNone || mainWindow_ == nullptr) return;
    toolTipText = customToolTipText.empty() ? valueText : customToolTipText;
    QWidget* parent = owner_ != nullptr ? static_cast<QWidget*>(owner_) : mainWindow_.data();
    // A repeated attach reuses the existing tool tip instead of creating a second one.
    if (toolTip_ == nullptr) toolTip_ = new ToolTip(parent, toolTipMode == kToolTipBalloon);
    toolTip_->addTool(mainWindow_, toolTipText);
    toolTip_->activate(true);
    toolTip_->setAutoPopDelay(kToolTipAutoPopMs);
}

void DialogControl::applyEnableRule() {
    const EnableRule& rule = enableRule;
    if (rule.type == SettingsListType::NoList || device_ == nullptr) return;
    // A mask of 0 sets no condition, and a virtual device passes with any mask. Otherwise one
    // shared bit is enough: mask 6 with capabilities 4 passes, while capabilities 1 shares no bit
    // and leaves the state as it is.
    if (rule.deviceMask != 0 && !device_->isVirtual &&
        (device_->capabilities.load() & static_cast<std::uint32_t>(rule.deviceMask)) == 0) {
        return;
    }
    const HBSettingsList* list = device_->getSettingsList(rule.type, rule.key);
    if (list == nullptr) return;
    const int value = list->getInt(rule.settingId);
    // Both limits are inclusive. With minimum 1 and maximum 3, a value of 3 gives rule.inRange and
    // 4 gives its negation.
    setState(value >= rule.minimum && value <= rule.maximum ? rule.inRange : negated(rule.inRange));
}

// The change goes to the device as a request of the setting's message, with the list's
// channel as index. The owner keeps it with the value it replaced until the device takes it (its
// reply comes back to the owner through the callback the owner gives), and shows it undone when
// the device does not. The request layer drops it for a missing, virtual or unverified device;
// the settings list keeps the new value.
void DialogControl::sendSetting(const HBSettingsList& list, const SettingRecord& stored,
                                const SettingRecord& replaced) {
    // Leaves before the owner notes the change, so a suppressed control has no pending entry
    // waiting for a reply. The value is already in the list by now.
    if (sendingSuppressed != 0) return;
    DeviceMessageCallback callback;
    if (owner_ != nullptr) {
        // The owner must note the change before the request is queued, because its callback
        // travels with the request. Without an owner the request goes out with an empty callback.
        callback = owner_->noteSentChange(
            *device_, {type_, key_, settingId_, stored.messageId, replaced, stored});
    }
    queueDeviceRequest(stored.messageId, device_, &stored, {}, list.getListChannel(),
                       std::move(callback));
    notifySettingSent(*device_, type_);
}

void DialogControl::alignTo(QWidget* window, int flags) {
    QWidget* unit = ownUnit_;
    if (window == nullptr || unit == nullptr || window->parentWidget() == nullptr) return;
    // The unit and the window may have different parents, so the unit's corner goes through global
    // coordinates into those of the window's parent, which move() expects.
    const QRect frame(window->parentWidget()->mapFromGlobal(unit->mapToGlobal(QPoint(0, 0))),
                      unit->size());
    QPoint at = window->pos();
    // With the unit at left 100 and 60 wide, a window 20 wide goes to 100 + (60 - 20) / 2 = 120.
    if ((flags & kAlignHCenter) != 0) at.setX(frame.left() + (frame.width() - window->width()) / 2);
    if ((flags & kAlignVCenter) != 0)
        at.setY(frame.top() + (frame.height() - window->height()) / 2);
    if ((flags & kAlignRightHalf) != 0) {
        // Centres in the right half and overrides kAlignHCenter when both are set: left 100, width
        // 60 and a window 20 wide give 100 + 30 + (30 - 20) / 2 = 135.
        at.setX(frame.left() + frame.width() / 2 + (frame.width() / 2 - window->width()) / 2);
    }
    window->move(at);
}

void DialogControl::setUnitWindowSize(int width, int height) {
    QWidget* unit = ownUnit_;
    if (unit == nullptr) return;
    unit->resize(width == -1 ? unit->width() : width, height == -1 ? unit->height() : height);
}
