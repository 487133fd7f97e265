/*
 * Reads the positional start arguments, prepares the texts shown for the part, and offers a clock
 * whose time moves only through advance. The weight travels as text through ParseWeightArgument to
 * a float and through FormatWeight back to text. ManualClock keeps its timers in a vector, uses
 * the index as the id, and runs the due callbacks inside advance.
 */
#include "solidview/scope/start.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "solidview/ascii_stl.h"

namespace solidview::scope {

StartArguments ParseStartArguments(const std::vector<std::string>& arguments) {
    // An index past the end reads as empty, so a short list needs no checks. Empty name and
    // material arguments leave the initial values of StartArguments in place.
    auto argument = [&](size_t i) { return i < arguments.size() ? arguments[i] : std::string(); };
    StartArguments start;
    start.file = argument(0);
    if (!argument(1).empty()) start.partName = argument(1);
    if (!argument(2).empty()) start.material = argument(2);
    start.weight = argument(3);
    return start;
}

std::filesystem::path PartFileToLoad(const StartArguments& arguments,
                                     const std::filesystem::path& programFolder) {
    if (!arguments.file.empty()) return arguments.file;
    return programFolder / kDemoPartFile;
}

WeightArgument ParseWeightArgument(std::string_view text) {
    WeightArgument result;
    if (text.empty()) return result;
    std::string number(text);
    // "2,85" and "2.85" read the same.
    std::replace(number.begin(), number.end(), ',', '.');
    // Blanks around the number do not count.
    const size_t begin = number.find_first_not_of(' ');
    const size_t end = number.find_last_not_of(' ');
    // For " 2.5 " begin is 1 and end is 3, which gives three characters. Text of blanks alone has
    // no begin and becomes an empty field.
    const std::string_view trimmed = begin == std::string::npos
                                         ? std::string_view()
                                         : std::string_view(number).substr(begin, end - begin + 1);
    float value = 0;
    const FieldProblem problem = parseDecimalField(trimmed, value);
    if (problem != FieldProblem::None) {
        result.error = fieldProblemMessage(number, problem);
        return result;
    }
    result.weight = value;
    return result;
}

std::string FormatWeight(float weight) {
    const double value = static_cast<double>(weight) + 0.0;  // no "-0.00"
    // Whatever the process's locale: "." is the separator.
    char text[64];
    // Below 1e15 the fixed form needs at most 15 digits, a sign, the point and two decimals, so 64
    // characters are ample. 1234.5 becomes "1234.50".
    const bool exponent = std::fabs(value) >= 1e15;
    const auto result =
        exponent ? std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14)
                 : std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    std::string formatted(text, result.ptr);
    if (exponent)
        std::transform(formatted.begin(), formatted.end(), formatted.begin(),
                       [](char c) { return c == 'e' ? 'E' : c; });
    return formatted;
}

std::array<std::string, 3> InformationLines(const std::string& partName,
                                            const std::string& material, float weight) {
    // A single blank stands in for a value that was not given, so each line keeps its place.
    return {partName == kNone ? " " : "Part Name: " + partName,
            material == kNone ? " " : "Material: " + material,
            weight == kNoWeight ? " " : "Weight: " + FormatWeight(weight)};
}

std::string FrameCaption(std::string_view openGlErrorText) {
    return "VZK 3D VIEWER - Version 22nd of June (OpenGL: " + std::string(openGlErrorText) + ")";
}

int ManualClock::addTimer(std::function<void()> onTick) {
    timers_.push_back({std::move(onTick)});
    return static_cast<int>(timers_.size()) - 1;
}

void ManualClock::setTimer(int id, bool enabled, uint32_t intervalMs) {
    Timer& timer = timers_.at(static_cast<size_t>(id));
    // A running timer set again with the same interval keeps its due time; switching it on or
    // changing the interval starts the wait anew.
    if (enabled && (!timer.enabled || timer.interval != intervalMs))
        timer.due = time_ + std::max<uint32_t>(intervalMs, 1);
    timer.enabled = enabled;
    timer.interval = intervalMs;
}

bool ManualClock::timerEnabled(int id) const {
    return timers_.at(static_cast<size_t>(id)).enabled;
}

// Runs the due ticks in order of time, on a tie the timer added first. With intervals of 25 and 40
// started at 0, advance(60) ticks at 25, 40 and 50.
void ManualClock::advance(uint32_t ms) {
    const uint64_t target = time_ + ms;
    for (;;) {
        Timer* next = nullptr;
        for (Timer& timer : timers_)
            if (timer.enabled && timer.due <= target && (!next || timer.due < next->due))
                next = &timer;
        if (!next) break;
        time_ = next->due;
        now_ = static_cast<uint32_t>(time_);
        // The next due time is set before the callback, so a callback that stops or changes its
        // own timer has the last word. Counting interval 0 as 1 lets the loop end.
        next->due += std::max<uint32_t>(next->interval, 1);
        // The callback is copied because addTimer can move the vector's elements, which would
        // leave next dangling while the tick runs.
        auto onTick = next->onTick;  // the tick may add timers
        onTick();
    }
    time_ = target;
    now_ = static_cast<uint32_t>(time_);
}

}  // namespace solidview::scope
