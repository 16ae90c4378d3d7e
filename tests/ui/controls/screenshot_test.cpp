// Screenshots of the bound controls, a strip, a meter and the boxes, written to the build
// folder (screenshots/) for review.

#include <QComboBox>
#include <QTimer>

#include "tests/ui/controls/controls_test_support.h"
#include "ui/controls/device_boxes.h"

namespace controlstest {
namespace {

// The area of a group of controls in the window's client, with a small margin.
QRect areaOf(ControlsWindow& w, std::initializer_list<int> ids) {
    // Starts as a null rectangle: uniting it with the first geometry yields just that geometry, so
    // the area is not stretched to the client's origin.
    QRect area;
    for (const int id : ids) {
        area |= w.item(id)->geometry();
    }
    return area.adjusted(-4, -4, 4, 4);
}

TEST_F(ControlsTest, Screenshots) {
    device->system().setInt(kCheckSetting, 1);
    device->system().setInt(kStatusSetting, 2);
    device->system().setInt(kRadioSetting, 1);
    device->system().setInt(kPictureSetting, 1);
    device->micPre(0).setInt(kSourceSettingId, 1);
    // Setting 7 is the gain of source 1, selected on the line before; under another source the
    // strip would not show these 36 dB.
    device->micPre(0).setInt(7, 36);
    ControlsWindow& w = openWindow();
    w.strip.refresh();
    w.updateData(false);
    // Has to precede the reading, because the lamp ignores the flags until it is enabled. The -4
    // dB level lies above the -5 dB boundary, so the picture shows green, yellow and red.
    w.strip.meter.setLimiterState(ControlState::Enabled);
    w.strip.meter.showLevel(-4, 0, 1);
    processPendingEvents();

    saveScreenshot(w, "controls_window");
    QWidget* client = w.clientWidget();
    const struct {
        const char* name;
        // The ids stay valid as long as the kinds array, which keeps the lists' backing arrays
        // alive; an entry copied out to outlive it would dangle.
        std::initializer_list<int> ids;
    } kinds[] = {
        {"check_box", {kCheckLabelId, kCheckId}},
        {"combo_box", {kComboLabelId, kComboId}},
        {"decimal_box", {kDecimalId}},
        {"status_box", {kStatusId}},
        {"radio_group", {kRadioIds[0], kRadioIds[1], kRadioIds[2]}},
        {"colour_button", {kColorId}},
        {"momentary_button", {kMomentaryId}},
        {"picture", {kPictureId, kPictureSecondId}},
        {"mic_pre_strip", {kStripGroup}},
        {"meter", {kStripMeter, kStripLamp}},
    };
    for (const auto& kind : kinds) {
        // Grabbed from the client and not from single controls, so one picture can hold a label
        // with its box or everything a group box frames.
        const QPixmap shot = client->grab(areaOf(w, kind.ids));
        EXPECT_FALSE(shot.isNull()) << kind.name;
        shot.save(QStringLiteral(VELMORA_SCREENSHOT_DIR "/") + QString::fromLatin1(kind.name) +
                  QStringLiteral(".png"));
    }
    // Comes after the loop so that the meter picture taken there still has its colours.
    w.strip.meter.setState(ControlState::Disabled);
    saveScreenshot(*w.strip.meter.bar(), "meter_disabled");

    DeviceVersionDlg version;
    version.name = L"Name: Stage-Desk";
    version.product = L"Product: Desk";
    version.firmware = L"Firmware: 2.4.0";
    version.setModelLine(L"Harbrook 614");
    version.productVersion = L"Product Version: 1.2.0";
    version.softwareVersion = L"Software Version: 4.2.1.3";
    ASSERT_TRUE(version.create());
    version.show();
    saveScreenshot(version, "version_box");
    DeviceCapabilitiesDlg capabilities;
    capabilities.addLine(L"Audio Meter: Active");
    capabilities.addLine(L"Management IP: 192.168.1.20");
    ASSERT_TRUE(capabilities.create());
    capabilities.show();
    saveScreenshot(capabilities, "capability_box");
}

}  // namespace
}  // namespace controlstest
