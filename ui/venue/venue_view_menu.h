#pragma once

// The main window's VenueView pop-up as the venue-view registry's menu: the registry appends
// a separator and one item per view of the current mode, and removes them again, through the
// window's command bars (so each item runs the window's OnCommand with the view's id).

#include <QMenu>
#include <string>

#include "files/venue_views.h"

class CommandBars;

class VenueViewMenuBar : public VenueViewMenu {
public:
    VenueViewMenuBar(CommandBars& bars, QMenu* popup) : bars_(bars), popup_(popup) {}

    void appendSeparator() override;
    void appendItem(int commandId, const std::wstring& name) override;
    void removeItem(int commandId) override;
    void removeAt(int position) override;

private:
    CommandBars& bars_;
    QMenu* popup_;
};
