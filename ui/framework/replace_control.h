#pragma once

// Replaces a template control with a widget of the window's own class (a decimal edit, a level
// meter) at the same place: same parent, geometry, font, enabled and visible state and
// stacking, registered under the same control id. The template's placeholder is deleted.
// Used where a window needs behaviour Qt's stock widgets lack (ControlKind::Custom
// placeholders, or an Edit whose key handling is refined).

#include <QWidget>

#include "ui/framework/dialog_core.h"

// Moves `replacement` into the place of the control of `id` and deletes that control.
void placeInstead(DialogCore& window, int id, QWidget* replacement);

// The control of `id` as a W, making one in its place when it is another kind; null when the
// window has no control of that id.
template <class W>
W* replaceControl(DialogCore& window, int id) {
    QWidget* old = window.item(id);
    if (old == nullptr) return nullptr;
    if (auto* same = dynamic_cast<W*>(old)) return same;
    auto* replacement = new W(old->parentWidget());
    placeInstead(window, id, replacement);
    return replacement;
}
