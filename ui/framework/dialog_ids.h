#pragma once

// Fixed command and result ids of dialogs, and the notifications a control sends its window.

// Results of a modal dialog and of a message box, and the command ids of the OK and Cancel
// buttons (Enter runs command 1, Escape and the close box command 2).
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The control id of a template control that is never reached by id (labels, frames).
inline constexpr int IDC_STATIC = -1;

// What a control tells its window, with its control id. Each is sent for user actions only,
// never when the program changes the control (so a refresh is never sent back to a device).
enum class ControlNotify {
    Clicked,           // a button, check box or radio button was clicked; a menu command
    SelectionChanged,  // the user picked another entry of a combo box
    TextChanged,       // the user changed the text of an edit
    DoubleClicked,     // a notify-style label or a list row was double-clicked
    ItemClicked,       // a list row was clicked (ListView::lastClick names row and column)
    ItemChanged,       // the user ticked or cleared a list row's check box
    DropDown,          // the arrow of a toolbar drop-down button was pressed
};

// Scroll notification codes of a slider (track bar), with the thumb position: the user moved
// it by a line or a page, released the thumb (ThumbPosition) or drags it (ThumbTrack). Top and
// Bottom are the Home and End keys. Vertical sliders have their minimum at the top, so LineUp
// and PageUp move toward the minimum.
namespace ScrollCode {
inline constexpr int LineUp = 0;
inline constexpr int LineDown = 1;
inline constexpr int PageUp = 2;
inline constexpr int PageDown = 3;
inline constexpr int ThumbPosition = 4;
inline constexpr int ThumbTrack = 5;
inline constexpr int Top = 6;
inline constexpr int Bottom = 7;
}  // namespace ScrollCode
