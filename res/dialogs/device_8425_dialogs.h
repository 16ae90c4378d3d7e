#pragma once

// Templates 256 ("Mic Inputs"), 257 ("TEDS Mic 1") and 258 ("TEDS Mic 2") of the measurement
// microphone interface 8425, and their control ids (microphone m = 0 or 1).

inline constexpr int kDevice8425MicTemplate = 256;
inline constexpr int kDevice8425TedsTemplates[] = {257, 258};

inline constexpr int k8425Microphones = 2;

// Mic Inputs, per microphone: the group box; TEDS-mic rows 0 and 1 ("Type", "Gain") as combo
// boxes; row 2 ("Manual Sensitivity (mV/Pa)") as a decimal box; rows 3 to 6 as status boxes.
inline constexpr int k8425MicGroups[k8425Microphones] = {1033, 1034};
inline constexpr int k8425MicCombos[k8425Microphones][2] = {{2128, 2130}, {2133, 2135}};
inline constexpr int k8425MicComboLabels[k8425Microphones][2] = {{3501, 3502}, {3511, 3512}};
inline constexpr int k8425Sensitivity[k8425Microphones] = {2137, 2146};
inline constexpr int k8425SensitivityLabels[k8425Microphones] = {3503, 3513};
inline constexpr int k8425MicStatus[k8425Microphones][4] = {{2139, 2140, 2141, 2145},
                                                            {2151, 2152, 2153, 2154}};
inline constexpr int k8425MicStatusLabels[k8425Microphones][4] = {{3504, 3505, 3506, 3507},
                                                                  {3514, 3515, 3516, 3517}};

// TEDS Mic m: TEDS-information rows 0 to 11 as status boxes, each with its label.
inline constexpr int k8425TedsRows = 12;
// clang-format off
inline constexpr int k8425TedsBoxes[k8425Microphones][k8425TedsRows] = {
    {2154, 2163, 2164, 2137, 2165, 2166, 2167, 2168, 2169, 2170, 2171, 2172},
    {2176, 2178, 2180, 2146, 2182, 2184, 2186, 2188, 2190, 2192, 2194, 2196},
};
// clang-format on
inline constexpr int k8425TedsLabelBase = 3600;  // + row
inline constexpr int k8425TedsNote = 3620;

// Registers templates 256 to 258; later calls change nothing.
void registerDevice8425Dialogs();
