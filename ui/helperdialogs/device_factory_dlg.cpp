/*
 * Runs a service window for one device. Button handlers queue requests or switch traces; the
 * replies and trace texts come back through callbacks that hold Shared only weakly. Under its
 * mutex they update the device, collect text and set a state, and never touch a control. OnTimer()
 * takes the same mutex, turns the state into pane text and sets it back to Idle. The device must
 * be set before OnInitDialog(), which copies it into Shared; until then replies are dropped.
 */
#include "ui/helperdialogs/device_factory_dlg.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <mutex>
#include <vector>

#include "comm/conmon/conmon_api.h"
#include "comm/conmon/link_callbacks.h"
#include "comm/device_requests.h"
#include "comm/parse_trace.h"
#include "comm/vendor_message_ids.h"
#include "res/dialogs/factory_template.h"
#include "settings/device_info_settings.h"
#include "settings/number_format.h"
#include "settings/text_compare.h"
#include "ui/framework/data_exchange.h"
#include "ui/framework/message_box.h"
#include "ui/helperdialogs/decode_reply.h"
#include "ui/helperdialogs/device_info_text.h"

namespace {

constexpr wchar_t kTextSerialOutOfRange[] = L"The serial number must be a number from 0 to 65535.";
constexpr wchar_t kTitleSerialNumber[] = L"Serial Number";

// The device-information item of the serial number.
constexpr std::uint8_t kSerialNumberItem = 3;

}  // namespace

// What the reply and trace callbacks share with the dialog; they may outlive it.
struct DeviceFactoryDlg::Shared {
    std::mutex mutex;  // guards everything below
    HarbrookDevice* device = nullptr;
    std::wstring appended;  // trace text not yet shown
    int state = Idle;

    void onReply(const std::wstring& name, int kind, const HBMsgPacket& packet) {
        std::lock_guard lock(mutex);
        if (device == nullptr || !equalsIgnoreCase(name, device->deviceName)) return;
        decodeReplyInto(*device, kind, packet);
        // Full information and the serial number alone come back as the same kind of reply, so the
        // state tells them apart: after SerialRequested it becomes one serial line, otherwise the
        // whole description. Replies of other kinds only update the device.
        if (kind == GetDeviceInfoId) state = state == SerialRequested ? SerialArrived : InfoArrived;
    }

    void onTrace(const std::wstring& text) {
        std::lock_guard lock(mutex);
        appended += text;
        // Set only from Idle, so a trace cannot replace a reply that waits to be shown. The text
        // is kept in either case.
        if (state == Idle) state = TraceAppended;
    }
};

DeviceFactoryDlg::DeviceFactoryDlg(QWidget* parent)
    : Dialog(registerFactoryTemplate(), parent), shared_(std::make_shared<Shared>()) {
    setCommandHandler(kFactoryDeviceInfo, [this] { onDeviceInfo(); });
    setCommandHandler(kFactoryClear, [this] { onClear(); });
    setCommandHandler(kFactorySetSerial, [this] { onSetSerialNumber(); });
    setCommandHandler(kFactoryGetSerial, [this] { onGetSerialNumber(); });
    setCommandHandler(kFactoryDebug, [this] { onDebugToggle(); });
    setCommandHandler(kFactoryParse, [this] { onParseToggle(); });
    setCommandHandler(kFactoryEvents, [this] { onEventsToggle(); });
    setCommandHandler(kFactoryVenueViewTrace, [this] { onVenueViewTrace(); });
}

DeviceFactoryDlg::~DeviceFactoryDlg() {
    // The parse trace callback is global and the message trace belongs to the link, so both would
    // stay switched on after the dialog is gone.
    g_parseTraceCallback.set({});
    if (link != nullptr) {
        link->g_traceCallback.set({});
        link->traceEnableEvents = false;
    }
    // Waits for a reply being decoded; one that comes later finds no device and is dropped.
    std::lock_guard lock(shared_->mutex);
    shared_->device = nullptr;
}

void DeviceFactoryDlg::doDataExchange(DataExchange& exchange) {
    exchange.text(kFactoryPane, paneText_);
    exchange.text(kFactorySerialEdit, serialText_);
    exchange.check(kFactoryDebug, debugOn_);
    exchange.check(kFactoryParse, parseOn_);
    exchange.check(kFactoryEvents, eventsOn_);
}

bool DeviceFactoryDlg::OnInitDialog() {
    {
        // Has to come before requestInfo(), as onReply ignores everything while the device is
        // null.
        std::lock_guard lock(shared_->mutex);
        shared_->device = device;
    }
    serialText_ = L"00000";
    paneText_.clear();
    Dialog::OnInitDialog();
    requestInfo();
    setTimer(kTimer, kPeriodMs);
    return true;
}

void DeviceFactoryDlg::OnOK() {
    destroyWindow();
}

void DeviceFactoryDlg::OnCancel() {
    destroyWindow();
}

DeviceMessageCallback DeviceFactoryDlg::replyCallback() const {
    return [weak = std::weak_ptr<Shared>(shared_)](const std::wstring& name, int kind,
                                                   const HBMsgPacket& packet) {
        if (const auto shared = weak.lock()) shared->onReply(name, kind, packet);
    };
}

