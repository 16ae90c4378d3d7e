/*
 * Declares its controls in a table at construction, then trims them to the device. bindMore counts
 * channels from the device's lists, onVersionInfo and onSettingsRead hide system rows for old
 * firmware or hardware, and layOut shrinks boxes and window to fit. The hiding steps record their
 * result in systemReduced and remoteInputsHidden, which layOut reads, so a flag must be set before
 * layOut is called.
 */
#include "ui/models/device_dlg_77x.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "models/device_option.h"
#include "res/dialogs/device_77x_dialog.h"
#include "settings/device_info_settings.h"
#include "ui/models/flat_window.h"

namespace {

constexpr int k77xStripLayout = kStripGainRadio | kStripPowerCheck;
constexpr int kSidetoneLevelId = 21;
constexpr int kSidetoneRows = 1;  // the headphone list ends with the sidetone level
constexpr FirmwareVersion kFullSystemFirmware{2, 0, 0};
constexpr FirmwareVersion kTwoDigitVersionFirmware{3, 0, 0};
constexpr std::size_t kCallIndicationRow = 1;
constexpr std::size_t kFirstRemoteInputRow = 2;

// The 778A's hardware codes with a revision text; only B and D+ have the remote inputs.
struct HardwareRevision {
    std::uint16_t code;
    const wchar_t* text;
    bool remoteInputs;
};
constexpr HardwareRevision kRevisions[] = {
    {0, L"A", false},
    {66, L"B", true},
    {68, L"D+", true},
};

}  // namespace

DeviceDlg77x::DeviceDlg77x(QWidget* parent) : TableWindow(registerDevice77xDialog(), parent) {
    constexpr SettingsListType kHeadphone = SettingsListType::Headphone;
    table.strip(strip, radioStripIds(k77xPower, k77xGainRadios), k77xStripLayout);
    table.group(std::span(routes), kHeadphone, k77xRoutes, k77xRouteLabels, k77xHeadphoneGroup,
                {.trailingRows = kSidetoneRows});
    // trailingRows keeps this last headphone row out of the route group, so the sidetone level is
    // bound separately by its setting id.
    table.setting(sidetone, kHeadphone, kSidetoneLevelId, k77xSidetone, k77xSidetoneLabel);
    table.group(std::span(buttons), SettingsListType::Buttons, k77xButtons, k77xButtonLabels,
                k77xButtonGroup);
    table.group(std::span(system), SettingsListType::System, k77xSystem, k77xSystemLabels,
                k77xSystemGroup);
}

void DeviceDlg77x::bindMore() {
    // A headphone list of five settings gives four routes. An empty list would give -1, so the
    // count is held at 0, and the sidetone level is then hidden too.
    routeCount =
        std::max(0, device->getSettingCount(SettingsListType::Headphone, {}) - kSidetoneRows);
    channelCount = std::max(device->getSettingCount(SettingsListType::Buttons, {}), routeCount);
    if (routeCount == 0) sidetone.setState(ControlState::Hidden);
}

// Returns true when device information was requested, which happens from firmware 2.0 on. Hardware
// is asked for only on a 778A, the one model whose hardware code onSettingsRead uses.
bool DeviceDlg77x::onVersionInfo() {
    VersionInfo firmware = device->getFirmwareVersion();
    const FirmwareVersion version = firmware.version;
    bool reading = false;
    if (version >= kFullSystemFirmware) {
        if (is778A()) {
            requestDeviceInfo2(DeviceInfoHardware, DeviceInfoCapabilities);
        } else {
            requestDeviceInfo(DeviceInfoCapabilities);
        }
        reading = true;
    }
    if (device->isModel(L"770A")) return reading;
    if (is778A() && version >= kTwoDigitVersionFirmware) {
        device->options.fetch_or(OptionTwoDigitMinor);
        wchar_t text[16];
        // Minor version 5 of firmware 3 becomes "05" with OptionMinorVersionOnly set and "3.05"
        // without it.
        if ((device->getOptions() & OptionMinorVersionOnly) != 0) {
            std::swprintf(text, std::size(text), L"%02d", version.minor);
        } else {
            std::swprintf(text, std::size(text), L"%d.%02d", version.major, version.minor);
        }
        firmware.text = text;
        device->setFirmwareVersion(firmware);
    }
    // A 770A has already returned above, so its system rows are not reduced here.
    if (version < kFullSystemFirmware) {
        systemReduced = true;
        remoteInputsHidden = true;
        hideSystemRows(kCallIndicationRow);
        layOut();
    }
    return reading;
}

void DeviceDlg77x::onSettingsRead() {
    DeviceBaseDlg::onSettingsRead();
    if (!is778A()) return;
    const std::uint16_t code = device->hardwareCode.load();
    const auto* revision =
        std::find_if(std::begin(kRevisions), std::end(kRevisions),
                     [code](const HardwareRevision& r) { return r.code == code; });
    if (revision != std::end(kRevisions)) device->setHardwareRevision(revision->text);
    // An unlisted code leaves the revision text alone and counts as having no remote inputs. Code
    // 0 also hides rows 2 and 3, while 66 keeps them.
    const bool remoteInputs = revision != std::end(kRevisions) && revision->remoteInputs;
    if (!remoteInputs && !remoteInputsHidden) {
        remoteInputsHidden = true;
        hideSystemRows(kFirstRemoteInputRow);
        layOut();
    }
}

bool DeviceDlg77x::is778A() const {
    return device->isModel(L"778A");
}

void DeviceDlg77x::hideSystemRows(std::size_t first) {
    for (std::size_t k = first; k < system.size(); ++k) {
        system[k].setState(ControlState::Hidden);
    }
}

void DeviceDlg77x::afterStartUp() {
    layOut();
}

// A two-channel beltpack shows the left column only and its system box ends below "Mic Kill";
// a four-channel one ends its system box below the last system row it shows.
void DeviceDlg77x::layOut() {
    QWidget* systemBox = item(k77xSystemGroup);
    std::size_t lastRow = system.size() - 1;
    // The stricter limit is tested first: two channels or old firmware end the box at row 0, even
    // when remoteInputsHidden is also set.
    if (channelCount <= 2 || systemReduced) {
        lastRow = 0;
    } else if (remoteInputsHidden) {
        lastRow = kCallIndicationRow;
    }
    if (channelCount <= 2) {
        const QWidget* box = item(k77xHeadphoneGroup);
        const QWidget* firstRoute = item(k77xRoutes[0]);
        const int margin = item(k77xRouteLabels[0])->x() - box->x();
        // The label's left margin is repeated on the right. With the box at x 10, the label at 20
        // and the combo's right() at 109, the width is 109 + 1 - 10 + 10 = 110; the 1 is needed
        // because QRect::right() is the last pixel inside.
        const int width = firstRoute->geometry().right() + 1 - box->x() + margin;
        routes[0].setUnitWindowSize(width, -1);
        buttons[0].setUnitWindowSize(width, -1);
        setWindowSize(widthToRightOf(item(k77xMicGroup), box), -1);
    }
    const int height =
        heightBetween(systemBox, item(k77xSystemLabels[0]), item(k77xSystem[lastRow]));
    // layOut runs several times, so the box is changed only when it would get shorter.
    if (height < systemBox->height()) {
        endBoxesBelow(*this, {&system[0]}, item(k77xSystemLabels[0]), item(k77xSystem[lastRow]));
    }
}
