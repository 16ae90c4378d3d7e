/*
 * Builds the device, the dialog and the fixture that the control tests share. Tables describe the
 * dialog template and the setting records; the device's constructor loads the records into its
 * lists, and the window's constructor registers the template and ties control notifications to
 * commits. Opening the window then binds widgets, attaches controls to settings and writes the
 * values out, in that order. The fixture publishes its request queue through a global pointer, so
 * the window has to be destroyed before that pointer is cleared and the device goes.
 */
#include "tests/ui/controls/controls_test_support.h"

#include <QCoreApplication>
#include <QTest>
#include <array>

#include "res/images/lamp_bitmaps.h"
#include "ui/devicewindow/window_link.h"
#include "ui/framework/dialog_ids.h"
#include "ui/framework/dialog_units.h"
#include "ui/framework/template_registry.h"

namespace controlstest {

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kControls[] = {
    {K::GroupBox, kKindsGroup, L"Controls", 7, 7, 180, 153, S::None},
    {K::Label, kCheckLabelId, L"Mute", 14, 20, 40, 8, S::None},
    {K::CheckBox, kCheckId, L"", 60, 19, 60, 10, S::None},
    {K::Label, kComboLabelId, L"Level", 14, 36, 40, 8, S::None},
    {K::ComboBox, kComboId, L"", 60, 34, 80, 60, S::None},
    {K::Label, IDC_STATIC, L"Trim", 14, 52, 40, 8, S::None},
    {K::Edit, kDecimalId, L"", 60, 50, 50, 12, S::None},
    {K::Label, IDC_STATIC, L"State", 14, 68, 40, 8, S::None},
    {K::Edit, kStatusId, L"", 60, 66, 60, 12, S::ReadOnly},
    {K::Label, IDC_STATIC, L"Mode", 14, 85, 40, 8, S::None},
    {K::RadioButton, kRadioIds[0], L"", 60, 84, 36, 10, S::Group},
    {K::RadioButton, kRadioIds[1], L"", 98, 84, 36, 10, S::None},
    {K::RadioButton, kRadioIds[2], L"", 136, 84, 44, 10, S::None},
    {K::Label, IDC_STATIC, L"Colour", 14, 102, 40, 8, S::None},
    {K::PushButton, kColorId, L"", 60, 99, 50, 14, S::None},
    {K::Label, IDC_STATIC, L"Talk", 14, 120, 40, 8, S::None},
    {K::Label, IDC_STATIC, L"Lamps", 14, 138, 40, 8, S::None},
    {K::Picture, kPictureId, L"", 60, 134, 18, 14, S::None},
    {K::Picture, kPictureSecondId, L"", 84, 134, 18, 14, S::None},

    {K::GroupBox, kStripGroup, L"Channel 1", 194, 7, 130, 180, S::None},
    {K::Label, IDC_STATIC, L"Source", 201, 20, 30, 8, S::None},
    {K::ComboBox, kStripSource, L"", 234, 18, 84, 60, S::None},
    {K::CheckBox, kStripPower, L"Phantom", 201, 36, 55, 10, S::None},
    {K::CheckBox, kStripFilter, L"High-pass", 260, 36, 58, 10, S::None},
    {K::CheckBox, kStripPerSourcePower + 0, L"", 201, 50, 12, 10, S::None},
    {K::CheckBox, kStripPerSourcePower + 1, L"", 215, 50, 12, 10, S::None},
    {K::CheckBox, kStripPerSourcePower + 2, L"", 229, 50, 12, 10, S::None},
    {K::CheckBox, kStripPerSourcePower + 3, L"", 243, 50, 12, 10, S::None},
    {K::CheckBox, kStripPerSourcePower + 4, L"", 257, 50, 12, 10, S::None},
    {K::CheckBox, kStripPerSourcePower + 5, L"", 271, 50, 12, 10, S::None},
    {K::CheckBox, kStripPerSourcePower + 6, L"", 285, 50, 12, 10, S::None},
    {K::CheckBox, kStripPerSourcePower + 7, L"", 299, 50, 12, 10, S::None},
    {K::Custom, kStripLamp, L"", 262, 66, 10, 6, S::None},
    {K::Slider, kStripGain, L"", 204, 76, 20, 80, S::Vertical},
    {K::Label, kStripSliderMax, L"", 226, 76, 24, 8, S::None},
    {K::Label, kStripSliderCentre, L"0", 226, 112, 24, 8, S::None},
    {K::Label, kStripSliderMin, L"", 226, 148, 24, 8, S::None},
    {K::Custom, kStripMeter, L"", 262, 76, 10, 80, S::None},
    {K::Edit, kStripGainText, L"", 201, 164, 40, 12, S::ReadOnly},
    {K::PushButton, kStripGainUp, L"+", 244, 164, 16, 12, S::None},
    {K::PushButton, kStripGainDown, L"-", 262, 164, 16, 12, S::None},
};
// clang-format on

constexpr DialogTemplate kTemplate{kTemplateId, L"Controls", 330, 194, kControls};

// Option tables.
constexpr std::int32_t kOnOff[] = {0, 1};
// Value and label tables pair up by index, so a change to one needs the same change in its
// partner.
constexpr const wchar_t* kOnOffLabels[] = {L"Off", L"On"};
// Shared by level, mode, status and picture: the value 2 reads "High" with one label table and
// "Fault" with another.
constexpr std::int32_t kThree[] = {0, 1, 2};
constexpr const wchar_t* kLevelLabels[] = {L"Low", L"Mid", L"High"};
constexpr const wchar_t* kStatusLabels[] = {L"Idle", L"Busy", L"Fault"};
constexpr std::int32_t kSources[] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr const wchar_t* kSourceLabels[] = {L"Mic",     L"Line",    L"Headset", L"Gooseneck",
                                            L"Dante 1", L"Dante 2", L"Dante 3", L"Dante 4"};
// Here the value differs from its option index: 36 is index 2.
constexpr std::int32_t kGains[] = {24, 30, 36, 42, 48};
constexpr const wchar_t* kGainLabels[] = {L"24 dB", L"30 dB", L"36 dB", L"42 dB", L"48 dB"};

// Makes a record for a setting with a fixed choice of values. The count has to equal the length of
// both tables, because the values arrive as a bare pointer.
SettingRecord option(int message, int id, int value, int count, const std::int32_t* values,
                     OptionLabels labels, const wchar_t* label = L"") {
    return {message, id, 1, 0, 0, -1, -1, -1, value, L"", count, values, labels, label, ""};
}

// The decimal and colour records are written out because they have no option tables: the decimal
// carries its value as text with the number left at 0, the colour carries a number. Order matters
// as well, since a binding test addresses the last two records by position.
std::vector<SettingRecord> systemTable() {
    const int m = SetSystemSettingsId;
    return {
        option(m, kCheckSetting, 0, 2, kOnOff, kOnOffLabels, L"Mute"),
        option(m, kComboSetting, 1, 3, kThree, kLevelLabels, L"Level"),
        {m, kDecimalSetting, 0, 0, 0, -1, -1, -1, 0, L"12.5", 1, nullptr, nullptr, L"", ""},
        option(m, kStatusSetting, 0, 3, kThree, kStatusLabels),
        option(m, kRadioSetting, 0, 3, kThree, kLevelLabels),
        {m, kColorSetting, 4, 0, 0, -1, -1, -1, 0x0000FF, L"", 1, nullptr, nullptr, L"", ""},
        option(m, kMomentarySetting, 0, 2, kOnOff, kOnOffLabels),
        option(m, kPictureSetting, 0, 3, kThree, kStatusLabels),
        option(m, kMeterSwitchSetting, 0, 2, kOnOff, kOnOffLabels),
    };
}

// Source (0), five source groups of gain, power, filter, status, attenuation, limiter
// (1 to 30) and the source enable (37).
std::vector<SettingRecord> micPreTable() {
    const int m = SetMicPreBusSettingsId;
    std::vector<SettingRecord> table{option(m, 0, 0, 8, kSources, kSourceLabels)};
    // Group 0 starts at id 1 and group 4 at id 25, so the groups fill 1 to 30 without gaps.
    for (int group = 0; group < 5; ++group) {
        const int first = 1 + group * 6;
        table.push_back(option(m, first, 24, 5, kGains, kGainLabels));
        // The five on/off settings that follow the gain; for group 2 the gain is 13 and these are
        // 14 to 18.
        for (int id = first + 1; id < first + 6; ++id) {
            table.push_back(option(m, id, 0, 2, kOnOff, kOnOffLabels));
        }
    }
    // Starts switched on, unlike the other on/off settings of this table. Ids 31 to 36 have no
    // record.
    table.push_back(option(m, 37, 1, 2, kOnOff, kOnOffLabels));
    return table;
}

// A list that shows a setting with options by its option label, as the program's list
// classes do.
class LabelledList : public HBSettingsList {
public:
    // A status setting of 1 reads "Busy" here. Settings without labels, and those counted as free
    // values, keep the base class's text.
    std::wstring getText(int id) const override {
        if (hasOptionLabels(id) && !isFreeValue(id)) return getCurrentOptionText(id);
        return HBSettingsList::getText(id);
    }
};

DeviceIdentity identity(bool isVirtual) {
    return {L"Harbrook", L"Stage-Desk", L"stage-desk", L"614", L"Desk", isVirtual, true};
}

}  // namespace

