// The device window's metering: the meter switch (system setting 18) on the Device menu and
// tool 180, the meter states 1 to 4, meter packets (message 26) shown newest-first, the level
// blocks (message 34) played while packets are not flowing, and the 4-s watchdog that falls
// back from packets to level blocks.

#include "comm/vendor_message_ids.h"
#include "models/device_option.h"
#include "res/dialogs/device_window_bars.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/devicebase/strip_meters.h"

namespace {

constexpr std::uint32_t kCapabilityVuMeter = 0x10;

}  // namespace

void DeviceBaseDlg::readMeterState() {
    if (device == nullptr || device->systemList == nullptr) return;
    const bool on = device->systemList->getInt(kMeterSwitchId) != 0;
    setMeterOn(on ? 1 : 0);
    bars_.checkCommand(kCmdAudioMeter, on);
    bars_.setButtonImage(kToolAudioMeter, on ? kImageMeterOn : kImageMeterOff);
    meterState.store(on ? MeterStateOn : MeterStateOff);
}

void DeviceBaseDlg::switchMeter(DialogControl& meterBox) {
    if (meterState.load() < MeterStateOff) return;
    // The list keeps the device's value until the box stores the new one, so the box sends the
    // change with the value it replaces: one the device refuses, or the link does not take, is
    // shown undone.
    meterBox.storeInt(meterBox.loadInt() == 0 ? 1 : 0);
    readMeterState();
}

void DeviceBaseDlg::toggleAudioMeter() {
    switchMeter(meterCheckBox_);
    updateMeterStrips();
}

void DeviceBaseDlg::showMeterSwitchUndone(const SentChanges::Change& change) {
    if (change.type != SettingsListType::System || change.settingId != kMeterSwitchId ||
        meterState.load() < MeterStateOff) {
        return;
    }
    readMeterState();
    updateMeterStrips();
}

void DeviceBaseDlg::updateMeterStrips() {
    meterCheckBox_.refreshFromSetting();
    // The check box's window shows the new value before a commit reads it back.
    updateData(false);
    enableStripMeters(strips_, meterCheckBox_.optionIndex != 0);
    updateStripMeterStates();
}

void DeviceBaseDlg::updateStripMeterStates() {
    if (device != nullptr) applyLimiterLamps(*device, strips_, meterCheckBox_.optionIndex != 0);
}

void DeviceBaseDlg::noteMeterMessage(int messageId) {
    if (messageId == SendVuMeterId) {
        if (meterOn() == 0) return;
        meterPacketCount.fetch_add(1);
        meterState.store(MeterStateActive);
        if (!meterPacketPosted_.exchange(true))
            postMessage(handle(), {kMeterPacketMessage, 0, 0, {}});
    } else if (messageId == SendVenueViewMeterId) {
        if (meterState.load() != MeterStateOn) return;
        if (!meterLevelsPosted_.exchange(true))
            postMessage(handle(), {kMeterLevelsMessage, 0, 0, {}});
    }
}

void DeviceBaseDlg::onMeterPacket() {
    meterPacketPosted_.store(false);
    if (device == nullptr || device->getMeterBacklog() == 0) return;
    showMeterPacket(device->takeLatestMeterInfo());
}

void DeviceBaseDlg::onMeterLevels() {
    meterLevelsPosted_.store(false);
    if (device == nullptr) return;
    updateVUMeterInfo(device->deviceName, device->getLatestChannelStatus());
}

void DeviceBaseDlg::meterWatchdog() {
    if (meterState.load() == MeterStateActive && meterPacketCount.load() == 0) readMeterState();
    meterPacketCount.store(0);
}

void DeviceBaseDlg::showMeterPacket(const MeterInfo& packet) {
    showMeterPacketOnStrips(strips_, packet);
}

void DeviceBaseDlg::updateVUMeterInfo(const std::wstring&, const ChannelStatusInfo& levelBlock) {
    showLevelBlocksOnStrips(strips_, levelBlock);
}

void DeviceBaseDlg::animateMeters(int tickMs) {
    animateStrips(strips_, meterState.load(), tickMs);
}

// After device information: the meter state by the device's VU-meter capability.
void DeviceBaseDlg::applyMeterCapability() {
    if (!hasModelOption(OptionAudioMeter)) return;
    if (hasCapability(kCapabilityVuMeter)) {
        meterState.store(meterOn() != 0 ? MeterStateOn : MeterStateOff);
    } else {
        meterState.store(MeterStateNotCapable);
        setMeterOn(0);
    }
}
