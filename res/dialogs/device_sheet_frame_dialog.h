#pragma once

// Templates 104, 147, 163 and 171: the frames of the sheet device windows. They hold no
// controls: the window embeds its property sheet and takes the size of the sheet's first page.

inline constexpr int kDeviceSheetFrameTemplate = 104;
inline constexpr int kDevice71xFrameTemplate = 147;
inline constexpr int kDevice65xFrameTemplate = 163;
inline constexpr int kDevice616FrameTemplate = 171;

// Registers the four frames; later calls change nothing. Returns `templateId`.
int registerDeviceSheetFrameDialog(int templateId = kDeviceSheetFrameTemplate);
