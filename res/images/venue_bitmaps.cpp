/*
 * Ties the venue lamp ids to their Qt resource paths and registers them as one table. A crossed
 * lamp's id cannot be computed from the plain one, because the distance varies: red goes from 216
 * to 237, black from 218 to 224. Grey has no crossed form.
 */
#include "res/images/venue_bitmaps.h"

#include "ui/framework/bitmaps.h"

namespace {

// clang-format off
constexpr BitmapResource kVenueBitmaps[] = {
    {kBitmapVenueLampRed, ":/velmora/images/venue_lamp_red.svg"},
    {kBitmapVenueLampBlack, ":/velmora/images/venue_lamp_black.svg"},
    {kBitmapVenueLampGreen, ":/velmora/images/venue_lamp_green.svg"},
    {kBitmapVenueLampYellow, ":/velmora/images/venue_lamp_yellow.svg"},
    {kBitmapVenueLampBlackCrossed, ":/velmora/images/venue_lamp_black_crossed.svg"},
    {kBitmapVenueLampGreenCrossed, ":/velmora/images/venue_lamp_green_crossed.svg"},
    {kBitmapVenueLampRedCrossed, ":/velmora/images/venue_lamp_red_crossed.svg"},
    {kBitmapVenueLampYellowCrossed, ":/velmora/images/venue_lamp_yellow_crossed.svg"},
    {kBitmapVenueLampGrey, ":/velmora/images/venue_lamp_grey.svg"},
    {kBitmapVenueStateUnknown, ":/velmora/images/venue_state_unknown.svg"},
};
// clang-format on

}  // namespace

void registerVenueBitmaps() {
    registerBitmaps(kVenueBitmaps);
}
