#pragma once

// Window rectangles as the window code measures them: screen coordinates, right and bottom
// exclusive (right = left + width). By the one convention of the layer a window's rectangle is
// its top-level widget including its bars, and the window manager's frame counts as 0, so the
// arithmetic is the same on every machine and on the offscreen platform.

class QWidget;

struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// The widget's rectangle in screen coordinates; all 0 for null.
WindowRect windowRect(const QWidget* widget);
