// Venue-view panels of model devices on the pattern of dialog 214: which parts a model gets,
// where its status lamps stand and what they are named, the panel's width, the device state
// that enables meters and status rows, and the lamps a channel-status record sets.

#include "ui/venue/device_panel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <memory>

#include "models/model_factory.h"
#include "models/model_makers.h"
#include "ui/venue/venue_template.h"
#include "ui/venue/venue_view_dlg.h"

namespace {

// Builds one panel at a time from a model device on an empty venue view, then reads back its
// width, labels and control states. The device's status is stored before the panel is created, so
// the panel starts in that state; later changes reach it through onSettingChanged(). Hiding meters
// or rows changes the width once renumberMeters() has run. A second build() in a test replaces the
// device and the panel, which ends the reference returned by the first.
class PanelFixture : public testing::Test {
protected:
    void SetUp() override {
        // An empty venue view: the window the pattern is measured on, without panels.
        view = new VenueViewDlg(emptyView, nullptr);
        view->create();
    }
    void TearDown() override {
        // The panel holds plain pointers to the device and the view, so it is destroyed before the
        // view closes.
        panel.reset();
        view->OnCancel();
    }

    DeviceCtrlGrpMXXX& build(const wchar_t* model, int status = 1) {
        device = createDeviceModel({L"0x1", L"dev", L"dev", model, L"", false, true});
        setStatus(status);
        panel = std::make_unique<DeviceCtrlGrpMXXX>(device.get(), view);
        panel->create(0, QPoint(0, 0), {});
        panel->renumberMeters();
        return *panel;
    }
    // Writes the device's Local setting 3 and nothing else. A panel that already exists does not
    // follow until the test calls onSettingChanged().
    void setStatus(int status) {
        device->getSettingsList(SettingsListType::Local, {-1, -1, -1})->setInt(3, status);
    }

