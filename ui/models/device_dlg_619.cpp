#include "ui/models/device_dlg_619.h"

#include <algorithm>

#include "res/dialogs/device_619_dialog.h"
#include "ui/models/flat_window.h"

namespace {

constexpr int kLineChannel = 1;
constexpr int kLineLayout = kStripGainCombo;
constexpr std::size_t kHeadphoneGroup = 0;
constexpr std::size_t kControls = 1;
constexpr std::size_t kSidetoneLevel = 3;
constexpr std::size_t kChannels34Level = 4;

// The options of "Controls (A/B/C)" under which a potentiometer sets the level itself.
constexpr int kSidetoneOnPot[] = {0, 1, 5, 8};
constexpr int kChannels34OnPot[] = {1, 2, 4, 7};

MicPreStripIds lineStripIds() {
    MicPreStripIds ids;
    ids.gain = k619LineGain;
    return ids;
}

ComboWindowSpec spec619() {
    ComboWindowSpec spec;
    spec.stripFlags = kStripGainRadio | kStripPowerCheck;
    spec.stripIds = radioStripIds(k619Power, k619GainRadios);
    spec.groups = {
        {SettingsListType::Headphone, k619Headphone, k619HeadphoneLabels, k619HeadphoneGroup},
        {SettingsListType::Buttons, k619Buttons, k619ButtonLabels, k619ButtonGroup},
        {SettingsListType::System, k619System, k619SystemLabels, k619SystemGroup},
    };
    return spec;
}

template <std::size_t N>
bool contains(const int (&values)[N], int value) {
    return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

}  // namespace

DeviceDlg619::DeviceDlg619(QWidget* parent)
    : ComboGroupWindow(registerDevice619Dialog(), spec619(), parent) {
    routeStripParts(*this, lineStrip, lineStripIds(), kLineLayout);
    setCommandHandler(k619Headphone[kControls], ControlNotify::SelectionChanged, [this] {
        group(kHeadphoneGroup)[kControls].commitUserChange();
        applyControlsRule();
    });
}

void DeviceDlg619::doDataExchange(DataExchange& exchange) {
    ComboGroupWindow::doDataExchange(exchange);
    lineStrip.exchange(exchange, lineStripIds());
}

void DeviceDlg619::bindMore() {
    if (device->micPreLists.size() > kLineChannel) {
        lineStrip.attach(
            this, device,
            dynamic_cast<HBMicPreChanSettings*>(device->micPreLists[kLineChannel].get()),
            kLineChannel, kLineLayout);
        strips.push_back(&lineStrip);
    }
    applyControlsRule();
}

void DeviceDlg619::onCategoryChanged(SettingsListType category, const SettingsKey& key) {
    if (category == SettingsListType::MicPre && key.channel == kLineChannel) lineStrip.refresh();
    ComboGroupWindow::onCategoryChanged(category, key);
    if (category == SettingsListType::Headphone) applyControlsRule();
}

void DeviceDlg619::applyControlsRule() {
    std::span<DialogComboBox> headphone = group(kHeadphoneGroup);
    const int controls = headphone[kControls].optionIndex;
    const auto apply = [](DialogComboBox& level, bool onPot) {
        if (level.state() == ControlState::Hidden) return;
        level.setState(onPot ? ControlState::Disabled : ControlState::Enabled);
    };
    apply(headphone[kSidetoneLevel], contains(kSidetoneOnPot, controls));
    apply(headphone[kChannels34Level], contains(kChannels34OnPot, controls));
}
