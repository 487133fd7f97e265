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

// The desktop layer posts a key as a press with its release, so each key-down below arrives
// together with its key-up.
bool wakeUpOnce(std::string_view className) {
    desktop::WindowHandle window = findMainWindow(className);
    return window && desktop::postEscape(window);
}

bool wakeUpTriple(std::string_view className, std::chrono::milliseconds pause) {
    desktop::WindowHandle window = findMainWindow(className);
    if (!window) return false;
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        ok = desktop::postEscape(window) && ok;
        std::this_thread::sleep_for(2 * pause);
    }
    return ok;
}

}  // namespace platform::catia
