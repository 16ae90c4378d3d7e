#pragma once

// Dialog 214 "VenueView" (menu 135): the venue-view window. Its controls are a hidden pattern
// of one device panel: the venue-panel parts make their windows at run time at the rectangles
// of these items, addressed by a template index 0 to 54 through two lists of control ids (the
// normal panel, and the vertical status column of status modes 3 and 4).

#include <array>

inline constexpr int kVenueViewDialog = 214;
inline constexpr int kVenueViewMenu = 135;
inline constexpr int kVenueTemplateItems = 55;

// Template indexes.
inline constexpr int kVenueGroupBox = 0;
inline constexpr int kVenueDeviceLabel = 1;
inline constexpr int kVenueStateLamp = 2;
inline constexpr int kVenueMeter = 3;
inline constexpr int kVenueChannelCaption = 4;
inline constexpr int kVenueScale0 = 5;
inline constexpr int kVenueScale20 = 6;
inline constexpr int kVenueScale60 = 7;
inline constexpr int kVenueScaleUnit = 8;
inline constexpr int kVenueGainEdit = 9;
inline constexpr int kVenueTxRow = 10;  // caption; then line, 10 lamps, 10 names
inline constexpr int kVenueRxRow = 32;
inline constexpr int kVenueButton = 54;

// Control ids of the template items, by template index.
extern const std::array<int, kVenueTemplateItems> g_venueFirstList;
extern const std::array<int, kVenueTemplateItems> g_venueSecondList;

// Menu 135.
inline constexpr int kCommandVenueAddDevice = 32815;
inline constexpr int kCommandVenueRemoveDevice = 32816;
inline constexpr int kCommandVenueReorder = 32819;
inline constexpr int kCommandOnlineHelp = 32785;
inline constexpr int kCommandAbout = 32772;

// Registers dialog 214 and menu 135; later calls change nothing.
void registerVenueViewTemplates();