    // The dialog works on this record itself, for example on its open flag, so the record must
    // outlive the view.
    VenueViewRecord emptyView{L"Empty", 0, false, {}};
    VenueViewDlg* view = nullptr;
    DevicePtr device;
    std::unique_ptr<DeviceCtrlGrpMXXX> panel;
};

// The names of a row's labels and the template index column (x) of each lamp, in order.
std::vector<std::wstring> names(HBBaseDlg& view, const GrpCtrlChStatus& row) {
    std::vector<std::wstring> texts;
    for (const auto& lamp : row.lamps()) {
        const QWidget* picture = lamp->controlWindow();
        // The name stands right of its lamp on the same line.
        for (QLabel* label : view.clientWidget()->findChildren<QLabel*>()) {
            // The lamp may itself be a QLabel, hence the exclusion. A lamp 16 wide at x = 10
            // accepts names at x = 11 to 41. Positions are relative to the parent, so lamp and
            // name must share one. A lamp without a name adds no entry, which makes the result
            // shorter than the row.
            if (!label->isHidden() && label != picture && label->y() == picture->y() &&
                label->x() > picture->x() && label->x() - picture->x() < picture->width() * 2)
                texts.push_back(label->text().toStdWString());
        }
    }
    return texts;
}

TEST_F(PanelFixture, StatusRowsFollowTheModelsLayout) {
    const VenueTemplateMetrics& m = venueTemplateMetrics();
    {
        auto& p = build(L"618");
        ASSERT_NE(p.txRow(), nullptr);
        ASSERT_NE(p.rxRow(), nullptr);
        EXPECT_EQ(names(*view, *p.txRow()), (std::vector<std::wstring>{L"Main", L"TB"}));
        EXPECT_EQ(names(*view, *p.rxRow()),
                  (std::vector<std::wstring>{L"HP1", L"HP2", L"HP3", L"HP4"}));
        const auto& tx = p.txRow()->lamps();
        EXPECT_EQ(tx[0]->controlWindow()->x(), tx[1]->controlWindow()->x());  // one column
        EXPECT_LT(tx[0]->controlWindow()->y(), tx[1]->controlWindow()->y());
        const int n = p.countShownMeters();
        // The status width takes the place of one strip: with n = 1 the panel is singleStatusWidth
        // wide, with n = 3 two pitches wider.
        EXPECT_EQ(p.width(), (n - 1) * m.channelPitch + m.singleStatusWidth);
        EXPECT_EQ(p.button(), nullptr);
    }
    {
        // The p of the block above dangles from here on; the block scopes keep it out of reach.
        auto& p = build(L"657");
        EXPECT_EQ(names(*view, *p.txRow()), (std::vector<std::wstring>{L"Main", L"TB1", L"TB2"}));
        EXPECT_NE(p.button(), nullptr);
    }
    {
        auto& p = build(L"8553");
        EXPECT_EQ(p.txRow(), nullptr);
        ASSERT_NE(p.rxRow(), nullptr);
        const auto& rx = p.rxRow()->lamps();
        ASSERT_EQ(rx.size(), 8u);
        for (const auto& lamp : rx)
            EXPECT_EQ(lamp->controlWindow()->x(), rx[0]->controlWindow()->x());
        EXPECT_EQ(names(*view, *p.rxRow()).front(), L"CH1");
        EXPECT_EQ(names(*view, *p.rxRow()).back(), L"CH8");
    }
    {
        auto& p = build(L"614");
        EXPECT_EQ(p.txRow(), nullptr);
        EXPECT_EQ(p.rxRow(), nullptr);
        const int n = p.countShownMeters();
        // Without status rows each meter takes one pitch, but the panel has a least width. At a
        // pitch of 30 that is 30 + 60 / 3 = 50, so one meter gives 50 and two give 60.
        EXPECT_EQ(p.width(), std::max(n * m.channelPitch, m.channelPitch + 2 * m.channelPitch / 3));
    }
}

TEST_F(PanelFixture, HidingMetersAndRowsNarrowsThePanel) {
    const VenueTemplateMetrics& m = venueTemplateMetrics();
    auto& p = build(L"618");
    for (const auto& meter : p.meters())
        meter->setActive(false);
    p.renumberMeters();
    // With no meter left the status rows still need their own width; the count does not go to
    // minus one pitch.
    EXPECT_EQ(p.width(), m.singleStatusWidth);
    p.txRow()->setActive(false);
    p.rxRow()->setActive(false);
    p.renumberMeters();
    // With nothing shown the panel keeps the same least width as a model without status rows.
    EXPECT_EQ(p.width(), m.channelPitch + 2 * m.channelPitch / 3);
    EXPECT_TRUE(p.txRow()->lamps()[0]->controlWindow()->isHidden());
}

TEST_F(PanelFixture, OnlySeveralMeterChannelsHaveCaptions) {
    for (const wchar_t* model : {L"614", L"618", L"8553", L"619A"}) {
        SCOPED_TRACE(testing::Message()
                     << "model " << QString::fromWCharArray(model).toStdString());
        auto& p = build(model);
        ASSERT_EQ(static_cast<int>(p.meters().size()), device->getMeterChannelCount());
        ASSERT_FALSE(p.meters().empty());
        // isHidden() tells whether the caption itself was hidden, even while the view's window is
        // not shown; isVisible() would also depend on the window.
        EXPECT_EQ(!p.meters()[0]->caption()->isHidden(), p.meters().size() > 1);
    }
}

TEST_F(PanelFixture, DeviceStateEnablesMetersAndRows) {
    auto& p = build(L"618", 0);
    EXPECT_EQ(p.rxRow()->state(), ControlState::Disabled);
    EXPECT_EQ(p.meters()[0]->state(), ControlState::Disabled);
    // A disconnected device disables the meters and rows inside the frame, not the frame.
    EXPECT_TRUE(p.frame()->groupBox()->isEnabled());
    setStatus(1);
    p.onSettingChanged(SettingsListType::Local);
    EXPECT_EQ(p.rxRow()->state(), ControlState::Enabled);
    EXPECT_EQ(p.meters()[0]->state(), ControlState::Enabled);
}

TEST_F(PanelFixture, ChannelStatusSetsTheLampsOfItsDirection) {
    auto& p = build(L"618");
    ChannelStatusInfo record;
    record.statusCount = 4;
    record.statuses[0] = {1, 1, 2, 0};   // Rx 1 yellow
    record.statuses[1] = {1, 0, 3, 1};   // Rx 0 red, crossed
    record.statuses[2] = {0, 1, 1, 0};   // Tx 1 green
    record.statuses[3] = {1, 12, 1, 0};  // beyond the row: ignored
    // Both rows get the whole record and pick their entries by the first value, 1 for Rx and 0 for
    // Tx. So lamp 1 ends at 2 in one row and at 1 in the other.
    p.rxRow()->applyChannelStatus(record);
    p.txRow()->applyChannelStatus(record);
    EXPECT_EQ(p.rxRow()->lamps()[1]->optionIndex, 2);
    // Status 3 with the crossed flag gives option 7, while the uncrossed statuses 2 and 1 give
    // their own numbers.
    EXPECT_EQ(p.rxRow()->lamps()[0]->optionIndex, 7);
    EXPECT_EQ(p.txRow()->lamps()[1]->optionIndex, 1);
}

TEST_F(PanelFixture, ScreenshotsForReview) {
    // Saving an image does not create missing folders, so the folder is made first.
    QDir().mkpath(QStringLiteral(VELMORA_SCREENSHOT_DIR));
    for (const wchar_t* model : {L"657", L"618", L"8553"}) {
        build(model);
        view->widget().show();
        const QString name = QString::fromWCharArray(model);
        EXPECT_TRUE(view->widget().grab().save(
            QStringLiteral(VELMORA_SCREENSHOT_DIR "/venue_panel_%1.png").arg(name)));
    }
}

TEST(VenueTemplate, PanelControlIdsWrapAfter6999) {
    int id = nextPanelControlId();
    // The counter is shared by the whole process and earlier panels have moved it, so the test
    // first runs it up to the last id before the wrap.
    while (id != 6999)
        id = nextPanelControlId();
    EXPECT_EQ(nextPanelControlId(), 6000);
    EXPECT_EQ(nextPanelControlId(), 6001);
}

}  // namespace
