/*
 * Finds CATIA's main window by its class afresh for each request, keeping no handle between calls,
 * and then raises it or posts Escape keys to it.
 */
#include <thread>

#include "platform/catia.h"

namespace platform::catia {

desktop::WindowHandle findMainWindow(std::string_view className) {
    if (className.empty()) return 0;
    return desktop::findWindow(className);
}

bool bringToFront(std::string_view className) {
    desktop::WindowHandle window = findMainWindow(className);
    if (!window) return false;
    desktop::maximize(window);
    return desktop::activate(window);
}

// One key-down of Escape, without its release: what a waiting macro polls for.
bool wakeUpOnce(std::string_view className) {
    desktop::WindowHandle window = findMainWindow(className);
    return window && desktop::postKeyDown(window, desktop::kEscapeKeysym);
}

bool wakeUpTriple(std::string_view className, std::chrono::milliseconds pause) {
    desktop::WindowHandle window = findMainWindow(className);
    if (!window) return false;
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        // The post stands before "&& ok" so that it is still made after an earlier one failed; the
        // result is true only if all six succeeded.
        ok = desktop::postKeyDown(window, desktop::kEscapeKeysym) && ok;
        std::this_thread::sleep_for(pause);
        ok = desktop::postKeyUp(window, desktop::kEscapeKeysym) && ok;
        // The pause also follows the last key-up, so the caller is held for six pauses: at least
        // 300 ms for a pause of 50 ms.
        std::this_thread::sleep_for(pause);
    }
    return ok;
}

}  // namespace platform::catia
