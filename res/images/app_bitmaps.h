#pragma once

// The main window's bitmaps (compiled in through the application's resources), by bitmap
// resource id: the program icon and the login button. The device list's row images are the
// device window's refresh and identify images (139 and 140, toolbar_bitmaps.h): the "ID"
// column shows the identify image, and a click on it identifies the device.

inline constexpr int kBitmapProgramIcon = 128;
inline constexpr int kBitmapLogin = 149;

// Registers the bitmap ids (bitmaps.h); later calls change nothing.
void registerAppBitmaps();
