#pragma once
// The numbers the view, its interactive modes and the navigation profiles share: packed mode
// codes, the mouse key flags of a mouse message, the keys held at a moment, and the cursor
// resources of the modes and buttons.

#include <cstdint>

namespace meshview {

// A mode code packs a category (upper 16 bits) and a kind (lower 16 bits). A category-10 mode is
// stacked over the resting mode; a category-200 mode takes the place of the whole stack.
constexpr int32_t kCategoryStacked = 10;
constexpr int32_t kCategoryExclusive = 200;
constexpr int32_t MakeModeCode(int32_t category, int32_t kind) {
    return (category << 16) | kind;
}
constexpr int32_t ModeCategory(int32_t code) {
    return code >> 16;
}

constexpr int32_t kModeRotateTranslate = MakeModeCode(kCategoryStacked, 1000);  // 656360
constexpr int32_t kModeRotate = MakeModeCode(kCategoryExclusive, 1001);         // 13108201
constexpr int32_t kModeTranslate = MakeModeCode(kCategoryExclusive, 1002);      // 13108202
constexpr int32_t kModeZoom = MakeModeCode(kCategoryExclusive, 1003);           // 13108203
constexpr int32_t kModeZoomRect = MakeModeCode(kCategoryExclusive, 1004);       // 13108204
static_assert(kModeRotateTranslate == 656360 && kModeZoomRect == 13108204);

// Mouse key flags of a mouse message: the buttons held and Shift and Ctrl (Alt is not among them).
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;

// Keys held at the moment the view is asked (the keyboard state, not a message's flags).
constexpr uint32_t kHeldShift = 1;
constexpr uint32_t kHeldControl = 2;
constexpr uint32_t kHeldAlt = 4;

// Virtual key numbers that the modes look at.
constexpr uint32_t VK_CONTROL = 0x11;
constexpr uint32_t VK_ESCAPE = 0x1B;

// Cursor resources of the program.
constexpr int32_t kCursorRotate = 17001;
constexpr int32_t kCursorTranslate = 17002;
constexpr int32_t kCursorZoom = 17003;
constexpr int32_t kCursorHand = 17004;
constexpr int32_t kCursorZoomRect = 17008;
constexpr int32_t kCursorIdle = 17032;

// The frame budgets of the view's drawing, in milliseconds: a full-quality frame and a step of a
// drag or of the animated zoom.
constexpr int kDragFrameBudget = 66;

}  // namespace meshview
