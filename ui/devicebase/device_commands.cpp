// The device window's menu and toolbar commands, its status bar and its version box.

#include <algorithm>
#include <filesystem>
#include <span>
#include <system_error>

#include "comm/conmon/conmon_api.h"
#include "comm/dante_api.h"
#include "comm/vendor_message_ids.h"
#include "files/app_folders.h"
#include "files/device_config_file.h"
#include "models/device_option.h"
#include "res/dialogs/device_window_bars.h"
#include "settings/trace.h"
#include "ui/controls/device_boxes.h"
#include "ui/devicebase/device_base_dlg.h"
#include "ui/devicebase/device_status.h"
#include "ui/framework/message_box.h"
#include "ui/framework/message_texts.h"
#include "ui/framework/shell.h"
#include "ui/helperdialogs/device_factory_dlg.h"
#include "ui/helperdialogs/loading_config_dlg.h"
#include "ui/helperdialogs/progress_dlg.h"

namespace {

// Each capability is a single bit, so several can stand in one mask without overlapping.
constexpr std::uint32_t kCapabilityManagementAddress = 0x100;
constexpr std::uint32_t kCapabilityVenueViewMeter = 0x400;
constexpr std::uint32_t kCapabilityAudioFiles = 0x800;

// Numbers of settings in the device information list; deviceInfoList is read by these, so they
// must agree with its numbering.
constexpr int kInfoSerialNumber = 3;
constexpr int kInfoPrimaryAddress = 9;
constexpr int kInfoManagementAddress = 10;
constexpr int kInfoPort = 11;

constexpr wchar_t kConfigurationFilter[] = L"Extensible Markup Language (*.xml)";
constexpr wchar_t kTextSaveFailed[] = L"The configuration could not be saved to\n";
constexpr wchar_t kTitleSaveConfiguration[] = L"Save Configuration";
constexpr wchar_t kTitleProductInfo[] = L"Online Product Info";
constexpr wchar_t kTextLoadingAudioFiles[] =
    L"Loading the following audio files:\n\nM614Message1.wav\nM614Message2.wav\n\nPlease Wait...";

// The commands that make the device do something: each is refused while the device takes no
// change, and shown disabled. Identify goes as a Dante request; the others as the controls'
// changes do.
constexpr int kIdentifyCommands[] = {kCmdIdentify, kToolIdentify};
// Menu and toolbar forms of a command are separate ids, so a command that changes the device needs
// both listed here to be held in both places.
constexpr int kChangeCommands[] = {kCmdAudioMeter,        kToolAudioMeter,    kCmdFactoryDefaults,
                                   kCmdLoadConfiguration, kCmdLoadAudioFiles, kCmdFactoryMode};

bool isOneOf(std::span<const int> commands, int command) {
    return std::ranges::find(commands, command) != commands.end();
}

// An address setting is set when it is neither empty nor "0.0.0.0".
std::wstring addressIfSet(const HarbrookDevice* device, int setting) {
    // A missing device or list reads the same as an unset address, so callers need only test for
    // an empty text.
    if (device == nullptr || device->deviceInfoList == nullptr) return {};
    std::wstring address = device->deviceInfoList->getText(setting);
    return address == L"0.0.0.0" ? std::wstring() : address;
}

// A device-information setting as text; empty without the list.
std::wstring deviceInfoText(const HarbrookDevice& device, int setting) {
    return device.deviceInfoList != nullptr ? device.deviceInfoList->getText(setting)
                                            : std::wstring();
}

std::filesystem::path configurationFolder() {
    return userProfileFolder() / "Harbrook";
}

}  // namespace

std::wstring DeviceBaseDlg::primaryControlAddress() const {
    std::wstring address = addressIfSet(device, kInfoPrimaryAddress);
    if (address.empty()) return address;
    // A non-empty address proves that device and its list exist, so they are used here without
    // another check. The port is added only when it is set and is not HTTP's default: 8080 appends
    // ":8080", while 0 and 80 append nothing.
    const int port = device->deviceInfoList->getInt(kInfoPort);
    if (port != 0 && port != 80) address += L":" + std::to_wstring(port);
    return address;
}

std::wstring DeviceBaseDlg::managementAddressText() const {
    return addressIfSet(device, kInfoManagementAddress);
}

bool DeviceBaseDlg::deviceTakesCommand(int command) const {
    // With no device or a virtual one there is no link to judge by, so no command is held back.
    // This must come first, since the last test dereferences device.
    if (device == nullptr || device->isVirtual) return true;
    // Identify needs no verified protocol, only a device that answers.
    if (isOneOf(kIdentifyCommands, command)) return linkState() != LinkDisconnected;
    // Commands in neither list, such as saving the configuration, pass whatever the link's state.
    return !isOneOf(kChangeCommands, command) || linkTakesChanges(*device);
}

