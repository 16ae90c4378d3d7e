/*
 * Supplies the defaults a property page starts from: pages have no opinion on version or settings,
 * ignore setting changes and show meters on their own strips. The window is known through parent_,
 * which stays null until setParentDlg, so each method that reaches the window checks it first. A
 * meter toggle flips the setting through the window, then reads it back into meterCheckBox, whose
 * optionIndex switches the strips' meters and limiter lamps.
 */
#include "ui/devicebase/device_base_page.h"

#include "ui/controls/device_boxes.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/devicebase/strip_meters.h"

DeviceBasePage::DeviceBasePage(int templateId, QWidget* parent) : PropertyPage(templateId, parent) {
    // The page paints its own background in the window colour.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

HarbrookDevice* DeviceBasePage::pageDevice() const {
    return parent_ != nullptr ? parent_->device : nullptr;
}

void DeviceBasePage::setParentDlg(DeviceBaseDlg* window) {
    parent_ = window;
}

PageAnswer DeviceBasePage::versionFlags() {
    return PageAnswer::NoOpinion;
}

PageAnswer DeviceBasePage::settingsReadFlags() {
    return PageAnswer::NoOpinion;
}

bool DeviceBasePage::startUp() {
    // Calls the base class by name, so a page's OnInitDialog that returns startUp() does not call
    // itself again.
    PropertyPage::OnInitDialog();
    if (parent_ == nullptr || parent_->device == nullptr) return true;
    bindControls();
    updateData(false);
    return true;
}

void DeviceBasePage::onSettingChanged(SettingsListType, const SettingsKey&) {}

void DeviceBasePage::updateVUMeterInfo(const std::wstring&, const ChannelStatusInfo& levelBlock) {
    showLevelBlocksOnStrips(strips, levelBlock);
}

void DeviceBasePage::showMeterPacket(const MeterInfo& packet) {
    showMeterPacketOnStrips(strips, packet);
}

void DeviceBasePage::animateMeters(int tickMs) {
    if (parent_ != nullptr) animateStrips(strips, parent_->meterState.load(), tickMs);
}

void DeviceBasePage::updateControls(bool) {}

void DeviceBasePage::showPageCapabilities() {}

void DeviceBasePage::toggleAudioMeter() {
    // A page without strips must stop here, before the window's switch is flipped.
    if (strips.empty() || parent_ == nullptr) return;
    parent_->switchMeter(meterCheckBox);
    updateMeterStrips();
}

void DeviceBasePage::afterSettingChanged() {}

void DeviceBasePage::showCapabilities() {
    if (parent_ != nullptr) showCapabilitiesBox(*parent_);
}

void DeviceBasePage::updateMeterStrips() {
    if (strips.empty()) return;
    // The setting is read first because both calls below take the on or off state from
    // optionIndex; a stale index would leave the strips in the previous state.
    meterCheckBox.refreshFromSetting();
    // The check box's window shows the new value before a commit reads it back.
    updateData(false);
    enableStripMeters(strips, meterCheckBox.optionIndex != 0);
    updateStripMeterStates();
}

void DeviceBasePage::updateStripMeterStates() {
    if (parent_ != nullptr && parent_->device != nullptr) {
        applyLimiterLamps(*parent_->device, strips, meterCheckBox.optionIndex != 0);
    }
}
