#pragma once
// The viewer's command line, its three information lines and its timers.
//
//   Solidscope [FILE.vzk3d [PART-NAME [MATERIAL [WEIGHT]]]]
//
// Absent arguments are empty. An empty file name shows the demo part beside the program; a part
// name or material of "-1" (or empty) shows no such line; the weight is a decimal number with
// "." or "," as separator, and -1 (or empty) shows no weight line.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace solidview::scope {

inline constexpr const char* kDemoPartFile = "DemoVZK3D.vzk3d";
inline constexpr const char* kNone = "-1";
constexpr float kNoWeight = -1.0f;

struct StartArguments {
    std::string file;
    std::string partName = kNone;
    std::string material = kNone;
    std::string weight;  // as given
};

StartArguments ParseStartArguments(const std::vector<std::string>& arguments);

// The file to load: the given one, else the demo part in the program's folder.
std::filesystem::path PartFileToLoad(const StartArguments& arguments,
                                     const std::filesystem::path& programFolder);

struct WeightArgument {
    float weight = kNoWeight;
    // Set when the text is not a number ("\"12kg\" is not a valid floating point value"); the
    // weight is then none.
    std::optional<std::string> error;
};
WeightArgument ParseWeightArgument(std::string_view text);

// The weight with two decimals, "." as separator (numbers of 16 digits or more before the
// separator in exponent form).
std::string FormatWeight(float weight);

// "Part Name: <name>", "Material: <material>", "Weight: <weight>"; each a single blank when it
// is none.
std::array<std::string, 3> InformationLines(const std::string& partName,
                                            const std::string& material, float weight);

// The window caption after a frame, with the text of the OpenGL error state at that moment.
std::string FrameCaption(std::string_view openGlErrorText);

// The radius of the rotation ball for a view of width x height pixels.
inline int BallRadius(int width, int height) {
    return (width < height ? width : height) / 2 - 10;
}

// The viewer's time: a millisecond tick count (it wraps after about 49.7 days) and timers that
// fire when their interval has passed. Enabling a running timer changes nothing; enabling a
// stopped one starts its interval from now.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t now() const = 0;
    // A timer that calls onTick, stopped; returns its id.
    virtual int addTimer(std::function<void()> onTick) = 0;
    virtual void setTimer(int id, bool enabled, uint32_t intervalMs) = 0;
    virtual bool timerEnabled(int id) const = 0;
};

// A clock that tests advance by hand.
class ManualClock : public Clock {
public:
    uint32_t now() const override { return now_; }
    int addTimer(std::function<void()> onTick) override;
    void setTimer(int id, bool enabled, uint32_t intervalMs) override;
    bool timerEnabled(int id) const override;
    // Moves the time on, firing every tick that falls due, in time order.
    void advance(uint32_t ms);

private:
    struct Timer {
        std::function<void()> onTick;
        bool enabled = false;
        uint32_t interval = 0;
        uint64_t due = 0;
    };
    uint64_t time_ = 0;
    uint32_t now_ = 0;
    std::vector<Timer> timers_;
};

}  // namespace solidview::scope
