#pragma once

// The "?" help marks of the flat device windows: a bold "?" static that shows a help text in a
// balloon tool tip when the mouse rests on it.

#include <string_view>

class QWidget;
class ToolTip;

// What the routing-mode combo's options do with the three potentiometers of the console.
inline constexpr std::wstring_view kRoutingModesHelpText =
    L"Audio Source and Routing Modes\n\nMODE\tPOT A\t\tPOT B\t\tPOT C\nMode 1\tCh1 L\t\tCh2 "
    L"R\t\tSidetone L/R\nMode 2\tCh1 L / Ch2 R\tBalance L/R\tSidetone L/R\nMode 3\tCh1 L / Ch2 "
    L"R\tCh3 L / Ch4 R\tSidetone L/R\nMode 4\tCh1 L\t\tCh2 R\t\tCh3 L / Ch4 R\nMode 5\tCh1 "
    L"L/R\t\tCh2 L/R\t\tCh3 L / Ch4 R\n";

// What the level values of a mute-level combo mean.
inline constexpr std::wstring_view kMuteLevelHelpText = L"0 = Full Mute\n31 = Maximum Level";

// Makes the window's help tool tip (balloon, 500 pixels wide at most, shown for 8 s), owned by
// `window`; null when `window` is null.
ToolTip* makeHelpToolTip(QWidget* window);

// Adds a "?" mark to the tool tip with its text and sets the mark in the bold dialog font.
void addHelpMark(ToolTip& toolTip, QWidget* mark, std::wstring_view text);
