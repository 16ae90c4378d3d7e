#pragma once

// Template 259: the window of the stereo level control 917 (DeviceDlg917), and its control ids.

inline constexpr int kDevice917Template = 259;

inline constexpr int k917InputGroup = 2199;   // "Input Configuration"
inline constexpr int k917OutputGroup = 2200;  // "Output Configuration", a plain frame

// The device-specific list, rows 0 to 2: button routing, button dim, stereo pair B mode.
inline constexpr int k917Combos[] = {2202, 2204, 2206};
inline constexpr int k917Labels[] = {2201, 2203, 2205};

// Registers template 259; later calls change nothing. Returns the template id.
int registerDevice917Dialog();
