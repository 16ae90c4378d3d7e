#pragma once

// Templates 179 ("General") and 181 ("Tally Outputs") of the talent console 616, and their
// control ids.

inline constexpr int kDevice616GeneralTemplate = 179;
inline constexpr int kDevice616TallyTemplate = 181;

// The microphone strip (mic-pre channel 0): P48 power, gain as a vertical slider with its
// text and step buttons.
inline constexpr int k616MicGroup = 1033;
inline constexpr int k616Power = 1001;
inline constexpr int k616GainSlider = 1017;
inline constexpr int k616SliderMarks[] = {1018, 1020};  // top, bottom
inline constexpr int k616GainText = 1041;
inline constexpr int k616GainUp = 1053;
inline constexpr int k616GainDown = 1061;

// Headphone list rows 0 to 4, button list row 0, system list rows 0 to 2.
inline constexpr int k616HeadphoneGroup = 1091;
inline constexpr int k616Headphone[] = {1078, 1260, 1086, 1088, 1090};
inline constexpr int k616HeadphoneLabels[] = {3401, 3402, 3403, 3404, 3405};
inline constexpr int k616ButtonGroup = 1093;
inline constexpr int k616Buttons[] = {1101};
inline constexpr int k616ButtonLabels[] = {3411};
inline constexpr int k616System[] = {1343, 1643, 1641};
inline constexpr int k616SystemLabels[] = {3421, 3422, 3423};

// Tally Outputs: system rows 3 to 5 (the outputs' sources and the operating mode), rows 6 and
// 7 (the outputs' on/off buttons).
inline constexpr int k616ConfigurationGroup = 1639;
inline constexpr int k616TallyConfiguration[] = {1632, 1634, 1636};
inline constexpr int k616TallyConfigurationLabels[] = {3431, 3432, 3433};
inline constexpr int k616ButtonsGroup = 1678;
inline constexpr int k616TallyButtons[] = {1637, 1638};
inline constexpr int k616TallyButtonLabels[] = {3441, 3442};

// Registers templates 179 and 181; later calls change nothing.
void registerDevice616Dialogs();
