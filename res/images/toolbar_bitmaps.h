#pragma once

// The images of the device windows' toolbar (tool_*.svg and link_*.svg, 24 x 24), by bitmap
// resource id.

inline constexpr int kBitmapRefresh = 139;
inline constexpr int kBitmapIdentify = 140;
inline constexpr int kBitmapMeterOn = 180;
inline constexpr int kBitmapMeterOff = 183;
inline constexpr int kBitmapLinkDisconnected = 157;
inline constexpr int kBitmapLinkConnected = 156;
inline constexpr int kBitmapLinkConnecting = 158;
inline constexpr int kBitmapWebPage = 191;
inline constexpr int kBitmapWebPageDisabled = 189;

// Registers the toolbar images' bitmap ids (bitmaps.h); later calls change nothing.
void registerToolBarBitmaps();