void DeviceBaseDlg::holdDeviceCommands() {
    for (const std::span<const int> group :
         {std::span<const int>(kIdentifyCommands), std::span<const int>(kChangeCommands)}) {
        for (const int command : group) {
            // Hold is the inverse of what deviceTakesCommand allows, so the shown state and the
            // refusal rest on one test. The states are only as fresh as the last call, which is
            // therefore needed again after the link changes.
            bars_.holdCommand(command, !deviceTakesCommand(command));
        }
    }
}

void DeviceBaseDlg::refreshCommand() {
    refreshDevice();
    if (hasModelOption(OptionHttpApi)) requestAllDeviceInfo();
}

// Compares where the device is listed with what its information list holds and lets the link or
// the information follow. With a connected link, a stored port of 80 and a listed port of 8080,
// all device information is requested again; with a lost link the same difference makes the link
// try sooner. A connected device listed unchanged causes no traffic.
void DeviceBaseDlg::followListedAddress(const ListedAddress& listed) {
    if (!hasModelOption(OptionHttpApi) || device->deviceInfoList == nullptr) return;
    // Must be worked out before listedReachable_ is overwritten: it is true only on the change
    // from unreachable to reachable, not on each later listing.
    const bool relisted = listed.reachable && !listedReachable_;
    listedReachable_ = listed.reachable;
    if (!listed.reachable) {
        // No answer of the device where it was looked for: the poll would only time out.
        if (linkState() != LinkDisconnected) linkLost();
        return;
    }
    const HBSettingsList& info = *device->deviceInfoList;
    // A setting the model's list lacks is never filled, so it is not compared: it would ask
    // again after every change of the listed devices.
    const auto differs = [&info](int setting, const std::wstring& text) {
        return info.hasSetting(setting) && info.getStoredText(setting) != text;
    };
    const bool elsewhere = differs(kInfoPrimaryAddress, listed.ip) ||
                           differs(kInfoManagementAddress, listed.management) ||
                           (info.hasSetting(kInfoPort) && info.getInt(kInfoPort) != listed.port);
    if (linkState() == LinkDisconnected) {
        // Found answering again, or somewhere else: asked at the next tick (the relink reads the
        // device information too); else the link asks again in its time.
        if (relisted || elsewhere) link_.listedAgain();
    } else if (elsewhere) {
        requestAllDeviceInfo();
    }
}

void DeviceBaseDlg::identify() {
    // Loaded once into a local, so the null check and the call below use the same pointer even if
    // the global changes in between.
    DanteAPI* api = g_danteApi.load();
    if (api == nullptr || device == nullptr) return;
    // Identify works whatever the protocol check says: it is a Dante request.
    api->queueRequest({IdentifyDeviceId, identityOf(*device), nullptr, {}, {}, -1, {}});
}

void DeviceBaseDlg::showVersionInfo() {
    if (hasModelOption(OptionHttpApi)) {
        // On HTTP API models no Dante query is sent; the box is only marked as due.
        exchange_.set(ExchangeItem::VersionBoxDue);
        return;
    }
    // Marked before the queries go out, so that even a quick reply finds the box waited for.
    exchange_.set(ExchangeItem::VersionBoxReply);
    sendCommand(GetDanteVersionsId, {}, true);
    sendCommand(GetManufacturerInfoId, {}, true);
    if (hasModelOption(OptionDeviceInfoCommand)) {
        sendCommand(GetDeviceInfoId, {0}, true);
    } else {
        sendCommand(GetVersionId, {}, true);
    }
}

void DeviceBaseDlg::runVersionBox() {
    if (device == nullptr) return;
    DeviceVersionDlg box(this);
    box.name = L"Device Name: " + device->deviceName;
    box.product = L"Product: " + device->productName;
    box.firmware = L"Application / Main Firmware Version: " + device->getFirmwareVersion().text;
    // Index of the next free extra line. Empty texts take none, so the lines close up: without a
    // secondary version, the FPGA version lands in extraLines[0]. Once the lines are full, further
    // texts are dropped, so the order of the calls below is also their priority.
    std::size_t extra = 0;
    const auto addExtra = [&](const wchar_t* label, const std::wstring& text) {
        if (!text.empty() && extra < box.extraLines.size()) box.extraLines[extra++] = label + text;
    };
    addExtra(L"Secondary Firmware Version: ", device->getMcu2Version().text);
    addExtra(L"FPGA Firmware Version: ", device->getFpga1Version().text);
    addExtra(L"Board Revision: ", device->getHardwareRevision());
    addExtra(L"Serial Number: ", deviceInfoText(*device, kInfoSerialNumber));
    // HTTP API models get a fixed caption and family line and show the main firmware version again
    // as the product version; the others show the Dante model name and both Dante versions.
    if (hasModelOption(OptionHttpApi)) {
        box.groupCaption = L"KVEN Information";
        box.setModelLine(L"KVEN Family");
        box.productVersion = L"Firmware Version: " + device->getFirmwareVersion().text;
    } else {
        box.setModelLine(device->getDanteModelName());
        box.productVersion = L"Product Version: " + device->getDanteSecondVersion().text;
        box.softwareVersion = L"Software Version: " + device->getDanteVersion().text;
    }
    // All texts must be in place before this, since the call runs the box until it is closed.
    box.doModal();
}

