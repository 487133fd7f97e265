#pragma once
// The keyboard of the test's own X display, as XTest presses its keys (kept apart from Qt's
// headers, which X11's macros would break).

namespace meshview::testing {

// Presses and releases Caps Lock; false without a display.
bool TapCapsLock();

}  // namespace meshview::testing
