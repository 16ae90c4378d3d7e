#pragma once

// DeviceFactoryDlg (dialog 252, "Factory Mode"): the service window of one device, offered by a
// device window while factory mode is on. It shows what the program knows of the device, reads
// and sets its serial number, and switches the packet trace, the parse trace and two finer
// traces, appending what they produce to its pane. Modeless; OK and the close box destroy it.
//
// Replies and trace texts arrive on other threads: they append to the pane text and set the
// state under the dialog's lock; timer 8 (250 ms) shows them.

#include <memory>
#include <string>

#include "comm/device_request.h"
#include "comm/parse_trace.h"
#include "settings/harbrook_device.h"
#include "ui/framework/dialog.h"

class ConMonAPI;

class DeviceFactoryDlg : public Dialog {
public:
    enum State {
        Idle = 0,
        InfoArrived = 2,
        TraceAppended = 3,
        SerialRequested = 4,
        SerialArrived = 5
    };

    explicit DeviceFactoryDlg(QWidget* parent = nullptr);
    ~DeviceFactoryDlg() override;

    // Set by the device window before create().
    HarbrookDevice* device = nullptr;
    // The link whose message trace "Debug" shows and whose EnableEventsId trace "Events"
    // switches; none: both switches do nothing.
    ConMonAPI* link = nullptr;

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(TimerId id) override;
    void doDataExchange(DataExchange& exchange) override;

    static constexpr TimerId kTimer = 8;
    static constexpr int kPeriodMs = 250;
    // The largest serial number a device stores (16 bits).
    static constexpr int kMaxSerialNumber = 65535;

private:
    struct Shared;

    DeviceMessageCallback replyCallback() const;
    TraceCallback traceCallback() const;
    void requestInfo();
    void refresh();
    void onDeviceInfo();
    void onClear();
    void onSetSerialNumber();
    void onGetSerialNumber();
    void onDebugToggle();
    void onParseToggle();
    void onEventsToggle();
    void onVenueViewTrace();

    std::shared_ptr<Shared> shared_;
    std::wstring paneText_;
    std::wstring serialText_;
    int debugOn_ = 0;
    int parseOn_ = 0;
    int eventsOn_ = 0;
    bool serialPending_ = true;
};
