#pragma once

// The venue-view images by bitmap resource id: the channel-status lamps (venue_lamp_*.svg,
// 12 x 12; the crossed ones mark a flagged channel) and the device-state lamp "unknown"
// (venue_state_unknown.svg, 24 x 24). The other device-state lamps are the link images of the
// device windows' toolbar (toolbar_bitmaps.h).

inline constexpr int kBitmapVenueLampRed = 216;
inline constexpr int kBitmapVenueLampBlack = 218;
inline constexpr int kBitmapVenueLampGreen = 220;
inline constexpr int kBitmapVenueLampYellow = 222;
inline constexpr int kBitmapVenueLampBlackCrossed = 224;
inline constexpr int kBitmapVenueLampGreenCrossed = 234;
inline constexpr int kBitmapVenueLampRedCrossed = 237;
inline constexpr int kBitmapVenueLampYellowCrossed = 239;
inline constexpr int kBitmapVenueLampGrey = 241;
inline constexpr int kBitmapVenueStateUnknown = 243;

// Registers the venue-view images' bitmap ids (bitmaps.h); later calls change nothing.
void registerVenueBitmaps();
