// Templates 256 ("Mic Inputs"), 257 ("TEDS Mic 1") and 258 ("TEDS Mic 2") of the measurement
// microphone interface 8425.

#include "res/dialogs/device_8425_dialogs.h"

#include <array>

#include "ui/framework/dialog_ids.h"
#include "ui/framework/template_registry.h"

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// One microphone's group on the Mic Inputs page, its top edge at y.
// clang-format off
constexpr std::array<ControlTemplate, 15> micGroup(int m, const wchar_t* caption, int y) {
    // The boxes step by 16 units from y + 13, with 4 extra units before the status boxes, so the
    // last one ends at y + 125, inside the group's bottom at y + 130. Each label starts 2 units
    // below its box's top, which centres its 8 units in the box's 12. The 15 in the return type is
    // one frame plus seven pairs of label and box.
    return {{
        {K::GroupBox, k8425MicGroups[m], caption, 7, y, 316, 130, S::None},
        {K::Label, k8425MicComboLabels[m][0], L"Type", 14, y + 15, 130, 8, S::VCenter},
        {K::ComboBox, k8425MicCombos[m][0], L"", 150, y + 13, 166, 12, S::Group},
        {K::Label, k8425MicComboLabels[m][1], L"Gain", 14, y + 31, 130, 8, S::VCenter},
        {K::ComboBox, k8425MicCombos[m][1], L"", 150, y + 29, 166, 12, S::Group},
        {K::Label, k8425SensitivityLabels[m], L"Manual Sensitivity (mV/Pa)", 14, y + 47, 130, 8, S::VCenter},
        {K::Edit, k8425Sensitivity[m], L"", 150, y + 45, 166, 12, S::Group},
        {K::Label, k8425MicStatusLabels[m][0], L"Status", 14, y + 67, 130, 8, S::VCenter},
        {K::Edit, k8425MicStatus[m][0], L"", 150, y + 65, 166, 12, S::ReadOnly},
        {K::Label, k8425MicStatusLabels[m][1], L"IEC 61672 Compliance", 14, y + 83, 130, 8, S::VCenter},
        {K::Edit, k8425MicStatus[m][1], L"", 150, y + 81, 166, 12, S::ReadOnly},
        {K::Label, k8425MicStatusLabels[m][2], L"0 dBFS Equivalent to (dB SPL)", 14, y + 99, 130, 8, S::VCenter},
        {K::Edit, k8425MicStatus[m][2], L"", 150, y + 97, 166, 12, S::ReadOnly},
        {K::Label, k8425MicStatusLabels[m][3], L"0 dBFS Equivalent to (mV/PA)", 14, y + 115, 130, 8, S::VCenter},
        {K::Edit, k8425MicStatus[m][3], L"", 150, y + 113, 166, 12, S::ReadOnly},
    }};
}
// clang-format on

template <std::size_t A, std::size_t B>
constexpr std::array<ControlTemplate, A + B> join(const std::array<ControlTemplate, A>& a,
                                                  const std::array<ControlTemplate, B>& b) {
    // The braces value-initialise the array, which a constexpr function needs before C++20; the
    // two loops then overwrite every element.
    std::array<ControlTemplate, A + B> joined{};
    for (std::size_t k = 0; k < A; ++k)
        joined[k] = a[k];
    for (std::size_t k = 0; k < B; ++k)
        joined[A + k] = b[k];
    return joined;
}

// The first group ends at 7 + 130 = 137, so starting the second at 143 leaves 6 units between
// them. It ends at 273, 7 short of the page height of 280.
constexpr auto kMic = join(micGroup(0, L"Mic 1", 7), micGroup(1, L"Mic 2", 143));

// The index is the TEDS-information row, shared with k8425TedsBoxes, so both must keep the same
// order. A caption left out would leave a null pointer at the end instead of failing to compile.
constexpr const wchar_t* kTedsLabels[k8425TedsRows] = {
    L"Manufacturer:",
    L"Model Number:",
    L"Serial Number:",
    L"Sensitivity (mV/Pa):",
    L"Reference Frequency (Hz):",
    L"Polarization Voltage:",
    L"Microphone Type:",
    L"Microphone Size:",
    L"Equivalent Microphone Volume (mm\u00B3):",
    L"Polarity:",
    L"Calibration Date (dd/mm/yyyy):",
    L"Calibration Period (Days):",
};

constexpr int kTedsRowStep = 14;
// This gives 20 + 14 * 12 = 188. The last row's box starts at 20 + 14 * 11 = 174 and ends at 186,
// inside the frame, which runs from 7 to 195.
constexpr int kTedsGroupHeight = 20 + kTedsRowStep * k8425TedsRows;

// One microphone's TEDS page: the group box, a right-aligned label and a status box per row,
// and the note below the group.
constexpr std::array<ControlTemplate, 2 + 2 * k8425TedsRows> tedsPage(int m,
                                                                      const wchar_t* caption) {
    std::array<ControlTemplate, 2 + 2 * k8425TedsRows> controls{};
    controls[0] = {K::GroupBox, IDC_STATIC, caption, 7, 7, 316, kTedsGroupHeight, S::None};
    // Slot 0 holds the frame, the loop fills slots 1 to 24 in pairs, and the note takes slot 25
    // through back().
    std::size_t next = 1;
    for (int row = 0; row < k8425TedsRows; ++row) {
        const int y = 20 + kTedsRowStep * row;
        // Label ids run from 3600 to 3611, so up to 20 rows would fit below the note's 3620.
        controls[next++] = {K::Label, k8425TedsLabelBase + row,  kTedsLabels[row], 14, y + 2, 150,
                            8,        S::AlignRight | S::VCenter};
        controls[next++] = {K::Edit, k8425TedsBoxes[m][row], L"", 170, y, 146, 12, S::ReadOnly};
    }
    controls.back() = {K::Label,
                       k8425TedsNote,
                       L"Note: All displayed data follows Template 27 of the TEDS (IEEE 1451.4) "
                       L"standard.",
                       7,
                       kTedsGroupHeight + 14,
                       316,
                       8,
                       S::None};
    return controls;
}

constexpr auto kTeds1 = tedsPage(0, L"TEDS Data Mic 1");
constexpr auto kTeds2 = tedsPage(1, L"TEDS Data Mic 2");

// The note starts at 188 + 14 = 202 and ends at 210, so a height of 217 leaves a margin of 7.
constexpr int kTedsPageHeight = kTedsGroupHeight + 29;

constexpr DialogTemplate kTemplates[] = {
    {kDevice8425MicTemplate, L"Mic Inputs", 330, 280, kMic},
    {kDevice8425TedsTemplates[0], L"TEDS Mic 1", 330, kTedsPageHeight, kTeds1},
    {kDevice8425TedsTemplates[1], L"TEDS Mic 2", 330, kTedsPageHeight, kTeds2},
};

}  // namespace

// No flag is kept here, so the header's promise that later calls change nothing rests on
// registerDialogTemplate.
void registerDevice8425Dialogs() {
    for (const DialogTemplate& dialogTemplate : kTemplates) {
        registerDialogTemplate(dialogTemplate);
    }
}
