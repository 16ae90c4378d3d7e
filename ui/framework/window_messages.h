#pragma once

// Window messages: WM_USER + n sent to a window by its handle, from any thread.
//
// A window (Dialog, PropertyPage) gets a handle when it is constructed; the handle stays valid
// until the window is destroyed and is never reused, so a message for a window that is gone
// finds no window and is dropped. Messages are handled on the user-interface thread by the
// handler the window registered for the message id (DialogCore::setMessageHandler).
//
// - postMessage queues the message (PostMessage). Messages one thread posts are handled in the
//   order posted. False when the window is gone already or there is no user-interface thread.
// - sendMessage handles it and returns the handler's result (SendMessage): a direct call on the
//   user-interface thread, a blocking hand-over from any other (ui_thread.h). 0 for a window
//   that is gone or a message without handler.
//
// Data a message carries by value: two numbers, as on Windows, and an owned text for what
// Windows passed as a heap string (a device name), so nothing has to be freed by the receiver.

#include <cstdint>
#include <functional>
#include <string>

inline constexpr unsigned WM_USER = 0x0400;

// The handle of a window; 0 is no window.
struct WindowHandle {
    std::uint64_t id = 0;

    explicit operator bool() const { return id != 0; }
    friend bool operator==(const WindowHandle&, const WindowHandle&) = default;
};

struct WindowMessage {
    unsigned message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::wstring text;
};

bool postMessage(WindowHandle window, WindowMessage message);
std::intptr_t sendMessage(WindowHandle window, WindowMessage message);

class DialogCore;

// Queues `work` for the window to the user-interface thread, in order with the messages posted
// to it by the same thread; it runs only if the window still exists then. False when it was
// dropped at once.
bool postToWindow(WindowHandle window, std::function<void(DialogCore&)> work);

// --- The window registry (used by DialogCore) -----------------------------------------------

// A new handle for a window; user-interface thread.
WindowHandle registerWindow(DialogCore& window);
// The window is gone: its handle finds nothing from now on.
void unregisterWindow(WindowHandle window);
// The window of a handle, or null; user-interface thread.
DialogCore* findWindow(WindowHandle window);
// Whether a window of that handle exists; any thread.
bool isWindow(WindowHandle window);
