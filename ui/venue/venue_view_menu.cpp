/*
 * Passes the registry's menu calls on to the command bars; removeItem goes by command id alone,
 * the others name the held pop-up.
 */
#include "ui/venue/venue_view_menu.h"

#include "ui/framework/command_bars.h"

void VenueViewMenuBar::appendSeparator() {
    bars_.appendSeparator(popup_);
}

void VenueViewMenuBar::appendItem(int commandId, const std::wstring& name) {
    bars_.append(popup_, commandId, name);
}

void VenueViewMenuBar::removeItem(int commandId) {
    bars_.removeCommand(commandId);
}

void VenueViewMenuBar::removeAt(int position) {
    bars_.removeAt(popup_, position);
}
