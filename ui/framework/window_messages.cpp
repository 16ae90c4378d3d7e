/*
 * Maps handles to live windows and brings work and messages to them on the user-interface thread.
 * Posting and sending both check the handle on the calling thread, then look the window up again
 * when the work runs. The mutex covers the map only and is released before a window is called, so
 * a handler may register windows or post again.
 */
#include "ui/framework/window_messages.h"

#include <mutex>
#include <unordered_map>

#include "ui/framework/dialog_core.h"
#include "ui/framework/ui_thread.h"

namespace {

struct WindowRegistry {
    std::mutex mutex;
    std::uint64_t lastId = 0;
    std::unordered_map<std::uint64_t, DialogCore*> windows;
};

WindowRegistry& windowRegistry() {
    static WindowRegistry registry;
    return registry;
}

}  // namespace

WindowHandle registerWindow(DialogCore& window) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard lock(r.mutex);
    // Counted up before use: the first handle is 1, and 0 stays free to mean no window.
    const WindowHandle handle{++r.lastId};
    r.windows.emplace(handle.id, &window);
    return handle;
}

void unregisterWindow(WindowHandle window) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard lock(r.mutex);
    r.windows.erase(window.id);
}

DialogCore* findWindow(WindowHandle window) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard lock(r.mutex);
    const auto it = r.windows.find(window.id);
    return it == r.windows.end() ? nullptr : it->second;
}

bool isWindow(WindowHandle window) {
    WindowRegistry& r = windowRegistry();
    std::lock_guard lock(r.mutex);
    return r.windows.count(window.id) != 0;
}

bool postToWindow(WindowHandle window, std::function<void(DialogCore&)> work) {
    // Only an early answer for a window already gone; true does not promise that the work will
    // run.
    if (!isWindow(window)) return false;
    return postToUi([window, work = std::move(work)] {
        // Looked up when the work runs: the window may have gone meanwhile.
        if (DialogCore* target = findWindow(window)) work(*target);
    });
}

bool postMessage(WindowHandle window, WindowMessage message) {
    return postToWindow(window, [message = std::move(message)](DialogCore& target) {
        target.dispatchMessage(message);
    });
}

std::intptr_t sendMessage(WindowHandle window, WindowMessage message) {
    if (!isWindow(window)) return 0;
    // The message can be captured by reference because sendToUi blocks until the work has run or
    // been dropped.
    return sendToUi([window, &message]() -> std::intptr_t {
        DialogCore* target = findWindow(window);
        return target == nullptr ? 0 : target->dispatchMessage(message);
    });
}
