/*
 * Sends a key press and release through XTest on a display connection opened for that call.
 */
#include "x_keyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace meshview::testing {

bool TapCapsLock() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const KeyCode key = XKeysymToKeycode(display, XK_Caps_Lock);
    XTestFakeKeyEvent(display, key, True, 0);
    XTestFakeKeyEvent(display, key, False, 0);
    XSync(display, False);
    XCloseDisplay(display);
    // Keycode 0 means no key is mapped to Caps Lock.
    return key != 0;
}

}  // namespace meshview::testing
