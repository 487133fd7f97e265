#pragma once
// Measuring between two points picked on the part's surface: which point is awaited, the two
// points as the texts shown (two decimals), and the measurements made so far with their numbered
// check-list entries and distance texts. Numbers are written with "." whatever the locale.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "solidview/scope/geometry.h"
#include "solidview/scope/part.h"

namespace solidview::scope {

// A picked point this far (model units) outside the overall bounds is refused.
constexpr double kMeasureOutsideLimit = 100;

struct Measurement {
    Vec3f first, second;
    Vec3f axisDistance;  // absolute, per axis
    float distance = 0;
};

class Measuring {
public:
    enum class Awaited { None, First, Second };

    // The status texts.
    static constexpr const char* kClickFirst = "click first point";
    static constexpr const char* kClickSecond = "click second point";

    // `SpeedButton2Click`: measuring mode on, the first point awaited, the point texts blank.
    void start();
    // `checkmessvalue`: true when a coordinate lies more than 100 beyond the bounds on its axis.
    static bool refused(Vec3d point, const OverallBounds& bounds);
    // A point picked on the part (a quick left click): the first or the second point, unless it
    // is refused. Returns the status text to show, if it changes. A first point set by this
    // click is not also taken as the second.
    std::optional<std::string> pick(Vec3d point, const OverallBounds& bounds);
    // `SpeedButton4Click`: the measurements and their distance texts go; the check list and the
    // counter stay, so numbering goes on.
    void deleteAll();

    bool measuring() const { return measuring_; }
    Awaited awaited() const { return awaited_; }
    // MP1X, MP1Y, MP1Z, MP2X, MP2Y, MP2Z.
    const std::array<std::string, 6>& pointTexts() const { return pointTexts_; }
    // The first point, while the second is awaited (drawn as a marker).
    std::optional<Vec3f> firstPoint() const;
    const std::vector<Measurement>& measurements() const { return measurements_; }
    // One "M <n>" per measurement ever made (`CheckListBox1`); one "#0.0" text per measurement
    // still held (`LBDD`).
    const std::vector<std::string>& checkList() const { return checkList_; }
    const std::vector<std::string>& distanceTexts() const { return distanceTexts_; }
    int counter() const { return counter_; }

private:
    void SetFirstMeasurePoint(Vec3d point);
    void SetSecondMeasurePoint(Vec3d point);
    void AddMeasurement();

    bool measuring_ = false;
    Awaited awaited_ = Awaited::None;
    std::array<std::string, 6> pointTexts_{" ", " ", " ", " ", " ", " "};
    std::vector<Measurement> measurements_;
    std::vector<std::string> checkList_;
    std::vector<std::string> distanceTexts_;
    int counter_ = 0;
};

// The value with that many decimals and "." as the separator, whatever the locale.
std::string formatFixed(double value, int decimals);

}  // namespace solidview::scope
