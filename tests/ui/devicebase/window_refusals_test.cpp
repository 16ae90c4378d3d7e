// Changes a device does not take, by the kind of control that made them: once the device's
// answer came the window shows what the device has (the mic-pre strip's gain step and slider
// drag, the meter switch, a window rule's own change, a venue view's button). And the commands
// that change a device while its link is down: held disabled, and refused on any path.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "files/venue_views.h"
#include "res/dialogs/device_834_dialog.h"
#include "res/dialogs/device_window_bars.h"
#include "settings/hb_msg_id.h"
#include "tests/ui/devicebase/device_window_stack.h"
#include "tests/ui/devicebase/meter_window.h"
#include "tests/ui/framework/screenshot.h"
#include "ui/models/device_dlg_834.h"
#include "ui/venue/venue_view_dlg.h"

namespace devicewindowtest {
namespace {

constexpr std::uint32_t kActivateMainCapability = 0x1;
constexpr int kButtonModeId = 16;  // button setting whose values 2 and 3 allow Activate Main
constexpr int kActiveModeId = 0;   // 834: the active mode

// What a case reads: the value the window shows and the one the device has.
struct Probe {
    std::function<void()> change;  // the user's change; the device refuses it
    std::function<int()> shown;
    std::function<int()> onDevice;
};

class WindowRefusalsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.stack.started()); }
    void TearDown() override {
        for (const QPointer<VenueViewDlg>& view : views_) {
            if (view != nullptr && !view->isDestroyed()) view->OnCancel();
        }
        processPendingEvents();
    }

    template <class Window>
    Window& openConnected(SimulatedDevice& simulated) {
        Window& window = env.open<Window>(env.deviceFor(simulated));
        EXPECT_TRUE(processEventsUntil([&] { return linkUp(window); }));
        processPendingEvents();
        return window;
    }

    // A venue view over the window's device, told of the settings sent and undone as the
    // device list page tells the open views.
    VenueViewDlg& openView(DeviceBaseDlg& window, SimulatedDevice& simulated) {
        records_.push_back(
            std::make_unique<VenueViewRecord>(VenueViewRecord{L"Stage", 0, false, {}}));
        VenueViewDevice entry;
        entry.identity = simulated.identity();
        entry.device = window.device;
        entry.row = 1;
        entry.column = 1;
        records_.back()->devices.push_back(entry);
        auto* view = new VenueViewDlg(*records_.back(), nullptr);
        view->create();
        view->widget().show();
        views_.push_back(view);
        HarbrookDevice* device = window.device;
        env.page.setMessageHandler(kSettingSentMessage, [view, device](const WindowMessage& m) {
            view->settingChanged(device, static_cast<SettingsListType>(m.lParam), {});
            return 0;
        });
        return *view;
    }

    DeviceWindowStack env;

private:
    std::vector<std::unique_ptr<VenueViewRecord>> records_;
    std::vector<QPointer<VenueViewDlg>> views_;
};

// The strip's gain, on the window and on the device.
int stripGain(const DialogMicPreStrip& strip, const HarbrookDevice& device) {
    return device.micPreLists[0]->getInt(strip.gainSlider.settingId());
}

// The gain option next to the device's, up when there is one.
int nextGainIndex(const HBSettingsList& list, int id) {
    const int index = list.getOptionIndex(id);
    return index + 1 < list.getOptionCount(id) ? index + 1 : index - 1;
}

void pressOrRelease(MomentaryButtonCtrl& button, bool press) {
    const QPoint centre = button.rect().center();
    QMouseEvent event(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, centre,
                      button.mapToGlobal(centre), Qt::LeftButton,
                      press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &event);
}

