#pragma once
// A progress for tests that logs what an operation reports: "range a b", "at p", "poll" and
// "text", in order. Polls answer cancel from the given poll on (a cancel, once seen, stays).

#include <cstdarg>
#include <string>
#include <vector>

#include "meshview/core/progress.h"

namespace meshview {

class cProgressLog : public cProcProgressNull {
public:
    explicit cProgressLog(int cancelFromPoll = 0) : cancelFromPoll_(cancelFromPoll) {}

    void SetRange(float minimum, float maximum) override {
        lines.push_back("range " + Number(minimum) + " " + Number(maximum));
    }
    bool SetPosition(float position) override {
        lines.push_back("at " + Number(position));
        return true;
    }
    int PollCancel() override {
        lines.push_back("poll");
        ++polls_;
        return cancelFromPoll_ > 0 && polls_ >= cancelFromPoll_ ? kProgressCancelled
                                                                : kProgressGoOn;
    }
    void SetText(const wchar_t*, ...) override { lines.push_back("text"); }

    // The lines up to the first "text" (what a reader reported before the topology build), or
    // those after it.
    std::vector<std::string> BeforeText() const {
        std::vector<std::string> out;
        for (const std::string& line : lines) {
            if (line == "text") break;
            out.push_back(line);
        }
        return out;
    }

    std::vector<std::string> lines;

private:
    static std::string Number(float value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    }
    int cancelFromPoll_;
    int polls_ = 0;
};

// The lines of a loop over `count` items that reports every `step` items, polling or not.
inline std::vector<std::string> StepLines(size_t count, size_t step, bool poll) {
    std::vector<std::string> out;
    for (size_t i = 0; i < count; i += step) {
        out.push_back("at " + std::to_string(i));
        if (poll) out.push_back("poll");
    }
    return out;
}

}  // namespace meshview
