/*
 * Turns a slider position, an axis and a direction into a cutting plane across the bounds, a quad
 * that shows the plane and a status text.
 */
#include "solidview/scope/section.h"

#include <cmath>

#include "solidview/scope/measure.h"

namespace solidview::scope {

Section ComputeSection(const OverallBounds& bounds, const SectionSettings& settings) {
    // The axis has to be 0, 1 or 2: it indexes the bounds, the plane and "XYZ" unchecked.
    const int axis = settings.axis;
    const double sign = settings.inverted ? -1 : 1;
    const double min = bounds.min[axis], max = bounds.max[axis];
    Section section;
    // Position counts equal steps from min. With min -10, max 30 and a position of half
    // kSectionSteps the cut lies at 10.
    section.cut = min + std::abs(min - max) / kSectionSteps * settings.position;
    section.plane[axis] = sign;
    // Makes the plane equation zero at the cut: for cut 10 the coefficients are 1 and -10,
    // inverted -1 and 10.
    section.plane[3] = -sign * section.cut;
    section.status = std::string(1, "XYZ"[axis]) + ": " + formatFixed(section.cut, 2);

    // The shift follows the plane's normal, so inverting the plane also moves the quad to the
    // other side of the cut.
    const float at = static_cast<float>(section.cut) +
                     (settings.inverted ? -kSectionQuadOffset : kSectionQuadOffset);
    const Vec3f lo{bounds.min.x - kSectionQuadMargin, bounds.min.y - kSectionQuadMargin,
                   bounds.min.z - kSectionQuadMargin};
    const Vec3f hi{bounds.max.x + kSectionQuadMargin, bounds.max.y + kSectionQuadMargin,
                   bounds.max.z + kSectionQuadMargin};
    switch (axis) {
        case 0:
            section.quad = {
                {{at, hi.y, lo.z}, {at, lo.y, lo.z}, {at, lo.y, hi.z}, {at, hi.y, hi.z}}};
            break;
        case 1:
            section.quad = {
                {{lo.x, at, hi.z}, {lo.x, at, lo.z}, {hi.x, at, lo.z}, {hi.x, at, hi.z}}};
            break;
        default:
            section.quad = {
                {{lo.x, hi.y, at}, {lo.x, lo.y, at}, {hi.x, lo.y, at}, {hi.x, hi.y, at}}};
            break;
    }
    return section;
}

}  // namespace solidview::scope