// One refusal of each kind of control: the change shows at once, and once the device refused
// it the window shows the device's value again. Before, the strip and the meter switch wrote
// the settings list before they sent, so the value kept as the one replaced was the new one;
// the 834's rule wrote the active mode beside the tracked change; and a venue view's change
// was kept by no window.
TEST_F(WindowRefusalsTest, EachControlKindShowsTheDevicesValueAfterARefusal) {
    const auto refuseNext = [](SimulatedDevice& simulated) {
        simulated.scriptFault(SimulatedDevice::Fault::errorCode(3));
    };
    const struct {
        const char* kind;
        std::function<Probe()> open;
    } cases[] = {
        {"mic-pre gain step button",
         [&] {
             SimulatedDevice& simulated = env.stack.addDevice(L"sim-657-step", L"657");
             MeterWindow& window = openConnected<MeterWindow>(simulated);
             const HBSettingsList& list = *window.device->micPreLists[0];
             const int id = window.strip.gainSlider.settingId();
             const bool up = nextGainIndex(list, id) > list.getOptionIndex(id);
             return Probe{
                 [&simulated, &window, up, refuseNext] {
                     refuseNext(simulated);
                     up ? window.strip.gainStepUp() : window.strip.gainStepDown();
                 },
                 [&window] { return stripGain(window.strip, *window.device); },
                 [&window, &simulated] { return stripGain(window.strip, simulated.model()); }};
         }},
        {"mic-pre slider drag",
         [&] {
             SimulatedDevice& simulated = env.stack.addDevice(L"sim-657-drag", L"657");
             MeterWindow& window = openConnected<MeterWindow>(simulated);
             return Probe{
                 [&simulated, &window, refuseNext] {
                     DialogMicPreStrip& strip = window.strip;
                     const HBSettingsList& list = *window.device->micPreLists[0];
                     const int id = strip.gainSlider.settingId();
                     const int position = strip.gainSlider.minimum() + strip.gainSlider.maximum() -
                                          list.getOptionValue(id, nextGainIndex(list, id));
                     strip.onSliderScroll(ScrollCode::ThumbTrack, position);
                     refuseNext(simulated);
                     strip.onSliderScroll(ScrollCode::ThumbPosition, position);
                 },
                 [&window] { return stripGain(window.strip, *window.device); },
                 [&window, &simulated] { return stripGain(window.strip, simulated.model()); }};
         }},
        {"meter switch",
         [&] {
             SimulatedDevice& simulated =
                 env.stack.addDevice(L"sim-657-meter", L"657", {2, 3, 0}, kVuMeterCapabilities);
             MeterWindow& window = openConnected<MeterWindow>(simulated);
             return Probe{
                 [&simulated, &window, refuseNext] {
                     refuseNext(simulated);
                     EXPECT_TRUE(window.bars().trigger(kCmdAudioMeter));
                 },
                 [&window] { return window.bars().isCommandChecked(kCmdAudioMeter) ? 1 : 0; },
                 [&simulated] {
                     return simulated.model().systemList->getInt(DeviceBaseDlg::kMeterSwitchId);
                 }};
         }},
        {"window rule (834: Disable Mode 2 makes mode 1 active)",
         [&] {
             SimulatedDevice& simulated = env.stack.addDevice(L"sim-834", L"834", {2, 3, 0});
             simulated.model().deviceSpecificList->setInt(kActiveModeId, 2);
             DeviceDlg834& window = openConnected<DeviceDlg834>(simulated);
             return Probe{
                 [&simulated, &window, refuseNext] {
                     refuseNext(simulated);
                     qobject_cast<QAbstractButton*>(window.item(k834DisableMode2))
                         ->setChecked(true);
                     window.OnCommand(k834DisableMode2, ControlNotify::Clicked);
                 },
                 [&window] { return window.device->deviceSpecificList->getInt(kActiveModeId); },
                 [&simulated] {
                     return simulated.model().deviceSpecificList->getInt(kActiveModeId);
                 }};
         }},
        {"venue view's Activate Main",
         [&] {
             SimulatedDevice& simulated =
                 env.stack.addDevice(L"sim-657-venue", L"657", {2, 3, 0}, kActivateMainCapability);
             simulated.model().buttonList->setInt(kButtonModeId, 2);
             MeterWindow& window = openConnected<MeterWindow>(simulated);
             VenueViewDlg& view = openView(window, simulated);
             DialogMomentaryButton& button = view.panels()[0]->button()->button();
             EXPECT_TRUE(button.button()->isEnabled());
             // The press is refused: Activate Main stays off. The simulated device keeps no task
             // setting; it had Activate Main off and takes nothing here.
             return Probe{[&simulated, &button, refuseNext] {
                              refuseNext(simulated);
                              pressOrRelease(*button.button(), true);
                          },
                          [&button] { return button.optionIndex; }, [] { return 0; }};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const Probe probe = c.open();
        ASSERT_EQ(probe.shown(), probe.onDevice());
        probe.change();
        EXPECT_NE(probe.shown(), probe.onDevice()) << "the change shows at once";
        // Once the refusal came (and, for a window rule, its read of the device), and later.
        processEventsUntil([&] { return probe.shown() == probe.onDevice(); });
        processEventsUntil([] { return false; }, 300);
        EXPECT_EQ(probe.shown(), probe.onDevice()) << "shown, and on the device";
    }
}

// While the device does not answer, the meter command is held disabled on the menu and the
// toolbar, as the client area is greyed, and so is a venue view's button. Run anyway (the
// command's own path), it shows no change and sends nothing; once the link is up again the
// window shows the device's value. Before, the command stayed enabled, showed the meter on,
// sent nothing and showed it off once the link was up.
TEST_F(WindowRefusalsTest, TheMeterCommandIsRefusedWhileTheLinkIsDown) {
    SimulatedDevice& simulated = env.stack.addDevice(
        L"sim-657-down", L"657", {2, 3, 0}, kVuMeterCapabilities | kActivateMainCapability);
    simulated.model().buttonList->setInt(kButtonModeId, 2);
    MeterWindow& window = openConnected<MeterWindow>(simulated);
    VenueViewDlg& view = openView(window, simulated);
    MomentaryButtonCtrl& activateMain = *view.panels()[0]->button()->button().button();
    ASSERT_TRUE(window.bars().isCommandEnabled(kCmdAudioMeter));
    ASSERT_TRUE(window.bars().isCommandEnabled(kToolAudioMeter));
    ASSERT_TRUE(activateMain.isEnabled());
    ASSERT_FALSE(window.bars().isCommandChecked(kCmdAudioMeter));
    const std::size_t sent = simulated.receivedCount(SetSystemSettingsId);

    // Silent for a refresh's three transmissions: the link goes down, and up at the next ask.
    simulated.scriptFault(SimulatedDevice::Fault::noReply(3));
    ASSERT_TRUE(window.bars().trigger(kCmdRefresh));
    ASSERT_TRUE(
        processEventsUntil([&] { return linkStateOf(*window.device) == LinkDisconnected; }));
    view.statusChanged(window.device, 0);  // as the device list page tells the open views

    EXPECT_FALSE(window.clientWidget()->isEnabled());
    EXPECT_FALSE(window.bars().isCommandEnabled(kCmdAudioMeter));
    EXPECT_FALSE(window.bars().isCommandEnabled(kToolAudioMeter));
    EXPECT_FALSE(window.bars().isCommandEnabled(kCmdFactoryDefaults));
    EXPECT_FALSE(window.bars().isCommandEnabled(kCmdIdentify));
    EXPECT_TRUE(window.bars().isCommandEnabled(kCmdRefresh)) << "reads stay allowed";
    EXPECT_FALSE(activateMain.isEnabled());
    saveScreenshot(window, "device_window_meter_command_link_down");
    EXPECT_FALSE(window.bars().trigger(kToolAudioMeter));
    window.OnCommand(kCmdAudioMeter, ControlNotify::Clicked);
    window.toggleAudioMeter();
    EXPECT_FALSE(window.bars().isCommandChecked(kCmdAudioMeter));
    EXPECT_EQ(window.bars().buttonImage(kToolAudioMeter), kImageMeterOff);
    EXPECT_EQ(window.device->systemList->getInt(DeviceBaseDlg::kMeterSwitchId), 0);

    ASSERT_TRUE(processEventsUntil([&] { return linkUp(window); }));
    view.statusChanged(window.device, 1);
    processEventsUntil([] { return false; }, 300);
    EXPECT_EQ(simulated.receivedCount(SetSystemSettingsId), sent);
    EXPECT_EQ(window.bars().isCommandChecked(kCmdAudioMeter) ? 1 : 0,
              simulated.model().systemList->getInt(DeviceBaseDlg::kMeterSwitchId));
    EXPECT_TRUE(window.bars().isCommandEnabled(kCmdAudioMeter));
    EXPECT_TRUE(window.bars().isCommandEnabled(kToolAudioMeter));
    EXPECT_TRUE(activateMain.isEnabled());
}

}  // namespace
}  // namespace devicewindowtest