// Runs for each window constructed, so the same template is registered repeatedly. A plain Dialog
// made from kTemplateId relies on a window having been constructed earlier.
void registerTestTemplates() {
    registerDialogTemplate(kTemplate);
}

ControlsDevice::ControlsDevice(bool isVirtual) : HarbrookDevice(identity(isVirtual)) {
    const std::vector<SettingRecord> system = systemTable();
    systemList = std::make_unique<LabelledList>();
    systemList->load(static_cast<int>(system.size()), system.data());
    const std::vector<SettingRecord> micPre = micPreTable();
    // Both channels load the same records and differ in the channel number passed along. The
    // number of passes has to agree with getMicPreChannelCount.
    for (int channel = 0; channel < 2; ++channel) {
        micPreLists.push_back(std::make_unique<HBMicPreChanSettings>());
        micPreLists.back()->load(static_cast<int>(micPre.size()), micPre.data(), channel);
    }
    protocolSupported = true;
    // As its window leaves a device it reads: the link up, so the controls take changes.
    localList->setInt(kLocalLinkState, LinkConnected);
}

// The comma expression registers the template before the base class receives its id; the
// constructor body would be too late for that.
ControlsWindow::ControlsWindow(HarbrookDevice* d)
    : HBBaseDlg((registerTestTemplates(), kTemplateId), nullptr) {
    device = d;
    // The handler holds a reference to the control, which is sound for members because they live
    // as long as the window.
    const auto commit = [this](int id, DialogControl& control, ControlNotify code) {
        setCommandHandler(id, code, [&control] { control.commitUserChange(); });
    };
    commit(kCheckId, check, ControlNotify::Clicked);
    commit(kComboId, combo, ControlNotify::SelectionChanged);
    // Three buttons, one control: a click on any of them commits the whole group.
    for (const int id : kRadioIds) {
        commit(id, radio, ControlNotify::Clicked);
    }
    commit(kColorId, color, ControlNotify::Clicked);
    commit(kMomentaryId, momentary, ControlNotify::Clicked);
    commit(kStripPower, strip.switches[DialogMicPreStrip::Power].check, ControlNotify::Clicked);
    setScrollHandler(kStripGain,
                     [this](int code, int position) { strip.onSliderScroll(code, position); });
    setCommandHandler(kStripGainUp, [this] { strip.gainStepUp(); });
    setCommandHandler(kStripGainDown, [this] { strip.gainStepDown(); });
}

