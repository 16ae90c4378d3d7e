/*
 * Ties the toolbar image ids to their Qt resource paths and registers them as one table. Each row
 * carries its own id, so ids need not ascend: disconnected is 157 and stands before connected,
 * which is 156.
 */
#include "res/images/toolbar_bitmaps.h"

#include "ui/framework/bitmaps.h"

namespace {

// clang-format off
constexpr BitmapResource kToolBarImages[] = {
    {kBitmapRefresh, ":/velmora/images/tool_refresh.svg"},
    {kBitmapIdentify, ":/velmora/images/tool_identify.svg"},
    {kBitmapMeterOn, ":/velmora/images/tool_meter_on.svg"},
    {kBitmapMeterOff, ":/velmora/images/tool_meter_off.svg"},
    {kBitmapLinkDisconnected, ":/velmora/images/link_disconnected.svg"},
    {kBitmapLinkConnected, ":/velmora/images/link_connected.svg"},
    {kBitmapLinkConnecting, ":/velmora/images/link_connecting.svg"},
    {kBitmapWebPage, ":/velmora/images/tool_web.svg"},
    {kBitmapWebPageDisabled, ":/velmora/images/tool_web_disabled.svg"},
};
// clang-format on

}  // namespace

void registerToolBarBitmaps() {
    registerBitmaps(kToolBarImages);
}
