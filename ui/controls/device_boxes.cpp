/*
 * Fills and runs small modal boxes that show or switch what a device reports. For the capability
 * box, data flows one way: capabilityFactsOf copies the facts out of the window and its device,
 * capabilityLines turns them into text, and addLine stores them before the box opens. The check
 * box variant works on controls lent by the caller and commits each click at once. In all three
 * dialogs OnInitDialog settles which items are visible from state set beforehand, and then calls
 * the base.
 */
#include "ui/controls/device_boxes.h"

#include "res/dialogs/device_boxes.h"
#include "ui/devicewindow/hb_base_dlg.h"
#include "ui/framework/data_exchange.h"

namespace {

// Entry i shows lines_[i], so the order and length of this table must match that array.
constexpr std::array<int, 3> kLineIds = {kCapabilityLine1, kCapabilityLine2, kCapabilityLine3};
constexpr std::array<int, 4> kExtraIds = {kVersionExtra1, kVersionExtra2, kVersionExtra3,
                                          kVersionExtra4};

// Device options and capability bits the capability box reads.
constexpr std::uint32_t kOptionAudioMeter = 0x20;
constexpr std::uint32_t kOptionManagementAddress = 0x80;
constexpr std::uint32_t kOptionAudioFiles = 0x1000;
constexpr std::uint32_t kOptionPrimaryAddress = 0x20000;
// These bits are tested against the capabilities word, not the options word. One line can need
// both: option 0x1000 makes the audio files line appear, and capability 0x800 makes it read
// "Enabled".
constexpr std::uint32_t kCapabilityManagementIp = 0x100;
constexpr std::uint32_t kCapabilityMainFpgaBuild = 0x200;
constexpr std::uint32_t kCapabilityAudioFiles = 0x800;

// Device-information settings.
constexpr int kInfoBuildText = 8;
constexpr int kInfoPrimaryAddress = 9;
constexpr int kInfoManagementAddress = 10;

}  // namespace

// --- DeviceCapabilitiesDlg -----------------------------------------------------------------

DeviceCapabilitiesDlg::DeviceCapabilitiesDlg(QWidget* parent)
    : DeviceBaseCapabilitiesDlg((registerDeviceCapabilitiesDialog(), kDeviceCapabilitiesTemplate),
                                parent) {}

// An empty text leaves its slot free, so the next call fills the same line.
void DeviceCapabilitiesDlg::addLine(std::wstring_view text) {
    for (std::wstring& line : lines_) {
        if (line.empty()) {
            line = text;
            return;
        }
    }
}

void DeviceCapabilitiesDlg::doDataExchange(DataExchange& exchange) {
    for (std::size_t i = 0; i < kLineIds.size(); ++i) {
        exchange.text(kLineIds[i], lines_[i]);
    }
}

bool DeviceCapabilitiesDlg::OnInitDialog() {
    // Visibility is decided once, as the box opens, so the lines have to be added before doModal.
    for (std::size_t i = 0; i < kLineIds.size(); ++i) {
        showItem(kLineIds[i], !lines_[i].empty());
    }
    return Dialog::OnInitDialog();
}

// --- DeviceCapabilitiesCheckDlg ------------------------------------------------------------------

DeviceCapabilitiesCheckDlg::DeviceCapabilitiesCheckDlg(DialogCheckBox* first,
                                                       DialogCheckBox* second, QWidget* parent)
    : DeviceBaseCapabilitiesDlg(
          (registerDeviceCapabilitiesCheckDialog(), kDeviceCapabilitiesCheckTemplate), parent),
      first_(first),
      second_(second) {
    // The handler keeps the bare pointer, so the caller's check boxes must outlive this dialog.
    // The exchange runs first to bring the clicked state into optionIndex, which the commit then
    // works from.
    const auto onClick = [this](int id, DialogCheckBox* box) {
        setCommandHandler(id, [this, box] {
            updateData(true);
            box->commitUserChange();
        });
    };
    if (first_ != nullptr) onClick(kCapabilityCheckFirst, first_);
    if (second_ != nullptr) onClick(kCapabilityCheckSecond, second_);
}

// The given check boxes' option indexes move in and out of this box's buttons.
void DeviceCapabilitiesCheckDlg::doDataExchange(DataExchange& exchange) {
    if (first_ != nullptr) exchange.check(kCapabilityCheckFirst, first_->optionIndex);
    if (second_ != nullptr) exchange.check(kCapabilityCheckSecond, second_->optionIndex);
}

bool DeviceCapabilitiesCheckDlg::OnInitDialog() {
    const auto setUp = [this](int id, DialogCheckBox* box) {
        if (box == nullptr) {
            showItem(id, false);
            return;
        }
        // The window must be set first: DialogCheckBox::reloadOptions does nothing while it has
        // none.
        box->setControlWindow(item(id));
        box->reloadOptions();
    };
    setUp(kCapabilityCheckFirst, first_);
    setUp(kCapabilityCheckSecond, second_);
    return Dialog::OnInitDialog();
}

