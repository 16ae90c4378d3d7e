#pragma once

// The four 24 x 24 status lamps of the device windows' status pictures (lamp_*.svg, compiled
// in through lamps.qrc), by bitmap resource id.

inline constexpr int kBitmapGreenLamp = 202;
inline constexpr int kBitmapGreyLamp = 204;
inline constexpr int kBitmapYellowLamp = 206;
inline constexpr int kBitmapOrangeLamp = 208;

// Registers the lamps' bitmap ids (bitmaps.h); later calls change nothing.
void registerLampBitmaps();
