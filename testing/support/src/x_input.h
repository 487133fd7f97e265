#pragma once
// The X side of the input harness (testing/user_input.h): XTest requests on the test's own
// connection to its X server. Kept apart from Qt, whose names the X headers' macros would clash
// with.

#include <optional>

namespace testing_support::x_input {

// A key of the server's keyboard map, and whether Shift gives the wanted symbol.
struct Key {
    unsigned char code = 0;
    bool shift = false;
};

// False when there is no X server with the XTest extension.
bool available();

// The key that types the character; nullopt when the keyboard map has none.
std::optional<Key> keyForCharacter(char32_t c);
// Keys by their names in the X key symbol list ("Return", "Pause", "Control_L", "a", ...).
std::optional<Key> keyNamed(const char* name);

// Presses and lets go the key, with Control and Shift held where asked (or needed).
void tap(const Key& key, bool control = false, bool shift = false);
// The pointer to the point on the screen (physical pixels), a button pressed or let go.
void moveTo(int x, int y);
void button(int number, bool down);
// Raises the window and gives it the keyboard focus, as a window manager does on a click (with the
// server's current time, which no earlier focus change can outdate).
void focus(unsigned long window);
// Whether the server has the keyboard focus on the window or on a window inside it: asked of the
// server itself, so keys sent after a true answer go there (unless someone moves the focus
// again), whatever the application has heard of so far.
bool hasFocusIn(unsigned long window);
// Waits until the server has handled every request sent so far.
void sync();

// From another thread, with a connection of its own: a drag with the left button from one point
// to another, in steps, as a hand moves it. False when no connection could be made.
bool dragWithLeftButton(int fromX, int fromY, int toX, int toY);

}  // namespace testing_support::x_input
