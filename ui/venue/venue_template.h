#pragma once

// The venue view's panel pattern, measured once per program run from the first venue-view
// window (its hidden template items, res/dialogs/venue_view_template.h), and the ids of the
// windows the panel parts make.

#include <QRect>
#include <array>

#include "res/dialogs/venue_view_template.h"

class Dialog;

// Pixel sizes of the pattern, in the client coordinates of the venue-view window.
struct VenueTemplateMetrics {
    int desktopWidth = 0;
    int desktopHeight = 0;
    int groupWidth = 0;  // the pattern's group box
    int groupHeight = 0;
    int groupLeft = 0;            // group box from the window's outer left and top edges
    int groupTop = 0;             // (menu bar included)
    int bottomMargin = 0;         // window's outer bottom edge below the group box
    int channelPitch = 0;         // from one meter strip to the next
    int singleStatusWidth = 0;    // a panel with one-column status rows
    int verticalStatusWidth = 0;  // a panel with the vertical status column
    // The items' rectangles by template index, in both lists.
    std::array<QRect, kVenueTemplateItems> first{};
    std::array<QRect, kVenueTemplateItems> second{};
};

// Measures the metrics the first time in the run, then (every time) hides and disables the
// template items of the window.
void measureVenueTemplate(Dialog& view);
const VenueTemplateMetrics& venueTemplateMetrics();

// The id of the next window a panel part makes: 6001 to 6999, then 6000, 6001 and so on.
int nextPanelControlId();
