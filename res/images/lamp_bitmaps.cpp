/*
 * Ties each lamp colour's id to its image in the Qt resources and registers the four pairs in one
 * call; no image is loaded here.
 */
#include "res/images/lamp_bitmaps.h"

#include "ui/framework/bitmaps.h"

namespace {

// clang-format off
constexpr BitmapResource kLamps[] = {
    {kBitmapGreenLamp, ":/velmora/images/lamp_green.svg"},
    {kBitmapGreyLamp, ":/velmora/images/lamp_grey.svg"},
    {kBitmapYellowLamp, ":/velmora/images/lamp_yellow.svg"},
    {kBitmapOrangeLamp, ":/velmora/images/lamp_orange.svg"},
};
// clang-format on

}  // namespace

void registerLampBitmaps() {
    registerBitmaps(kLamps);
}
