// The factory dialog: what opening it asks and shows, the serial number's "Set" and "Get", the
// trace switch, and the device-information text.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <vector>

#include "comm/conmon/conmon_api.h"
#include "comm/dante_api.h"
#include "comm/vendor_message_ids.h"
#include "models/model_factory.h"
#include "settings/current_device.h"
#include "tests/ui/framework/gui_test_support.h"
#include "tests/ui/helperdialogs/dialog_test_support.h"
#include "ui/helperdialogs/device_factory_dlg.h"
#include "ui/helperdialogs/device_info_text.h"

namespace {

class FactoryDlgTest : public testing::Test {
protected:
    void SetUp() override {
        g_danteApi = &api;
        device = createDeviceModel(
            {L"Harbrook", L"desk", L"desk", L"614", L"Interpreter's Console", false, true});
        g_currentDevice = nullptr;
        device->protocolSupported = true;
        device->serialNumber = 1234;
        dialog = new DeviceFactoryDlg;
        dialog->device = device.get();
        dialog->link = &link;
        ASSERT_TRUE(dialog->create());
        dialog->show();
    }
    void TearDown() override {
        if (dialog != nullptr) dialog->destroyWindow();
        processPendingEvents();
        g_danteApi = nullptr;
    }

    // Takes the queued requests, in order.
    std::vector<DeviceRequest> takeRequests() {
        std::vector<DeviceRequest> taken;
        while (auto popped = api.requestQueue.pop())
            taken.push_back(*popped);
        return taken;
    }

    // Answers a request with the transport's time-out reply (the device's facts stay as the
    // device object holds them).
    static void answer(const DeviceRequest& request) { failRequest(request); }

    // The pane as shown (the text control shows line ends as "\n").
    std::wstring pane() const { return dialog->itemText(kPane); }
    std::wstring serial() const { return dialog->itemText(kSerial); }

    static constexpr int kPane = 2115;
    static constexpr int kSerial = 2118;

    DanteAPI api;
    ConMonAPI link;  // not started: the dialog only sets its callback slots
    CallbackSlot<TraceCallback>& g_traceCallback = link.g_traceCallback;
    DevicePtr device;
    DeviceFactoryDlg* dialog = nullptr;
    RecordedBoxes boxes;
};

TEST_F(FactoryDlgTest, OpeningShowsTheDeviceAndFillsTheSerialOnce) {
    std::vector<DeviceRequest> requests = takeRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, GetDanteVersionsId);
    EXPECT_EQ(requests[1].kind, GetDeviceInfoId);
    EXPECT_EQ(requests[1].data, std::vector<std::uint8_t>{0});
    EXPECT_EQ(serial(), L"00000");
    answer(requests[1]);
    ASSERT_TRUE(processEventsUntil([&] { return !pane().empty(); }));
    EXPECT_EQ(serial(), L"1234");
    EXPECT_EQ(pane().rfind(L"Device Information:\n    Device Name: desk\n", 0), 0u);
    saveScreenshot(*dialog, "factory");

    // "Device Info" again: the sections again, the field no more.
    dialog->OnCommand(2116, ControlNotify::Clicked);
    EXPECT_EQ(serial(), L"");
    requests = takeRequests();
    ASSERT_EQ(requests.size(), 2u);
    const std::size_t before = pane().size();
    answer(requests[1]);
    ASSERT_TRUE(processEventsUntil([&] { return pane().size() > before; }));
    EXPECT_EQ(serial(), L"");
}

TEST_F(FactoryDlgTest, SetSendsTheSerialNumberAndRefusesOneOutOfRange) {
    takeRequests();
    dialog->setItemText(kSerial, L"12345");
    dialog->OnCommand(2119, ControlNotify::Clicked);
    std::vector<DeviceRequest> requests = takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, SetDeviceInfoId);
    EXPECT_EQ(requests[0].data, (std::vector<std::uint8_t>{3, 3, 0x39, 0x30}));

    for (const wchar_t* text : {L"70000", L"-1"}) {
        dialog->setItemText(kSerial, text);
        dialog->OnCommand(2119, ControlNotify::Clicked);
        EXPECT_TRUE(api.requestQueue.empty()) << "serial " << testing::PrintToString(text);
    }
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

TEST_F(FactoryDlgTest, GetAsksForTheSerialAndAppendsIt) {
    takeRequests();
    dialog->OnCommand(2122, ControlNotify::Clicked);
    EXPECT_EQ(serial(), L"");
    std::vector<DeviceRequest> requests = takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, GetDeviceInfoId);
    EXPECT_EQ(requests[0].data, (std::vector<std::uint8_t>{1, 3}));
    device->deviceInfoList->setText(3, L"04321");
    answer(requests[0]);
    ASSERT_TRUE(processEventsUntil([&] { return !pane().empty(); }));
    EXPECT_EQ(pane(), L"Serial Number: 04321\n");
}

TEST_F(FactoryDlgTest, TheDebugSwitchTracesIntoThePaneUntilTheDialogCloses) {
    dialog->setItemText(2123, L"");
    dialog->OnCommand(2123, ControlNotify::Clicked);  // not checked: stays off
    EXPECT_FALSE(g_traceCallback.get());
    qobject_cast<QAbstractButton*>(dialog->item(2123))->setChecked(true);
    dialog->OnCommand(2123, ControlNotify::Clicked);
    EXPECT_EQ(dialog->itemText(2123), L"Debug On");
    ASSERT_TRUE(g_traceCallback.get());
    g_traceCallback.get()(L"Tx Device: desk\r\n");
    ASSERT_TRUE(processEventsUntil([&] { return !pane().empty(); }));
    EXPECT_EQ(pane(), L"Tx Device: desk\n");
    dialog->destroyWindow();
    dialog = nullptr;
    processPendingEvents();
    EXPECT_FALSE(g_traceCallback.get());
}

TEST(DeviceInfoText, CapabilityAndOptionLines) {
    DevicePtr device =
        createDeviceModel({L"Harbrook", L"desk", L"desk", L"614", L"P", false, true});
    g_currentDevice = nullptr;
    device->capabilities = 0x1 | 0x40 | 0x100;
    device->managementAddress = 0xC0A80102;
    const std::wstring text = buildDeviceInfoText(*device);
    EXPECT_NE(text.find(L"\r\nCapabilities:\r\n    Device Specific 1\r\n    Keep Alive Version "
                        L"2\r\n    Management IP: http://192.168.1.2\r\n\r\n"),
              std::wstring::npos)
        << testing::PrintToString(text);
    device->capabilities = 0;
    EXPECT_NE(buildDeviceInfoText(*device).find(L"\r\nNo Capabilities Found\r\n"),
              std::wstring::npos);
}

}  // namespace
