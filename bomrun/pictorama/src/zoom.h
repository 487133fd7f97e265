#pragma once
// Pictorama's zoom: a position from 12 to 200, the view's scale being position / 50.

namespace pictorama {

inline constexpr int kMinPosition = 12;
inline constexpr int kMaxPosition = 200;
inline constexpr int kStartPosition = 50;

double scaleFor(int position);
int clampPosition(int position);

// One wheel notch: away from the user (+120) makes the picture smaller by 10 positions, towards
// the user (-120) larger; other deltas change nothing.
int afterWheel(int position, int delta);

// A zoom drag with the right or middle button: dragging up enlarges, one position per 2 pixels
// (rounded, a half to the even neighbour), from the position at the drag's start.
int duringZoomDrag(int startPosition, int startY, int cursorY);

}  // namespace pictorama
