/*
 * Separates long operations from the display that shows them: operations call an interface, and a
 * base class turns those calls into numbers and passes the changes to display hooks. Begin and End
 * bracket an operation and may nest; in between it sets a range, moves the position and polls for
 * cancelling. Several steps can share one percentage, each filling an equal part of it. Begin
 * switches cancelling off, so an operation that may be cancelled has to call SetMode after Begin.
 */
#pragma once
// Progress of long operations (reading a mesh, building its topology, writing STL) and the
// cancel protocol: an operation stops only when PollCancel answers 1. 0 means go on, 3 means that
// cancelling is switched off.

#include <cstdarg>
#include <cstdint>
#include <string>

namespace meshview {

class IProcProgress {
public:
    virtual ~IProcProgress() = default;
    // In cProcProgressImpl, `restart` also resets the position and the clock; each Begin needs its
    // own End.
    virtual void Begin(bool restart) = 0;
    virtual void End() = 0;
    virtual bool IsRunning() = 0;
    virtual void Reset() = 0;
    virtual void SetText(const wchar_t* format, ...) = 0;
    virtual void SetItemText(int item, const wchar_t* format, ...) = 0;
    virtual void SetRange(float minimum, float maximum) = 0;
    virtual float GetRangeLength() = 0;
    // Sets the text first, then returns what SetPosition returns.
    virtual bool SetTextAndPosition(float position, const wchar_t* text) = 0;
    // The result tells whether the whole-number part of the position changed, not whether the call
    // succeeded.
    virtual bool SetPosition(float position) = 0;
    virtual float GetPosition() = 0;
    // Returns the previous cancelEnabled, so that a caller can put it back later.
    virtual bool SetMode(bool cancelEnabled, int kind, int option) = 0;
    virtual bool GetMode() = 0;
    virtual int PollCancel() = 0;
    virtual bool IsCancelled() = 0;
    virtual void PumpMessages() = 0;
    virtual void SetStepCount(unsigned count) = 0;
    virtual unsigned GetStepCount() = 0;
    // Steps count from 1 up to the step count.
    virtual void SetStep(unsigned step) = 0;
    virtual unsigned GetStep() = 0;
    virtual void NextStep() = 0;
    virtual void RefreshDisplay() = 0;
    virtual void SetUpdateInterval(int seconds) = 0;
    virtual void ClearUpdateInterval() = 0;
    virtual void EnableSecondTick(bool enabled) = 0;
    virtual void RestartClock() = 0;
    virtual void Tick() = 0;
    virtual void EnableText(bool enabled) = 0;
};

constexpr int kProgressGoOn = 0;
constexpr int kProgressCancelled = 1;
constexpr int kProgressCancelOff = 3;

// Shows nothing and never cancels; stands in when an operation is handed no progress.
class cProcProgressNull : public IProcProgress {
public:
    void Begin(bool) override {}
    void End() override {}
    // Answers true even without a Begin, unlike cProcProgressImpl, which counts its Begin calls.
    bool IsRunning() override { return true; }
    void Reset() override {}
    void SetText(const wchar_t*, ...) override {}
    void SetItemText(int, const wchar_t*, ...) override {}
    void SetRange(float, float) override {}
    // Matches the default range of 0 to 100 in cProcProgressImpl, so code that divides by the
    // length does not meet a zero here.
    float GetRangeLength() override { return 100.0f; }
    bool SetTextAndPosition(float, const wchar_t*) override { return false; }
    bool SetPosition(float) override { return false; }
    float GetPosition() override { return 0.0f; }
    bool SetMode(bool, int, int) override { return false; }
    bool GetMode() override { return false; }
    // Answers "go on" rather than kProgressCancelOff, although GetMode reports cancelling as
    // disabled.
    int PollCancel() override { return kProgressGoOn; }
    bool IsCancelled() override { return false; }
    void PumpMessages() override {}
    void SetStepCount(unsigned) override {}
    unsigned GetStepCount() override { return 1; }
    void SetStep(unsigned) override {}
    unsigned GetStep() override { return 1; }
    void NextStep() override {}
    void RefreshDisplay() override {}
    void SetUpdateInterval(int) override {}
    void ClearUpdateInterval() override {}
    void EnableSecondTick(bool) override {}
    void RestartClock() override {}
    void Tick() override {}
    void EnableText(bool) override {}
};

// The shared null progress for readers that keep no local one.
cProcProgressNull& SharedNullProgress();

// The bookkeeping of both visible progress displays; they implement the protected hooks.
class cProcProgressImpl : public IProcProgress {
public:
    cProcProgressImpl();

