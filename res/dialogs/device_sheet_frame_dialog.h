#pragma once

// Template 104: the frame of a sheet device window. It holds no controls: the window embeds
// its property sheet and takes the size of the sheet's first page.

inline constexpr int kDeviceSheetFrameTemplate = 104;

// Registers template 104; later calls change nothing. Returns the template id.
int registerDeviceSheetFrameDialog();
