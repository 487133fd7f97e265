/*
 * Runs a distance measurement as a short sequence: start() awaits the first point, one pick()
 * takes it, and a second pick() completes the measurement and ends the waiting. Points are kept as
 * two-decimal texts in pointTexts_, the first in entries 0 to 2 and the second in 3 to 5. The
 * distances and the first point's position are computed from those texts, not from the picked
 * values.
 */
#include "solidview/scope/measure.h"

#include <charconv>
#include <cmath>

namespace solidview::scope {
namespace {

// A point text read back; the texts are ours, so they always hold a number.
double readText(const std::string& text) {
    // from_chars leaves value alone when it finds no number, so a blank text reads as 0.
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

// std::to_chars ignores the locale: the decimal separator is always ".".
std::string formatFixed(double value, int decimals) {
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    return std::string(text, end);
}

void Measuring::start() {
    measuring_ = true;
    awaited_ = Awaited::First;
    pointTexts_.fill(" ");
}

bool Measuring::refused(Vec3d point, const OverallBounds& bounds) {
    for (int axis = 0; axis < 3; ++axis)
        if (point[axis] < bounds.min[axis] - kMeasureOutsideLimit ||
            point[axis] > bounds.max[axis] + kMeasureOutsideLimit)
            return true;
    return false;
}

std::optional<std::string> Measuring::pick(Vec3d point, const OverallBounds& bounds) {
    // A refused point changes nothing, so the same point is still awaited and can be picked again.
    if (awaited_ == Awaited::None || refused(point, bounds)) return std::nullopt;
    if (awaited_ == Awaited::First) {
        SetFirstMeasurePoint(point);
        return kClickSecond;
    }
    SetSecondMeasurePoint(point);
    return "";
}

void Measuring::SetFirstMeasurePoint(Vec3d point) {
    for (int axis = 0; axis < 3; ++axis)
        pointTexts_[axis] = formatFixed(point[axis], 2);
    awaited_ = Awaited::Second;
}

void Measuring::SetSecondMeasurePoint(Vec3d point) {
    for (int axis = 0; axis < 3; ++axis)
        pointTexts_[3 + axis] = formatFixed(point[axis], 2);
    awaited_ = Awaited::None;
    // Counted up before AddMeasurement, which puts the number in the label.
    ++counter_;
    AddMeasurement();
}

void Measuring::AddMeasurement() {
    // From the texts, so that the distance is that of the points as shown (two decimals).
    double p[6];
    for (int i = 0; i < 6; ++i)
        p[i] = readText(pointTexts_[i]);
    Measurement m;
    m.first = toFloat({p[0], p[1], p[2]});
    m.second = toFloat({p[3], p[4], p[5]});
    // Points at x 1.234 and 4.567 with equal y and z are stored as 1.23 and 4.57, which gives a
    // distance of 3.34 and the text 3.3.
    const double dx = std::abs(p[0] - p[3]), dy = std::abs(p[1] - p[4]), dz = std::abs(p[2] - p[5]);
    m.axisDistance = toFloat({dx, dy, dz});
    m.distance = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
    measurements_.push_back(m);
    checkList_.push_back("M " + std::to_string(counter_));
    distanceTexts_.push_back(formatFixed(m.distance, 1));
    measuring_ = false;
}

std::optional<Vec3f> Measuring::firstPoint() const {
    // In other states the first three texts may be blank or belong to a finished measurement.
    if (awaited_ != Awaited::Second) return std::nullopt;
    return toFloat({readText(pointTexts_[0]), readText(pointTexts_[1]), readText(pointTexts_[2])});
}

void Measuring::deleteAll() {
    measurements_.clear();
    distanceTexts_.clear();
}

}  // namespace solidview::scope
