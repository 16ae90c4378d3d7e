// The capability box, the capability check box and the version box. Boxes made here on the
// stack are created modeless and never destroyed as windows (a destroyed modeless window
// deletes itself).

#include "res/dialogs/device_boxes.h"

#include <QCheckBox>
#include <QTest>
#include <QTimer>

#include "tests/ui/controls/controls_test_support.h"
#include "ui/controls/device_boxes.h"

namespace controlstest {
namespace {

TEST(CapabilityLinesTest, OnlyTheLinesThatApplyInOrder) {
    CapabilityFacts facts;
    facts.options = 0x20 | 0x20000 | 0x80 | 0x1000;
    facts.capabilities = 0x200 | 0x100;
    facts.meterStateText = L"Enabled";
    facts.buildText = L"B7";
    EXPECT_EQ(capabilityLines(facts),
              (std::vector<std::wstring>{
                  L"Audio Meter: Enabled", L"Primary IP: Not Capable", L"Management IP: Enabled",
                  L"Load Audio Files: Not Capable", L"Main FPGA Build: B7"}));
    // The meter and build texts are still set from above, yet they yield no line once their option
    // bits are gone. The management line now shows the address instead of a state, even with no
    // capability bits.
    facts.options = 0x80;
    facts.capabilities = 0;
    facts.managementAddress = L"10.0.0.7";
    EXPECT_EQ(capabilityLines(facts), (std::vector<std::wstring>{L"Management IP: 10.0.0.7"}));
}

TEST(DeviceCapabilitiesDlgTest, KeepsThreeLinesAndHidesTheEmptyOnes) {
    DeviceCapabilitiesDlg box;
    box.addLine(L"Audio Meter: Active");
    ASSERT_TRUE(box.create());
    EXPECT_EQ(box.itemText(kCapabilityLine1), L"Audio Meter: Active");
    EXPECT_FALSE(box.item(kCapabilityLine1)->isHidden());
    EXPECT_TRUE(box.item(kCapabilityLine2)->isHidden());
    EXPECT_TRUE(box.item(kCapabilityLine3)->isHidden());

    // A fourth line is added on purpose: it must not push out the third.
    DeviceCapabilitiesDlg full;
    for (const wchar_t* line : {L"1", L"2", L"3", L"4"}) {
        full.addLine(line);
    }
    EXPECT_EQ(full.lines()[2], L"3");
}

TEST_F(ControlsTest, ShowCapabilitiesBoxRunsModallyAndIsKnownToTheWindow) {
    ControlsWindow& w = openWindow();
    device->options = 0x20;
    std::wstring firstLine;
    bool known = false;
    // showCapabilitiesBox blocks in its own event loop, so the checks run from a zero timer that
    // fires inside that loop. Results go into locals and are judged after the box has closed.
    QTimer::singleShot(0, [&] {
        auto* box = dynamic_cast<DeviceCapabilitiesDlg*>(w.capabilitiesBox);
        known = box != nullptr;
        if (box == nullptr) return;
        firstLine = box->itemText(kCapabilityLine1);
        // Ends the modal loop; showCapabilitiesBox returns only after this.
        box->endDialog(IDOK);
    });
    showCapabilitiesBox(w);
    EXPECT_TRUE(known);
    EXPECT_EQ(firstLine, L"Audio Meter: None");
    EXPECT_EQ(w.capabilitiesBox, nullptr);
}

TEST_F(ControlsTest, CapabilityCheckBoxShowsAndSendsTheGivenSwitch) {
    ControlsWindow& w = openWindow();
    // A second control on the same setting as the window's own check box. It is handed over as the
    // second switch with null for the first, which is why the first line is hidden.
    DialogCheckBox second;
    second.attachWithCaptionMode(&w, device.get(), SettingsListType::System, 0, kCheckSetting,
                                 ControlState::Enabled);
    DeviceCapabilitiesCheckDlg box(nullptr, &second);
    ASSERT_TRUE(box.create());
    box.show();
    EXPECT_TRUE(box.item(kCapabilityCheckFirst)->isHidden());
    EXPECT_EQ(box.itemText(kCapabilityCheckSecond), L"Mute") << "the setting's display name";
    // The setting starts at 0, so one click stores 1 and queues one request.
    clickButton(box.item(kCapabilityCheckSecond));

    EXPECT_EQ(device->system().getInt(kCheckSetting), 1);
    const std::vector<DeviceRequest> sent = takeRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].setting->id, kCheckSetting);
}

TEST(DeviceVersionDlgTest, GroupCaptionAndHiddenLines) {
    DeviceVersionDlg box;
    box.name = L"Stage-Desk";
    box.setModelLine(L"614");
    box.groupCaption = L"KVEN Information";
    // Index 1 feeds the line called Extra2; index 0 stays empty, so Extra1 is hidden.
    box.extraLines[1] = L"Build 12";
    ASSERT_TRUE(box.create());
    EXPECT_EQ(box.itemText(kVersionDanteGroup), L"KVEN Information");
    EXPECT_EQ(box.itemText(kVersionModel), L"Model: 614");
    EXPECT_TRUE(box.item(kVersionSoftwareVersion)->isHidden());
    EXPECT_TRUE(box.item(kVersionExtra1)->isHidden());
    EXPECT_FALSE(box.item(kVersionExtra2)->isHidden());

    // No caption is set, so the default group caption has to appear, and a given software version
    // makes its line visible.
    DeviceVersionDlg plain;
    plain.softwareVersion = L"4.2.1";
    ASSERT_TRUE(plain.create());
    EXPECT_EQ(plain.itemText(kVersionDanteGroup), L"Dante Information");
    EXPECT_FALSE(plain.item(kVersionSoftwareVersion)->isHidden());
}

}  // namespace
}  // namespace controlstest
