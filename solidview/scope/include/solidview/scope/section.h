#pragma once
// The section tool: one axis-parallel plane slid through the overall bounds in 200 steps, the
// clip plane that keeps one side of it and the quad that shows where it cuts.

#include <array>
#include <string>

#include "solidview/scope/geometry.h"
#include "solidview/scope/part.h"

namespace solidview::scope {

constexpr int kSectionSteps = 200;
// How far the drawn quad lies on the kept side of the cut, so that it is not hidden in the cut.
constexpr float kSectionQuadOffset = 0.001f;
// How far the quad reaches beyond the bounds on each side.
constexpr float kSectionQuadMargin = 5;

struct SectionSettings {
    int axis = 0;           // 0 = X, 1 = Y, 2 = Z
    int position = 100;     // 0..200
    bool inverted = false;  // keep the side at or below the cut
};

struct Section {
    double cut = 0;  // the cut's coordinate on the axis
    // Points with A x + B y + C z + D >= 0 stay visible.
    std::array<double, 4> plane{};
    std::array<Vec3f, 4> quad{};
    std::string status;  // "X: 50.00"
};

// `Schnittchen`: the section for the settings within the bounds.
Section ComputeSection(const OverallBounds& bounds, const SectionSettings& settings);

}  // namespace solidview::scope
