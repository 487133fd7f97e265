#pragma once
// Progress of the long passes over a mesh. The work runs on all cores while the calling thread
// keeps the progress up to date and watches for a cancel: the progress is only ever touched from
// the calling thread.

#include <algorithm>
#include <cstddef>
#include <utility>

#include "meshview/core/progress.h"
#include "meshview/model/parallel.h"

namespace meshview {

// RunWatched that reports base + the work done as the position and stops on a cancel. False when
// cancelled.
template <class F>
bool RunReporting(IProcProgress* progress, size_t n, unsigned parts, float base, F&& f) {
    return RunWatched(n, parts, std::forward<F>(f), [&](size_t done) {
        progress->SetPosition(base + float(done));
        return progress->PollCancel() != kProgressCancelled;
    });
}

// The reports of a loop over `count` items that reports item i when i is a multiple of
// max(1, count / divisor): the positions 0, step, 2 step, ... below `count`, in this order, each
// once, and with `poll` each one followed by PollCancel. Work done in bulk says how far it has
// come, and the positions it has passed are reported then.
class cStepReporter {
public:
    cStepReporter(IProcProgress* progress, size_t count, size_t divisor, bool poll)
        : progress_(progress),
          count_(count),
          step_(std::max<size_t>(1, count / std::max<size_t>(1, divisor))),
          poll_(poll) {}

    // Reports every position below `done` (items 0 to done - 1 are finished) not yet reported.
    // False once a poll answered cancel; nothing is reported after that.
    bool ReachTo(size_t done) {
        done = std::min(done, count_);
        while (!cancelled_ && progress_ && next_ < done) {
            progress_->SetPosition(float(next_));
            next_ += step_;
            if (poll_ && progress_->PollCancel() == kProgressCancelled) cancelled_ = true;
        }
        return !cancelled_;
    }
    // While bulk work runs, the last position is held back until it has ended as a whole.
    bool ReachWhileRunning(size_t done) { return ReachTo(std::min(done, count_ - (count_ > 0))); }

    bool Cancelled() const { return cancelled_; }
    size_t Step() const { return step_; }

private:
    IProcProgress* progress_;
    size_t count_;
    size_t step_;
    bool poll_;
    size_t next_ = 0;
    bool cancelled_ = false;
};

}  // namespace meshview