void DeviceBaseDlg::showCapabilities() {
    showCapabilitiesBox(*this);
}

void DeviceBaseDlg::loadFactoryDefaults() {
    if (device == nullptr) return;
    const int answer = messageBox(
        this, kTextFactoryDefaultsPrefix + device->deviceName + kTextFactoryDefaultsSuffix,
        kTitleLoadFactoryDefaults, MessageBoxIcon::Question, MessageBoxButtons::OkCancel);
    // Anything but OK, including closing the question, sends nothing.
    if (answer == IDOK) sendCommand(LoadFactoryUserDefaultsId, {0}, false);
}

void DeviceBaseDlg::saveConfiguration() {
    if (device == nullptr) return;
    const std::filesystem::path folder = configurationFolder();
    debugPrintLine(folder.wstring());
    std::error_code error;
    // The error_code form does not throw, and the error is not looked at: if the folder cannot be
    // made, the file dialog still opens and another place can be chosen.
    std::filesystem::create_directories(folder, error);
    // The device's name is offered as the file name; an empty result means the user cancelled.
    const std::optional<std::wstring> chosen = chooseFile(
        {this, true, L"xml", kConfigurationFilter, folder.wstring(), device->deviceName});
    if (!chosen) return;
    debugPrintLine(*chosen);
    DeviceConfigFile file(*chosen, device);
    if (!file.save()) {
        // Nothing was written (the old file, if any, is whole): say so instead of nothing.
        messageBox(this, kTextSaveFailed + *chosen, kTitleSaveConfiguration, MessageBoxIcon::Stop);
    }
}

void DeviceBaseDlg::loadConfiguration() {
    if (device == nullptr) return;
    const std::filesystem::path folder = configurationFolder();
    debugPrintLine((folder / device->deviceName).wstring());
    const std::optional<std::wstring> chosen =
        chooseFile({this, false, L"xml", kConfigurationFilter, folder.wstring(), {}});
    if (!chosen) return;
    debugPrintLine(*chosen);
    DeviceConfigFile file({}, device);
    ConfigFileResult result = file.open(*chosen);
    // Compatibility is checked only on a file that opened, and an earlier error is kept for the
    // message. No setting is applied until both steps succeed, so a refused file leaves the
    // device's settings as they were.
    if (result == ConfigSuccess) result = file.checkCompatible(*device);
    if (result != ConfigSuccess) {
        messageBox(this, file.resultMessage(result), kTitleLoadConfigurationError,
                   MessageBoxIcon::Stop);
        return;
    }
    // Goes through the category numbers from 0 up to and including TedsMic; a category numbered
    // after it would not be loaded unless this bound moves too.
    for (int type = 0; type <= static_cast<int>(SettingsListType::TedsMic); ++type) {
        file.applySettingsList(static_cast<SettingsListType>(type));
    }
    // The window shows the loaded values before anything is sent. Without a load link the method
    // ends after this, with the settings changed in the program but not sent to the device.
    refreshAllCategories();
    ConfigLoadLink* link = deviceWindowServices().loadLink;
    if (link == nullptr) return;
    LoadingConfigDlg sending(*link, this);
    sending.device = device;
    sending.mode = LoadingConfigDlg::SendDevice;
    sending.doModal();
}

void DeviceBaseDlg::loadAudioFiles() {
    if (device == nullptr) return;
    if (messageBox(this, kTextLoadAudioFiles, kTitleLoadAudioFiles, MessageBoxIcon::Question,
                   MessageBoxButtons::OkCancel) != IDOK) {
        return;
    }
    // The dialog lives on the stack for the whole modal run, and its fields are filled before
    // doModal() because the work happens inside that call.
    ProgressDlg progress(this);
    progress.device = device;
    progress.mode = 1;
    progress.callbacks = deviceWindowServices().conMonLink;
    progress.caption = kTitleLoadAudioFiles;
    progress.status = kTextLoadingAudioFiles;
    progress.doModal();
}

void DeviceBaseDlg::openInBrowser(std::wstring_view address, std::wstring_view path) {
    if (address.empty() || address == L"0.0.0.0") return;
    // The slash is added here, so a path is given without a leading one; an empty path opens the
    // root of the address.
    openUrl(L"http://" + std::wstring(address) + L"/" + std::wstring(path));
}