TraceCallback DeviceFactoryDlg::traceCallback() const {
    return [weak = std::weak_ptr<Shared>(shared_)](const std::wstring& text) {
        if (const auto shared = weak.lock()) shared->onTrace(text);
    };
}

void DeviceFactoryDlg::requestInfo() {
    const DeviceMessageCallback callback = replyCallback();
    const std::uint8_t allInformation[] = {0};  // a counted block of length 0
    // This reply only fills in the device's version data. The reply to the second request is the
    // one that makes OnTimer() write the description.
    queueDeviceRequest(GetDanteVersionsId, device, nullptr, {}, -1, callback);
    queueDeviceRequest(GetDeviceInfoId, device, nullptr, allInformation, -1, callback);
}

// Loads the controls and keeps the pane scrolled to its end.
void DeviceFactoryDlg::refresh() {
    updateData(false);
    if (auto* pane = qobject_cast<QPlainTextEdit*>(item(kFactoryPane)))
        pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
}

void DeviceFactoryDlg::OnTimer(TimerId id) {
    if (id != kTimer || device == nullptr) return;
    // Held to the end, so that no reply changes the device while its text is being built.
    std::lock_guard lock(shared_->mutex);
    paneText_ += shared_->appended;
    shared_->appended.clear();
    switch (shared_->state) {
        case InfoArrived:
            // Only the first full reply fills the edit field. A serial number of 0 leaves the
            // initial 00000 there.
            if (serialPending_) {
                if (const int serial = device->serialNumber; serial != 0)
                    serialText_ = formatPrintf(L"%d", {serial});
                serialPending_ = false;
            }
            paneText_ += buildDeviceInfoText(*device);
            break;
        case SerialArrived:
            paneText_ += L"Serial Number: " +
                         device->deviceInfoList->getText(DeviceInfoSerialNumber) + L"\r\n";
            break;
        case TraceAppended:
            break;
        default:
            // Idle or SerialRequested: the state is left alone, so a serial request still under
            // way is not forgotten.
            return;
    }
    shared_->state = Idle;
    refresh();
}

void DeviceFactoryDlg::onDeviceInfo() {
    updateData(true);
    serialText_.clear();
    refresh();
    requestInfo();
}

void DeviceFactoryDlg::onClear() {
    // refresh() loads the controls from the members, so the members first take over what the
    // controls hold now.
    updateData(true);
    paneText_.clear();
    refresh();
}

void DeviceFactoryDlg::onSetSerialNumber() {
    updateData(true);
    const int serial = parseLeadingInt(serialText_);
    // Checked before the value is split into two bytes, which would silently cut off anything
    // above 16 bits: 65536 would be sent as 0.
    if (serial < 0 || serial > kMaxSerialNumber) {
        messageBox(this, kTextSerialOutOfRange, kTitleSerialNumber, MessageBoxIcon::Exclamation);
        return;
    }
    // A counted block of three bytes: the item, then its 16-bit value, low byte first.
    const std::uint8_t data[] = {3, kSerialNumberItem, static_cast<std::uint8_t>(serial & 0xFF),
                                 static_cast<std::uint8_t>((serial >> 8) & 0xFF)};
    // For 4660 (0x1234) the block is 3, 3, 0x34, 0x12. A reply of this kind adds nothing to the
    // pane; Get Serial shows the stored value.
    queueDeviceRequest(SetDeviceInfoId, device, nullptr, data, -1, replyCallback());
}

void DeviceFactoryDlg::onGetSerialNumber() {
    updateData(true);
    serialText_.clear();
    refresh();
    {
        // The state is set before the request goes out, so that its reply is recognised. The lock
        // is released before queueing: a request that cannot be queued is answered at once on this
        // thread, and onReply takes this mutex, which is not recursive.
        std::lock_guard lock(shared_->mutex);
        shared_->state = SerialRequested;
    }
    // Length 1 and the item alone: this asks for one item, where requestInfo() sends length 0 for
    // all of them.
    const std::uint8_t data[] = {1, kSerialNumberItem};
    queueDeviceRequest(GetDeviceInfoId, device, nullptr, data, -1, replyCallback());
}

void DeviceFactoryDlg::onDebugToggle() {
    updateData(true);
    setItemText(kFactoryDebug, debugOn_ ? L"Debug On" : L"Debug Off");
    // An empty callback switches the trace off.
    if (link != nullptr) link->g_traceCallback.set(debugOn_ ? traceCallback() : TraceCallback());
}

void DeviceFactoryDlg::onParseToggle() {
    updateData(true);
    setItemText(kFactoryParse, parseOn_ ? L"Parse On" : L"Parse Off");
    // Works without a link too, as this callback is global.
    g_parseTraceCallback.set(parseOn_ ? traceCallback() : TraceCallback());
}

void DeviceFactoryDlg::onEventsToggle() {
    updateData(true);
    setItemText(kFactoryEvents, eventsOn_ ? L"Events On" : L"Events Off");
    if (link != nullptr) link->traceEnableEvents = eventsOn_ != 0;
}

void DeviceFactoryDlg::onVenueViewTrace() {
    updateData(true);
    g_traceNextChannelStatus = true;
}
