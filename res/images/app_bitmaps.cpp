/*
 * Ties the program icon and login image ids to their Qt resource paths and registers the pairs.
 */
#include "res/images/app_bitmaps.h"

#include "ui/framework/bitmaps.h"

namespace {

// clang-format off
constexpr BitmapResource kBitmaps[] = {
    {kBitmapProgramIcon, ":/velmora/images/velmora.svg"},
    {kBitmapLogin, ":/velmora/images/login.svg"},
};
// clang-format on

}  // namespace

void registerAppBitmaps() {
    registerBitmaps(kBitmaps);
}