void DeviceBaseDlg::openDeviceWebPage() {
    if (hasCapability(kCapabilityManagementAddress)) openUrl(device->getWebAddress());
}

void DeviceBaseDlg::manageInWebBrowser() {
    // With this capability the address is requested from the device instead of being taken from
    // the stored list. The exchange item is set before the request, so the reply can be told apart
    // from an ordinary read.
    if (hasCapability(kCapabilityManagementAddress)) {
        exchange_.set(ExchangeItem::WebPageAddress);
        requestDeviceInfo(6);
    } else if (hasModelOption(OptionManagementAddress)) {
        // Without the capability the address already read is opened at once; openInBrowser ignores
        // it when it is empty.
        openInBrowser(managementAddressText(), L"");
    }
}

void DeviceBaseDlg::openSt2110Interface() {
    if (hasModelOption(OptionPrimaryAddress)) openInBrowser(primaryControlAddress(), L"");
}

void DeviceBaseDlg::openProductInfo() {
    if (device != nullptr) openUrlOrShowAddress(this, device->getProductPage(), kTitleProductInfo);
}

void DeviceBaseDlg::openFactoryMode() {
    // The previous factory window is ended first, because factoryWindow_ holds just one and would
    // otherwise lose track of it.
    endFactoryWindow();
    auto* window = new DeviceFactoryDlg(this);
    // Device and link are handed over before create(), so they are there when the window
    // initialises.
    window->device = device;
    window->link = deviceWindowServices().conMonLink;
    window->create();
    window->show();
    // Centres the window on this one: a centre at x 500 and a width of 300 put its left edge at
    // 350.
    window->move(geometry().center() - QPoint(window->width() / 2, window->height() / 2));
    factoryWindow_ = window;
}

void DeviceBaseDlg::onSettingsRead() {
    // Each address button needs a way to open something: this one the model option and a stored
    // address, the web management button either the capability or its own option with an address.
    bars_.enableCommand(kToolSt2110, hasModelOption(OptionPrimaryAddress) &&
                                         !addressIfSet(device, kInfoPrimaryAddress).empty());
    bars_.enableCommand(kToolWebManagement, hasCapability(kCapabilityManagementAddress) ||
                                                (hasModelOption(OptionManagementAddress) &&
                                                 !managementAddressText().empty()));
    applyMeterCapability();
    if (device != nullptr && hasCapability(kCapabilityVenueViewMeter) &&
        linkState() == LinkConnected) {
        setDeviceState(*device, 1);
    }
    // Only ever enables the command here; a device without the capability leaves its state
    // untouched.
    if (hasCapability(kCapabilityAudioFiles)) bars_.enableCommand(kCmdLoadAudioFiles, true);
    // Posted rather than called directly, so the status bar is brought up to date after this
    // handler has returned.
    if (statusBarPresent_) postMessage(handle(), {kStatusBarMessage, 0, 0, {}});
}

void DeviceBaseDlg::updateStatusBar() {
    if (!statusBarPresent_) return;
    // An empty text gives width 0, which collapses the pane; otherwise the pane is 16 pixels wider
    // than its text, so a text of 120 makes a pane of 136.
    const auto pane = [this](int indicator, const std::wstring& text) {
        bars_.setPaneText(indicator, text);
        bars_.setPaneWidth(indicator, text.empty() ? 0 : textWidth(text) + 16, false);
    };
    bars_.setPaneText(kPaneLeft, L"");
    // An empty pane as wide as the space left of the toolbar, so that the first address begins in
    // line with it.
    bars_.setPaneWidth(kPaneLeft, toolbarLeft(), false);
    // A model without the option gets an empty text even if its list holds an address, and so no
    // pane.
    const std::wstring primary =
        hasModelOption(OptionPrimaryAddress) ? primaryControlAddress() : std::wstring();
    pane(kPanePrimaryAddress, primary.empty() ? L"" : L"PRI+CTRL IP Addr: " + primary);
    const std::wstring management =
        hasModelOption(OptionManagementAddress) ? managementAddressText() : std::wstring();
    pane(kPaneManagementAddress, management.empty() ? L"" : L"   MGMT IP Addr: " + management);
    bars_.setPaneText(kPaneRest, L"");
    bars_.setPaneWidth(kPaneRest, 0, true);
}

void DeviceBaseDlg::onStatusBarClicked() {
    // An address pane acts as the matching command does, with that command's own checks on options
    // and addresses; a click on any other pane does nothing.
    switch (bars_.lastClickedPane()) {
        case kPanePrimaryAddress:
            openSt2110Interface();
            break;
        case kPaneManagementAddress:
            manageInWebBrowser();
            break;
        default:
            break;
    }
}
