/*
 * Turns characters and key names into keys of the server's map and sends them, with pointer and
 * button events, as XTest requests. Calls share one connection, opened on first use, except the
 * drag, which opens its own. Most requests are only flushed, so a caller that needs them handled
 * must call sync() afterwards.
 */
#include "x_input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <thread>

namespace testing_support::x_input {
namespace {

// Tried once: a failed open, or a server without XTest, leaves null for the rest of the process.
Display* connection() {
    static Display* display = [] {
        Display* d = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (d && !XTestQueryExtension(d, &event, &error, &major, &minor)) {
            XCloseDisplay(d);
            d = nullptr;
        }
        return d;
    }();
    return display;
}

std::optional<Key> keyForSymbol(KeySym symbol) {
    Display* d = connection();
    if (!d || symbol == NoSymbol) return std::nullopt;
    const KeyCode code = XKeysymToKeycode(d, symbol);
    if (code == 0) return std::nullopt;
    // The keycode alone does not tell which level holds the symbol, so both levels of the first
    // group are compared. On a usual Latin layout 'a' gives its key with shift false, 'A' the same
    // key with shift true. A symbol found only on another level or group gives nullopt, as tap()
    // holds no other modifier for it.
    if (XkbKeycodeToKeysym(d, code, 0, 0) == symbol) return Key{code, false};
    if (XkbKeycodeToKeysym(d, code, 0, 1) == symbol) return Key{code, true};
    return std::nullopt;
}

void fake(const char* name, bool down) {
    if (const std::optional<Key> key = keyNamed(name))
        XTestFakeKeyEvent(connection(), key->code, down, CurrentTime);
}

}  // namespace

bool available() {
    return connection() != nullptr;
}

std::optional<Key> keyForCharacter(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return std::nullopt;
    // Latin-1 characters are their own key symbols; others are 0x1000000 + the code point.
    return keyForSymbol(c <= 0xFF ? KeySym(c) : KeySym(0x1000000 + c));
}

// An unknown name becomes NoSymbol, which ends as nullopt.
std::optional<Key> keyNamed(const char* name) {
    return keyForSymbol(XStringToKeysym(name));
}

void tap(const Key& key, bool control, bool shift) {
    Display* d = connection();
    if (!d) return;
    // Modifiers go down before the key and up after it, so the key's press and release both happen
    // while they are held.
    shift = shift || key.shift;
    if (control) fake("Control_L", true);
    if (shift) fake("Shift_L", true);
    XTestFakeKeyEvent(d, key.code, True, CurrentTime);
    XTestFakeKeyEvent(d, key.code, False, CurrentTime);
    if (shift) fake("Shift_L", false);
    if (control) fake("Control_L", false);
    XFlush(d);
}

void moveTo(int x, int y) {
    if (Display* d = connection()) {
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        XFlush(d);
    }
}

void button(int number, bool down) {
    if (Display* d = connection()) {
        XTestFakeButtonEvent(d, unsigned(number), down, CurrentTime);
        XFlush(d);
    }
}

void focus(unsigned long window) {
    if (Display* d = connection()) {
        XRaiseWindow(d, window);
        XSetInputFocus(d, window, RevertToParent, CurrentTime);
        XFlush(d);
    }
}

bool hasFocusIn(unsigned long window) {
    Display* d = connection();
    if (!d) return false;
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(d, &focused, &revert);
    // PointerRoot (1) and None (0) are no window of the application's.
    for (Window w = focused; w > PointerRoot;) {
        if (w == window) return true;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        // A parent equal to the root means w was a top-level window and the search is over. If the
        // focus is on the root itself, its parent is 0 and the loop ends.
        if (parent == root) return false;
        w = parent;
    }
    return false;
}

void sync() {
    if (Display* d = connection()) XSync(d, False);
}

bool dragWithLeftButton(int fromX, int fromY, int toX, int toY) {
    using namespace std::chrono_literals;
    // A separate connection keeps this thread's requests and its waits in XSync off the shared
    // one.
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    auto move = [&](int x, int y) {
        XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
        XSync(d, False);
        std::this_thread::sleep_for(15ms);
    };
    move(fromX, fromY);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(50ms);
    const int steps = 10;
    // Multiplying before dividing makes the last step land exactly on the target: from 100 to 205
    // the first step gives 110, the tenth 205.
    for (int i = 1; i <= steps; ++i)
        move(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    // The target answers the drag's position before the button is let go.
    std::this_thread::sleep_for(100ms);
    move(toX, toY);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}

}  // namespace testing_support::x_input
