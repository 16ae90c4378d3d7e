#pragma once

// The text of a control, whatever its kind: a label's or edit's text, a button's caption, a
// group box's title, a combo box's current entry; another widget's window title.

#include <QWidget>
#include <string>
#include <string_view>

std::wstring widgetText(const QWidget* widget);
// Sets the text; on a combo box it selects the entry of that text (no entry: nothing).
void setWidgetText(QWidget* widget, std::wstring_view text);
