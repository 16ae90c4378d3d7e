// Templates 166, 168, 160 (General) and 164, 167, 161 (Talkback Channels) of the announcer's
// consoles 657, 658 and 655.

#include "res/dialogs/device_65x_dialogs.h"

#include "res/dialogs/channel_grid_layout.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// clang-format off
constexpr ControlTemplate kGeneral[] = {
    {K::GroupBox, IDC_STATIC, L"Microphone Input", 7, 7, 150, 208, S::None},
    {K::Label, IDC_STATIC, L"Source", 14, 20, 136, 8, S::None},
    {K::ComboBox, k65xSource, L"", 14, 29, 136, 12, S::Group},
    {K::Label, IDC_STATIC, L"Analog Mic In P48", 14, 45, 136, 8, S::None},
    {K::ComboBox, k65xPhantom, L"", 14, 54, 136, 12, S::Group},
    {K::Label, k65xLimiterLabel, L"Analog Mic In Limiter", 14, 70, 136, 8, S::None},
    {K::ComboBox, k65xLimiter, L"", 14, 79, 136, 12, S::Group},
    {K::Label, k65xGainLabel, L"Analog Gain", 14, 98, 60, 8, S::None},
    {K::Slider, k65xGainSlider, L"", 18, 110, 18, 76, S::Vertical | S::Group},
    {K::Label, k65xSliderMarks[0], L"+65", 38, 110, 20, 8, S::None},
    {K::Label, k65xSliderMarks[1], L"+20", 38, 144, 20, 8, S::None},
    {K::Label, k65xSliderMarks[2], L"    0", 38, 178, 20, 8, S::None},
    {K::Edit, k65xGainText, L"", 14, 194, 40, 12, S::ReadOnly},
    {K::PushButton, k65xGainUp, L"+", 58, 194, 16, 12, S::None},
    {K::PushButton, k65xGainDown, L"\u2013", 76, 194, 16, 12, S::None},
    {K::Label, IDC_STATIC, L"dBFS", 104, 98, 24, 8, S::None},
    {K::Custom, k65xMeter, L"", 108, 110, 12, 76, S::None},
    {K::Label, IDC_STATIC, L" 0", 124, 110, 16, 8, S::None},
    {K::Label, IDC_STATIC, L"-20", 124, 140, 16, 8, S::None},
    {K::Label, IDC_STATIC, L"-60", 124, 178, 16, 8, S::None},
    {K::Custom, k65xLimiterLamp, L"LIM", 104, 194, 20, 12, S::None},

    {K::GroupBox, k65xMainGroup, L"Main", 7, 221, 150, 48, S::None},
    {K::Label, k65xButtonModeLabel, L"Button Mode", 14, 235, 50, 8, S::VCenter},
    {K::ComboBox, k65xButtonMode, L"", 66, 233, 84, 12, S::Group},
    {K::PushButton, k65xActivateMain, L"Activate Main Output", 14, 251, 136, 14, S::None},

    {K::GroupBox, IDC_STATIC, L"System", 164, 7, 300, 262, S::None},
    {K::Label, k65xSystemLabels[0], L"Signal Present Display", 171, 22, 150, 8, S::VCenter},
    {K::ComboBox, k65xSystem[0], L"", 324, 20, 133, 12, S::Group},
    {K::Label, k65xSystemLabels[1], L"Dante Aux Output", 171, 40, 150, 8, S::VCenter},
    {K::ComboBox, k65xSystem[1], L"", 324, 38, 133, 12, S::Group},
    {K::Label, k65xSystemLabels[2], L"LED Intensity and Action", 171, 58, 150, 8, S::VCenter},
    {K::ComboBox, k65xSystem[2], L"", 324, 56, 133, 12, S::Group},
    {K::Label, k65xSystemLabels[3], L"Mic Level Display", 171, 76, 150, 8, S::VCenter},
    {K::ComboBox, k65xSystem[3], L"", 324, 74, 133, 12, S::Group},
    {K::Label, k65xSystemLabels[4], L"Sidetone Mode", 171, 94, 150, 8, S::VCenter},
    {K::ComboBox, k65xSystem[4], L"", 324, 92, 133, 12, S::Group},
    {K::Label, k65xSystemLabels[5], L"Analog Mic Output", 171, 112, 150, 8, S::VCenter},
    {K::ComboBox, k65xSystem[5], L"", 324, 110, 133, 12, S::Group},
    {K::Label, k65xSystemLabels[6], L"Remote Control In 1", 171, 130, 150, 8, S::VCenter},
    {K::ComboBox, k65xSystem[6], L"", 324, 128, 133, 12, S::Group},
    {K::Label, k65xSystemLabels[7], L"Remote Control In 2 / Tally Out", 171, 148, 150, 8, S::VCenter},
    {K::ComboBox, k65xSystem[7], L"", 324, 146, 133, 12, S::Group},
    {K::Label, k65xSystemLabels[8], L"Remote Control In 3", 171, 166, 150, 8, S::VCenter},
    {K::ComboBox, k65xSystem[8], L"", 324, 164, 133, 12, S::Group},
    {K::Label, k65xSystemLabels[9], L"Remote Control In 4", 171, 184, 150, 8, S::VCenter},
    {K::ComboBox, k65xSystem[9], L"", 324, 182, 133, 12, S::Group},
    {K::Label, k65xSystemLabels[10], L"Sidetone Routing", 171, 202, 150, 8, S::VCenter},
    {K::ComboBox, k65xSystem[10], L"", 324, 200, 133, 12, S::Group},
    {K::Label, k65xSystemLabels[11], L"Encoder 1 Tap to Mute", 171, 220, 150, 8, S::VCenter},
    {K::ComboBox, k65xSystem[11], L"", 324, 218, 133, 12, S::Group},
    {K::Label, k65xSystemLabels[12], L"Encoder 2 Tap to Mute", 171, 238, 150, 8, S::VCenter},
    {K::ComboBox, k65xSystem[12], L"", 324, 236, 133, 12, S::Group},
    {K::Label, k65xSystemLabels[13], L"Encoder Minimum Level", 171, 256, 150, 8, S::VCenter},
    {K::ComboBox, k65xSystem[13], L"", 324, 254, 133, 12, S::Group},
};
// clang-format on

