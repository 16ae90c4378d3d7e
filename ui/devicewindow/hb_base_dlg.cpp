/*
 * Supplies the shared part of a live device window: its event queue, close request, layout figures
 * and version comparison, with empty defaults for the operations a subclass may override. Other
 * threads push events into the shared state and post a notice; handleSettingEvents then drains the
 * queue on the window's side and hands each event to onSettingChanged. A refresh request takes
 * another path, as a mark that stays set until takeRefreshPending collects it.
 */
#include "ui/devicewindow/hb_base_dlg.h"

#include <QFontMetrics>

#include "ui/devicewindow/window_sink.h"
#include "ui/framework/qt_text.h"

// The sink is built from state_, so the header must keep declaring state_ before sink_: members
// are initialised in declaration order.
HBBaseDlg::HBBaseDlg(int templateId, QWidget* parent)
    : Dialog(templateId, parent),
      state_(std::make_shared<SharedWindowState>(handle())),
      sink_(std::make_shared<WindowSink>(state_)) {
    setCommandHandler(kCommandFileExit, [this] { OnFileExit(); });
}

HBBaseDlg::~HBBaseDlg() = default;

void HBBaseDlg::enableNotifications(bool) {}

void HBBaseDlg::OnFileExit() {
    OnCancel();
}

void HBBaseDlg::setRefreshPending() {
    state_->events.setRefreshPending();
}

void HBBaseDlg::onCommandDone(int) {}

HBBaseDlg::ResponseCallback HBBaseDlg::noteSentChange(HarbrookDevice&, SentChanges::Change) {
    return {};
}

void HBBaseDlg::onVendorMessage(HarbrookDevice*, const HBMsgPacket&) {}

void HBBaseDlg::onMeterData(HarbrookDevice*, std::span<const std::uint8_t>) {}

void HBBaseDlg::refreshDevice() {}

bool HBBaseDlg::onVersionInfo() {
    return false;
}

void HBBaseDlg::onSettingsRead() {}

void HBBaseDlg::onSettingChanged(SettingsListType, const SettingsKey&) {}

void HBBaseDlg::setCapabilitiesBox(Dialog* box) {
    capabilitiesBox = box;
}

int HBBaseDlg::textWidth(std::wstring_view text) const {
    if (text.empty()) return 0;
    return QFontMetrics(font()).horizontalAdvance(toQString(text));
}

void HBBaseDlg::updateVUMeterInfo(const std::wstring&, const ChannelStatusInfo&) {}

void HBBaseDlg::showMeterPacket(const MeterInfo&) {}

void HBBaseDlg::animateMeters(int) {}

void HBBaseDlg::scaleWindow(int x, int y, int width, int height) {
    setGeometry(x, y, width, height);
}

void HBBaseDlg::setWindowSize(int width, int height) {
    resize(width, height);
}

// With the window's top at 100 and the first child's at 130, topMargin is 30; with bottoms at 500
// and 480, bottomMargin is 20.
int HBBaseDlg::captureLayout(const QWidget* firstChild, const QWidget* lastChild) {
    layoutRect = windowRect(this);
    layoutWidth = layoutRect.width();
    layoutHeight = layoutRect.height();
    const WindowRect first = windowRect(firstChild);
    const WindowRect last = windowRect(lastChild);
    leftMargin = firstChild != nullptr ? first.left - layoutRect.left : 0;
    topMargin = firstChild != nullptr ? first.top - layoutRect.top : 0;
    bottomMargin = lastChild != nullptr ? layoutRect.bottom - last.bottom : 0;
    return topMargin;
}

void HBBaseDlg::pushSettingEvent(const SettingEvent& event) {
    state_->events.push(event);
}

bool HBBaseDlg::postSettingEventsWaiting() const {
    return state_->notifyWindowIfDue();
}

void HBBaseDlg::handleSettingEvents() {
    // Each event is popped before it is handled, so one pushed meanwhile is picked up by the same
    // loop.
    while (const std::optional<SettingEvent> event = state_->events.pop()) {
        if (*event == kRefreshEverything) {
            setRefreshPending();  // the next 200-ms step reloads every control
        } else {
            onSettingChanged(event->category, event->key);
        }
    }
}

bool HBBaseDlg::takeRefreshPending() {
    return state_->events.takeRefreshPending();
}

bool HBBaseDlg::post(std::function<void(HBBaseDlg&)> work) const {
    return post(handle(), std::move(work));
}

// A target that is not an HBBaseDlg drops the work silently; the result speaks for the posting
// alone, not for the work having run.
bool HBBaseDlg::post(WindowHandle window, std::function<void(HBBaseDlg&)> work) {
    return postToWindow(window, [work = std::move(work)](DialogCore& target) {
        if (auto* dialog = dynamic_cast<HBBaseDlg*>(&target)) work(*dialog);
    });
}

// closeRequested is stored last, so a thread that sees it set also finds the matching close state
// and ending flag. Passing false for ending leaves an earlier true in place.
void HBBaseDlg::requestClose(CloseState state, bool ending) {
    if (ending) programEnding.store(true);
    closeState.store(state);
    closeRequested.store(true);
}

int HBBaseDlg::compareDeviceVersion(std::uint32_t versionCode) const {
    if (device == nullptr) return 0;
    // For example, 0x00050201 unpacks to major 1, minor 2, build 5.
    const FirmwareVersion code{static_cast<std::uint8_t>(versionCode & 0xFF),
                               static_cast<std::uint8_t>((versionCode >> 8) & 0xFF),
                               static_cast<std::uint16_t>(versionCode >> 16)};
    const FirmwareVersion firmware = device->getFirmwareVersion().version;
    if (code < firmware) return 1;
    if (code > firmware) return -1;
    return 0;
}

std::wstring HBBaseDlg::meterStateText() const {
    // The leading :: is needed, because the member of the same name would otherwise hide the free
    // function.
    return ::meterStateText(meterState.load());
}