// --- DeviceVersionDlg ----------------------------------------------------------------------------

DeviceVersionDlg::DeviceVersionDlg(QWidget* parent)
    : Dialog((registerDeviceVersionDialog(), kDeviceVersionTemplate), parent) {}

void DeviceVersionDlg::setModelLine(std::wstring_view text) {
    model = L"Model: " + std::wstring(text);
}

void DeviceVersionDlg::doDataExchange(DataExchange& exchange) {
    exchange.text(kVersionName, name);
    exchange.text(kVersionProduct, product);
    exchange.text(kVersionFirmware, firmware);
    exchange.text(kVersionModel, model);
    exchange.text(kVersionProductVersion, productVersion);
    exchange.text(kVersionSoftwareVersion, softwareVersion);
    for (std::size_t i = 0; i < kExtraIds.size(); ++i) {
        exchange.text(kExtraIds[i], extraLines[i]);
    }
}

// Only the software version and the extra lines are hidden when empty; the other items are left as
// they are.
bool DeviceVersionDlg::OnInitDialog() {
    setItemText(kVersionDanteGroup, groupCaption.empty() ? L"Dante Information" : groupCaption);
    for (std::size_t i = 0; i < kExtraIds.size(); ++i) {
        showItem(kExtraIds[i], !extraLines[i].empty());
    }
    showItem(kVersionSoftwareVersion, !softwareVersion.empty());
    return Dialog::OnInitDialog();
}

// --- The capability box of a device --------------------------------------------------------------

std::vector<std::wstring> capabilityLines(const CapabilityFacts& f) {
    // The order is a priority, since the box keeps three lines. Options 0x210A0 (0x20, 0x80,
    // 0x1000 and 0x20000) give at least four lines: meter, primary IP, management IP and audio
    // files, of which the last is dropped by addLine.
    std::vector<std::wstring> lines;
    if ((f.options & kOptionAudioMeter) != 0) lines.push_back(L"Audio Meter: " + f.meterStateText);
    if ((f.options & kOptionPrimaryAddress) != 0) {
        lines.push_back(L"Primary IP: " + (f.primaryAddress.empty() ? std::wstring(L"Not Capable")
                                                                    : f.primaryAddress));
    }
    if ((f.options & kOptionManagementAddress) != 0) {
        // The capability bit wins over the address: a device with bit 0x100 reads "Enabled" even
        // if an address is stored, and the address shows only when the bit is clear.
        const std::wstring state = (f.capabilities & kCapabilityManagementIp) != 0 ? L"Enabled"
                                   : !f.managementAddress.empty() ? f.managementAddress
                                                                  : L"Not Capable";
        lines.push_back(L"Management IP: " + state);
    }
    if ((f.options & kOptionAudioFiles) != 0) {
        lines.push_back(
            std::wstring(L"Load Audio Files: ") +
            ((f.capabilities & kCapabilityAudioFiles) != 0 ? L"Enabled" : L"Not Capable"));
    }
    // This line depends on a capability bit alone; no option has to be set for it.
    if ((f.capabilities & kCapabilityMainFpgaBuild) != 0) {
        lines.push_back(L"Main FPGA Build: " + f.buildText);
    }
    return lines;
}

CapabilityFacts capabilityFactsOf(const HBBaseDlg& window) {
    CapabilityFacts facts;
    facts.meterStateText = window.meterStateText();
    const HarbrookDevice* device = window.device;
    // Without a device both words stay 0, so capabilityLines returns no lines and the meter text
    // goes unused.
    if (device == nullptr) return facts;
    facts.options = device->getOptions();
    // Loaded once, so the bits tested for one box all come from the same moment.
    facts.capabilities = device->capabilities.load();
    // Without the information list the addresses stay empty and their lines, if the options ask
    // for them, fall back to "Not Capable" unless a capability bit says otherwise.
    if (const HBSettingsList* info = device->getSettingsList(SettingsListType::DeviceInfo, {})) {
        facts.primaryAddress = info->getStoredText(kInfoPrimaryAddress);
        facts.managementAddress = info->getStoredText(kInfoManagementAddress);
        facts.buildText = info->getStoredText(kInfoBuildText);
    }
    return facts;
}

void showCapabilitiesBox(HBBaseDlg& window) {
    DeviceCapabilitiesDlg box(&window);
    for (const std::wstring& line : capabilityLines(capabilityFactsOf(window))) {
        box.addLine(line);
    }
    window.setCapabilitiesBox(&box);
    box.doModal();
    // The box lives on this stack frame, so the window must forget it before the function returns
    // or it would keep a dangling pointer.
    window.setCapabilitiesBox(nullptr);
}