constexpr int kGeneralWidth = 471;
// Both columns of frames end at the same height: System at 7 + 262 = 269 and Main at 221 + 48 =
// 269, and the margin of 7 gives 276. The width is 164 + 300 + 7 = 471. Moving a frame's outer
// edge means adjusting these by hand.
constexpr int kGeneralHeight = 276;

// The position in this list is the column index that also selects the combo id, so a caption must
// not move without its ids. An entry too many fails to compile, but one too few leaves a null
// caption at the end.
constexpr const wchar_t* kColumnCaptions[k65xColumns] = {
    L"Phones Routing",  L"Listen Mode",           L"Encoder Tap to Mute",  L"Button Mode",
    L"Button Function", L"Impact on Main Output", L"Tone Detect Function",
};
// Used for placing the groups and for the page width; both must see the same value.
constexpr int kGroupWidth = 104;

// A separate control array for each channel count, built at compile time. All of them draw on the
// same combo id table and label base, which works because each array goes into a template of its
// own. As a variable at namespace scope it lives as long as the program, so a template may refer
// to it.
template <int Channels>
constexpr auto kGrid = channelgrid::controls<Channels, k65xColumns>(kColumnCaptions,
                                                                    k65xChannelCombos,
                                                                    k65xChannelLabelBase,
                                                                    kGroupWidth);

// Builds the page for one channel count. Channels is a template parameter and not an argument
// because it selects the kGrid array, whose type can depend on it.
template <int Channels>
constexpr DialogTemplate gridTemplate(int id) {
    // The width grows with the channel count, the height depends on the columns alone and is the
    // same for all three pages.
    return {id, L"Talkback Channels", channelgrid::pageWidth(Channels, kGroupWidth),
            channelgrid::pageHeight(k65xColumns), kGrid<Channels>};
}

// The three General entries differ in nothing but their id. In both id arrays, index 0, 1 and 2
// mean 2, 4 and 6 input channels, the order inputIndex() returns. The pairing of gridTemplate<4>
// with index 1 is not checked by the compiler: with a wrong index, device65xChannelTemplate(4)
// would name a page with another number of channels.
constexpr DialogTemplate kTemplates[] = {
    {kDevice65xGeneralTemplates[0], L"General", kGeneralWidth, kGeneralHeight, kGeneral},
    {kDevice65xGeneralTemplates[1], L"General", kGeneralWidth, kGeneralHeight, kGeneral},
    {kDevice65xGeneralTemplates[2], L"General", kGeneralWidth, kGeneralHeight, kGeneral},
    gridTemplate<2>(kDevice65xChannelTemplates[0]),
    gridTemplate<4>(kDevice65xChannelTemplates[1]),
    gridTemplate<6>(kDevice65xChannelTemplates[2]),
};

// 2, 4, 6 inputs: 0, 1, 2; else -1.
int inputIndex(int inputChannels) {
    // The cases are spelled out because a formula such as inputChannels / 2 - 1 would accept 3 as
    // index 0 and turn 8 into 3, past the end of the three-entry tables.
    switch (inputChannels) {
        case 2:
            return 0;
        case 4:
            return 1;
        case 6:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

// Looks the id up and registers nothing; registerDevice65xDialogs() has to run before a window is
// made from the id. A count other than 2, 4 or 6 gives -1, which the caller must test for.
int device65xGeneralTemplate(int inputChannels) {
    const int index = inputIndex(inputChannels);
    // The test comes before the subscript, since index -1 would read in front of the array.
    return index < 0 ? -1 : kDevice65xGeneralTemplates[index];
}

// Same rule as device65xGeneralTemplate(): for one input count both return the id at the same
// index, so the two pages belong together, and both return -1 for the same counts.
int device65xChannelTemplate(int inputChannels) {
    const int index = inputIndex(inputChannels);
    return index < 0 ? -1 : kDevice65xChannelTemplates[index];
}

// Registers all six templates, whichever console is in use, so either lookup can be used for any
// supported input count afterwards.
void registerDevice65xDialogs() {
    for (const DialogTemplate& dialogTemplate : kTemplates) {
        registerDialogTemplate(dialogTemplate);
    }
}
