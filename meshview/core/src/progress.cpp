/*
 * Keeps the position, step and cancel state of a running operation and tells the display hooks
 * when something changed. Position changes pass through SetPosition, which clamps the value,
 * computes the overall percentage and calls the hooks; Reset and SetStep build on it. Timed
 * refreshes have no timer of their own: they happen when the operation sets a position or an item
 * text or polls for cancelling, so a silent operation leaves the display as it is.
 */
#include "meshview/core/progress.h"

#include <cmath>
#include <ctime>
#include <cwchar>
#include <vector>

namespace meshview {

namespace {
constexpr size_t kTextChars = 127;
}

cProcProgressNull& SharedNullProgress() {
    static cProcProgressNull progress;
    return progress;
}

std::wstring FormatProgressText(const wchar_t* format, va_list arguments) {
    if (!format) return {};
    // vswprintf gives no partial text on overflow, so format into a buffer large enough for
    // any text we show and cut it to the progress's 127 characters.
    std::vector<wchar_t> buffer(4096);
    va_list copy;
    // Formatting consumes a va_list, so a copy is used and the caller's list stays valid.
    va_copy(copy, arguments);
    int written = std::vswprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    if (written < 0) return {};
    std::wstring text(buffer.data(), static_cast<size_t>(written));
    if (text.size() > kTextChars) text.resize(kTextChars);
    return text;
}

// During construction the virtual calls reach this class's own versions, so a derived
// OnModeChanged does not see this first call.
cProcProgressImpl::cProcProgressImpl() : startTime_(std::time(nullptr)) {
    OnModeChanged(cancelEnabled_, modeKind_, modeOption_);
}

int64_t cProcProgressImpl::Now() const {
    return static_cast<int64_t>(std::time(nullptr));
}

bool cProcProgressImpl::RefreshDue(int64_t now) const {
    // The comparison is strict: with an interval of 2 and a last refresh at second 100, the next
    // is due at 103.
    return throttling_ && now > lastRefresh_ + updateInterval_;
}

void cProcProgressImpl::Begin(bool restart) {
    if (!IsRunning()) OnShow();
    ++nesting_;
    if (restart) {
        Reset();
        RestartClock();
    }
    // Needed here as well because Reset runs only on a restart.
    SetMode(false, 3, 0);
    cancelState_ = 0;
}

void cProcProgressImpl::End() {
    PollCancel();  // a last chance for the display to repaint
    --nesting_;
    if (!IsRunning()) OnHide();
    // This runs for inner End calls too, so an outer operation must set its mode, steps and update
    // interval again afterwards.
    Reset();
    SetStepCount(1);
    ClearUpdateInterval();
}

void cProcProgressImpl::Reset() {
    position_ = rangeMin_;
    lastRefresh_ = 0;
    SetMode(false, 3, 0);
    SetPosition(0.0f);
    cancelState_ = 0;
}

void cProcProgressImpl::SetText(const wchar_t* format, ...) {
    if (!textEnabled_) return;
    va_list arguments;
    va_start(arguments, format);
    std::wstring text = FormatProgressText(format, arguments);
    va_end(arguments);
    OnText(text);
}

void cProcProgressImpl::SetItemText(int item, const wchar_t* format, ...) {
    if (!textEnabled_) return;
    int64_t now = Now();
    if (RefreshDue(now)) {
        lastRefresh_ = now;
        RefreshDisplay();
    }
    va_list arguments;
    va_start(arguments, format);
    std::wstring text = FormatProgressText(format, arguments);
    va_end(arguments);
    OnItemText(item, text);
}

void cProcProgressImpl::SetRange(float minimum, float maximum) {
    rangeMin_ = minimum;
    rangeMax_ = maximum;
    // An empty range gives no percentage instead of a division by zero.
    inverseRange_ = maximum > minimum ? 1.0f / (maximum - minimum) : 0.0f;
}

bool cProcProgressImpl::SetTextAndPosition(float position, const wchar_t* text) {
    // Passing the text as an argument keeps a percent sign in it from being read as a format.
    SetText(L"%ls", text ? text : L"");
    return SetPosition(position);
}

bool cProcProgressImpl::SetPosition(float x) {
    if (secondTick_) Tick();
    if (x < rangeMin_)
        x = rangeMin_;
    else if (x > rangeMax_)
        x = rangeMax_;
    // Only a change of the whole-number part reaches OnPercentage: 12.2 to 12.9 is silent. A range
    // of 0 to 1 therefore reports little more than its ends.
    bool changed = std::trunc(x) != std::trunc(position_);
    position_ = x;
    float inStep = static_cast<float>((x - rangeMin_) * 100.0f * inverseRange_);
    // With range 0 to 200, position 50 and step 2 of 4, inStep is 25 and the result is (25 + 100)
    // / 4 = 31.25.
    percentage_ = (inStep + 100.0f * static_cast<float>(currentStep_ - 1u)) /
                  static_cast<float>(stepCount_ ? stepCount_ : 1u);
    int64_t now = Now();
    if (RefreshDue(now)) {
        lastRefresh_ = now;
        OnRefresh();
    }
    if (changed) OnPercentage(percentage_);
    return changed;
}

bool cProcProgressImpl::SetMode(bool cancelEnabled, int kind, int option) {
    bool previous = cancelEnabled_;
    cancelEnabled_ = cancelEnabled;
    modeKind_ = kind;
    modeOption_ = option;
    cancelState_ = 0;
    OnModeChanged(cancelEnabled, kind, option);
    return previous;
}

int cProcProgressImpl::PollCancel() {
    int64_t now = Now();
    if (RefreshDue(now)) {
        lastRefresh_ = now;
        RefreshDisplay();
    }
    // Asked before the mode is checked, so the display's hook runs on each poll even when
    // cancelling is off.
    int reply = OnCheckCancel();
    if (!cancelEnabled_) return kProgressCancelOff;
    if (cancelState_ != kProgressCancelled) cancelState_ = reply;
    return cancelState_;
}

void cProcProgressImpl::SetStepCount(unsigned count) {
    // The count must be stored first, because SetStep compares against it and divides by it.
    stepCount_ = count;
    SetStep(1);
}

void cProcProgressImpl::SetStep(unsigned step) {
    // Completes the old step before the number changes, so the display sees its end.
    SetPosition(rangeMax_);
    if (step > stepCount_) {
        currentStep_ = stepCount_;
        return;
    }
    currentStep_ = step;
    SetPosition(0.0f);
    // Zero need not be the minimum: in a range of -10 to 10 the line above leaves the position in
    // the middle.
    position_ = rangeMin_;
}

void cProcProgressImpl::SetUpdateInterval(int seconds) {
    throttling_ = true;
    updateInterval_ = static_cast<int64_t>(seconds);
}

void cProcProgressImpl::ClearUpdateInterval() {
    lastRefresh_ = 0;
    throttling_ = false;
    updateInterval_ = 100;
}

void cProcProgressImpl::Tick() {
    int64_t now = Now();
    // Limits OnSecond to one call per clock second, however often positions are set.
    if (now != lastTickSecond_) {
        lastTickSecond_ = now;
        OnSecond();
    }
}

}  // namespace meshview
