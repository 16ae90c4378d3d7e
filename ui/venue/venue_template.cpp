/*
 * Takes the pixel sizes of the panel pattern from the first window passed in and keeps them for
 * every later layout. measureVenueTemplate has to run before the metrics are read, as they are
 * zero until then. The metrics, the flag and the id counter are shared by all windows and have no
 * lock, so calls belong on the user interface thread.
 */
#include "ui/venue/venue_template.h"

#include <QGuiApplication>
#include <QScreen>

#include "ui/framework/dialog.h"

namespace {

VenueTemplateMetrics g_metrics;
bool g_measured = false;
int g_panelControlId = 6000;

// The right and bottom edges as exclusive coordinates (one past the last pixel).
int rightOf(const QRect& r) {
    return r.x() + r.width();
}

int bottomOf(const QRect& r) {
    return r.y() + r.height();
}

// A missing item yields an empty rectangle, so sizes derived from it do not fail.
QRect itemRect(const Dialog& view, int id) {
    const QWidget* item = view.item(id);
    return item != nullptr ? item->geometry() : QRect();
}

void measure(Dialog& view) {
    VenueTemplateMetrics& m = g_metrics;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m.desktopWidth = screen->availableGeometry().width();
        m.desktopHeight = screen->availableGeometry().height();
    }
    for (int i = 0; i < kVenueTemplateItems; ++i) {
        m.first[i] = itemRect(view, g_venueFirstList[i]);
        m.second[i] = itemRect(view, g_venueSecondList[i]);
    }
    // The outer window in client coordinates: the frame counts as nothing, the menu bar and
    // anything else above the client area as part of the window.
    const QPoint client = view.clientWidget()->mapTo(&view.widget(), QPoint(0, 0));
    // With the client area 25 pixels below the window's top, outer starts at -25, and a group box
    // at 10 gets a groupTop of 35.
    const QRect outer(-client.x(), -client.y(), view.widget().width(), view.widget().height());
    const QRect& group = m.first[kVenueGroupBox];
    const QRect& edit = m.first[kVenueGainEdit];
    m.groupWidth = group.width();
    m.groupHeight = group.height();
    m.groupLeft = group.left() - outer.left();
    m.groupTop = group.top() - outer.top();
    m.bottomMargin = bottomOf(outer) - bottomOf(group);
    // The left margin is repeated on the right: an edit from 10 to 50 in a group at 0 gives a
    // pitch of 60.
    m.channelPitch = (edit.left() - group.left()) + (rightOf(edit) - group.left());
    const QRect& main = m.first[kVenueTxRow + 12];
    const QRect& main2 = m.first[kVenueTxRow + 13];
    m.singleStatusWidth = m.groupWidth - (rightOf(main2) - rightOf(main));
    m.verticalStatusWidth = m.second[kVenueGroupBox].width();
}

void hide(Dialog& view, const std::array<int, kVenueTemplateItems>& ids) {
    for (const int id : ids) {
        view.showItem(id, false);
        view.enableItem(id, false);
    }
}

}  // namespace

void measureVenueTemplate(Dialog& view) {
    if (!g_measured) {
        measure(view);
        g_measured = true;
    }
    hide(view, g_venueFirstList);
    hide(view, g_venueSecondList);
}

const VenueTemplateMetrics& venueTemplateMetrics() {
    return g_metrics;
}

int nextPanelControlId() {
    // Reset to one below the range because the increment follows.
    if (g_panelControlId >= 6999) g_panelControlId = 5999;
    return ++g_panelControlId;
}