    void Begin(bool restart) override;
    void End() override;
    bool IsRunning() override { return nesting_ > 0; }
    void Reset() override;
    void SetText(const wchar_t* format, ...) override;
    void SetItemText(int item, const wchar_t* format, ...) override;
    void SetRange(float minimum, float maximum) override;
    float GetRangeLength() override { return rangeMax_ - rangeMin_; }
    bool SetTextAndPosition(float position, const wchar_t* text) override;
    bool SetPosition(float position) override;
    float GetPosition() override { return position_; }
    bool SetMode(bool cancelEnabled, int kind, int option) override;
    bool GetMode() override { return cancelEnabled_; }
    int PollCancel() override;
    // This is a full poll, not a plain getter: it can trigger a refresh and it runs OnCheckCancel.
    bool IsCancelled() override { return PollCancel() == kProgressCancelled; }
    void PumpMessages() override { OnPump(); }
    void SetStepCount(unsigned count) override;
    unsigned GetStepCount() override { return stepCount_; }
    void SetStep(unsigned step) override;
    unsigned GetStep() override { return currentStep_; }
    // Going past the last step is harmless, since SetStep then stays on the last one with its
    // position at the end.
    void NextStep() override { SetStep(currentStep_ + 1); }
    void RefreshDisplay() override { OnRefresh(); }
    void SetUpdateInterval(int seconds) override;
    void ClearUpdateInterval() override;
    void EnableSecondTick(bool enabled) override { secondTick_ = enabled; }
    void RestartClock() override { startTime_ = Now(); }
    void Tick() override;
    void EnableText(bool enabled) override { textEnabled_ = enabled; }

    float GetPercentage() const { return percentage_; }
    int GetModeKind() const { return modeKind_; }
    int GetModeOption() const { return modeOption_; }

protected:
    // The hooks do nothing by default, so a display overrides just those it needs.
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void OnText(const std::wstring& text) {}
    virtual void OnItemText(int item, const std::wstring& text) {}
    virtual void OnPercentage(float percentage) {}
    virtual void OnSecond() {}
    virtual void OnRefresh() {}
    // Answer kProgressCancelled to request a stop. PollCancel calls this even while cancelling is
    // off, but then ignores the answer.
    virtual int OnCheckCancel() { return 0; }
    virtual void OnPump() {}
    virtual void OnModeChanged(bool cancelEnabled, int kind, int option) {}
    // Whole seconds of the calendar clock.
    virtual int64_t Now() const;

private:
    bool RefreshDue(int64_t now) const;

    // Depth of open Begin calls; OnShow and OnHide run only for the outermost pair.
    int32_t nesting_ = 0;
    bool textEnabled_ = true;
    // While false, no timed refresh happens, whatever updateInterval_ holds.
    bool throttling_ = false;
    bool cancelEnabled_ = true;
    bool secondTick_ = false;
    int64_t startTime_ = 0;
    int64_t lastTickSecond_ = 0;
    // In seconds, like the clock values it is added to.
    int64_t updateInterval_ = 100;
    int32_t modeKind_ = 3;
    int32_t modeOption_ = 0;
    // Zero makes the next timed refresh due at once when throttling is on.
    int64_t lastRefresh_ = 0;
    uint32_t stepCount_ = 1;
    uint32_t currentStep_ = 1;
    // Covers all steps together, whereas position_ is in units of the current range.
    float percentage_ = 0;
    float position_ = 0;
    float rangeMin_ = 0;
    float rangeMax_ = 100;
    // Must change together with the range: 1 / (100 - 0) = 0.01 for the defaults, and 0 for an
    // empty range.
    float inverseRange_ = 0.01f;
    // Once it is 1 it stays so until Begin, Reset or SetMode clears it, so a later poll still sees
    // the request.
    int32_t cancelState_ = 0;
};

// Formats like wide printf into the 128-character text buffer of the progress (cut to 127).
std::wstring FormatProgressText(const wchar_t* format, va_list arguments);

}  // namespace meshview
