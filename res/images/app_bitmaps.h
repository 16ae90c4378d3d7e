#pragma once

// The main window's bitmaps (compiled in through the application's resources), by bitmap
// resource id: the program icon, the two device-row images and the login button.

inline constexpr int kBitmapProgramIcon = 128;
inline constexpr int kBitmapDeviceRowOff = 139;
inline constexpr int kBitmapDeviceRow = 140;
inline constexpr int kBitmapLogin = 149;

// Registers the bitmap ids (bitmaps.h); later calls change nothing.
void registerAppBitmaps();
