#pragma once
// What a window asks of the window manager and what the window manager grants it, read from the
// X server over a connection of the test's own: the Motif hints (the buttons and functions the
// window asks for) and _NET_WM_ALLOWED_ACTIONS (what a manager that follows the desktop rules
// lets the user do with it).

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace meshview::testing {

struct stMotifHints {
    uint32_t flags = 0, functions = 0, decorations = 0;
};
// Bits of the Motif hints.
constexpr uint32_t kMotifFunctionsGiven = 1, kMotifDecorationsGiven = 2;
constexpr uint32_t kMotifFunctionAll = 1, kMotifFunctionMinimize = 8, kMotifFunctionMaximize = 16,
                   kMotifFunctionClose = 32;
constexpr uint32_t kMotifDecorAll = 1, kMotifDecorMinimize = 32, kMotifDecorMaximize = 64;

// None when the window has no Motif hints.
std::optional<stMotifHints> MotifHintsOf(uint32_t window);
// The names of the allowed actions ("_NET_WM_ACTION_CLOSE", ...); empty when the property is
// missing.
std::set<std::string> AllowedActionsOf(uint32_t window);
// Whether a window manager runs on the display.
bool WindowManagerRuns();

}  // namespace meshview::testing
