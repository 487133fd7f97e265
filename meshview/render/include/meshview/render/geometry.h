#pragma once
// Small value types of the renderer: integer rectangles and points in window pixels, and float
// points in view or world coordinates.

#include <algorithm>
#include <cstdint>

namespace meshview {

// A rectangle in pixels; right and bottom lie outside it (width = right - left).
struct stRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    int64_t Area() const { return IsEmpty() ? 0 : int64_t(Width()) * Height(); }
    bool operator==(const stRect&) const = default;
};

// The common part of both; an empty rectangle when they do not overlap.
inline stRect IntersectRects(const stRect& a, const stRect& b) {
    stRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
    if (r.IsEmpty()) return stRect{};
    return r;
}

// The smallest rectangle holding both.
inline stRect UnionRects(const stRect& a, const stRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

struct stPoint {
    int32_t x = 0, y = 0;
    bool operator==(const stPoint&) const = default;
};

struct stVector3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const stVector3&) const = default;
};

}  // namespace meshview
