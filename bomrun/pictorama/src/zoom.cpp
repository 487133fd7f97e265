#include "zoom.h"

#include <algorithm>
#include <cmath>

namespace pictorama {

double scaleFor(int position) {
    return position / 50.0;
}

int clampPosition(int position) {
    return std::clamp(position, kMinPosition, kMaxPosition);
}

int afterWheel(int position, int delta) {
    if (delta == 120) return clampPosition(position - 10);
    if (delta == -120) return clampPosition(position + 10);
    return position;
}

int duringZoomDrag(int startPosition, int startY, int cursorY) {
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    return clampPosition(startPosition - int(std::nearbyint((cursorY - startY) / 2.0)));
}

}  // namespace pictorama
