/*
 * Adds a widget's size to its global origin: 200 by 100 at (10, 20) gives right 210 and bottom
 * 120.
 */
#include "ui/framework/window_rect.h"

#include <QWidget>

WindowRect windowRect(const QWidget* widget) {
    if (widget == nullptr) return {};
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    return {origin.x(), origin.y(), origin.x() + widget->width(), origin.y() + widget->height()};
}