// The momentary button is absent because the template has no item for it; OnInitDialog creates its
// widget.
void ControlsWindow::doDataExchange(DataExchange& exchange) {
    check.exchange(exchange, kCheckId);
    check.exchangeLabel(exchange, kCheckLabelId);
    combo.exchange(exchange, kComboId);
    combo.exchangeLabel(exchange, kComboLabelId);
    decimal.exchange(exchange, kDecimalId);
    status.exchange(exchange, kStatusId);
    // The order of the ids gives the option index, so the third button stands for value 2.
    radio.exchangeButtons(exchange, kRadioIds);
    color.exchange(exchange, kColorId);
    picture.exchange(exchange, kPictureId);
    picture.exchangeSecond(exchange, kPictureSecondId);
    MicPreStripIds ids;
    ids.source = kStripSource;
    ids.switches[DialogMicPreStrip::Power] = kStripPower;
    ids.switches[DialogMicPreStrip::Filter] = kStripFilter;
    // Source i gets id 9531 + i, ending at 9538 for source 7. The loop fills the Power row only.
    for (int i = 0; i < 8; ++i) {
        ids.perSource[DialogMicPreStrip::Power][static_cast<std::size_t>(i)] =
            kStripPerSourcePower + i;
    }
    ids.gain = kStripGain;
    ids.gainText = kStripGainText;
    ids.gainUp = kStripGainUp;
    ids.gainDown = kStripGainDown;
    ids.sliderMaximum = kStripSliderMax;
    ids.sliderCentre = kStripSliderCentre;
    ids.sliderMinimum = kStripSliderMin;
    ids.meter = kStripMeter;
    ids.lamp = kStripLamp;
    strip.exchange(exchange, ids);
}

// The base call has to come first, since the controls need their widgets, and updateData last,
// since it writes out what the attach calls have read.
bool ControlsWindow::OnInitDialog() {
    HBBaseDlg::OnInitDialog();  // the first exchange binds the template's controls
    registerLampBitmaps();
    constexpr SettingsListType system = SettingsListType::System;
    check.attachWithCaptionMode(this, device, system, 0, kCheckSetting, ControlState::Enabled);
    combo.attach(this, device, system, kComboSetting, ControlState::Enabled);
    decimal.attach(this, device, system, kDecimalSetting, ControlState::Enabled);
    // Position 2 is "Fault" in the status labels.
    status.addBoldValue(2);
    status.attach(this, device, system, kStatusSetting, ControlState::Enabled);
    radio.attach(this, device, system, kRadioSetting, ControlState::Enabled);
    color.attachColor(this, device, system, kColorSetting, ControlState::Enabled);
    momentary.attach(this, device, system, kMomentarySetting, ControlState::Enabled);
    // The button's place is given in dialog units, which scale with the font, so it lines up with
    // the "Talk" label of the template.
    const DialogBaseUnits units = dialogBaseUnits(clientWidget()->font());
    momentary.createWindow(L"Talk", mapDialogRect(units, 60, 117, 50, 14), clientWidget(),
                           kMomentaryId);
    // The order of adding sets the value each lamp stands for: 0 grey, 1 green, 2 yellow.
    for (const int bitmap : {kBitmapGreyLamp, kBitmapGreenLamp, kBitmapYellowLamp}) {
        picture.addBitmap(bitmap);
    }
    picture.attach(this, device, system, kPictureSetting, ControlState::Enabled);
    // With any other kind of device the strip stays unattached.
    if (auto* d = dynamic_cast<ControlsDevice*>(device)) {
        strip.attach(this, device, &d->micPre(0), 0, stripFlags);
    }
    updateData(false);
    return true;
}

void ControlsTest::SetUp() {
    // Controls send through this global, so it has to point at the fixture's queue before a window
    // can commit anything.
    g_danteApi = &api;
    device = std::make_unique<ControlsDevice>();
}

// Events are run right after the destruction so that work it has queued finishes while the device
// and the queue still exist. Tests that open no window skip this.
void ControlsTest::TearDown() {
    if (window != nullptr) {
        window->destroyWindow();
        processPendingEvents();
    }
    g_danteApi = nullptr;
}

// Empties the queue as it reads, so a second call returns only what was sent in between. Some
// tests call it just to discard earlier requests.
std::vector<DeviceRequest> ControlsTest::takeRequests() {
    std::vector<DeviceRequest> requests;
    for (DeviceRequest& r : api.requestQueue.clear()) {
        requests.push_back(std::move(r));
    }
    return requests;
}

ControlsWindow& ControlsTest::openWindow(int stripFlags) {
    window = new ControlsWindow(device.get());
    // Has to be set before create, because OnInitDialog passes the flags to the strip.
    window->stripFlags = stripFlags;
    window->create();
    window->show();
    processPendingEvents();
    return *window;
}

// The default click position is the widget's centre, which misses the box when the widget is wide
// and has no caption. A button 20 pixels high is clicked at (6, 10).
void clickButton(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}


}  // namespace controlstest
