#pragma once
// Splitting large passes over the cores. Every pass is written so that its result does not
// depend on the number of threads or their timing.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

#include "platform/worker_pool.h"

namespace meshview {

// Threads worth using for `work` items when each thread should get at least `minimum`.
inline unsigned WorkerCount(size_t work, size_t minimum = 65536) {
    size_t useful = std::max<size_t>(1, work / std::max<size_t>(1, minimum));
    return static_cast<unsigned>(std::min<size_t>(platform::coreCount(), useful));
}

// Calls f(begin, end, part) for `parts` contiguous ranges of [0, n) on the pool's threads. An
// exception in any part is passed on after all parts ended.
template <class F>
void ParallelRanges(size_t n, unsigned parts, F&& f) {
    if (parts <= 1 || n < 2) {
        f(size_t(0), n, 0u);
        return;
    }
    std::vector<std::exception_ptr> errors(parts);
    struct stRange {
        F& f;
        size_t n;
        unsigned parts;
    } range{f, n, parts};
    platform::runParts(
        parts,
        [](void* context, unsigned p) {
            stRange& r = *static_cast<stRange*>(context);
            r.f(r.n * p / r.parts, r.n * (p + 1) / r.parts, p);
        },
        &range, errors);
    for (std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

// Ranges worth cutting `work` items into when each should hold at least `minimum`: more than
// there are cores, for passes whose result does not depend on the ranges. The pool hands them out
// as threads become free, so that a core that the machine's other work takes away holds up only
// a small range.
inline unsigned SliceCount(size_t work, size_t minimum = 65536) {
    size_t useful = std::max<size_t>(1, work / std::max<size_t>(1, minimum));
    return static_cast<unsigned>(std::min<size_t>(size_t(4) * platform::coreCount(), useful));
}

// Calls f(begin, end, part) for SliceCount(n, minimum) ranges of [0, n).
template <class F>
void ParallelFor(size_t n, F&& f, size_t minimum = 65536) {
    ParallelRanges(n, SliceCount(n, minimum), std::forward<F>(f));
}

// Replaces values[0..n) by their running sums (values[i] becomes values[0] + ... + values[i])
// on all cores.
template <class T>
void RunningSums(T* values, size_t n) {
    const unsigned parts = WorkerCount(n, size_t(1) << 18);
    std::vector<T> partSum(parts + 1, T());
    ParallelRanges(n, parts, [&](size_t begin, size_t end, unsigned part) {
        T sum = T();
        for (size_t i = begin; i < end; ++i)
            sum += values[i];
        partSum[part + 1] = sum;
    });
    for (unsigned p = 0; p < parts; ++p)
        partSum[p + 1] += partSum[p];
    ParallelRanges(n, parts, [&](size_t begin, size_t end, unsigned part) {
        T sum = partSum[part];
        for (size_t i = begin; i < end; ++i)
            values[i] = sum += values[i];
    });
}

// What the parts of a watched pass share with the thread that watches them: how much work is
// done (in units the pass chooses) and whether it should stop.
struct stSharedProgress {
    std::atomic<size_t> done{0};
    std::atomic<bool> stop{false};
};

// Runs f(begin, end, part, shared) over `parts` ranges of [0, n) on worker threads. Meanwhile the
// calling thread calls watch(shared.done) about every 20 ms, and once more after every part has
// ended; watch returning false sets shared.stop, which the parts are expected to heed. An
// exception in any part is passed on after all parts ended. False when watch asked to stop.
template <class F, class Watch>
bool RunWatched(size_t n, unsigned parts, F&& f, Watch&& watch) {
    parts = std::max(1u, parts);
    stSharedProgress shared;
    std::vector<std::exception_ptr> errors(parts);
    struct stRange {
        F& f;
        size_t n;
        unsigned parts;
        stSharedProgress& shared;
    } range{f, n, parts, shared};
    bool stopped = false;
    platform::watchParts(
        parts,
        [](void* context, unsigned p) {
            stRange& r = *static_cast<stRange*>(context);
            try {
                r.f(r.n * p / r.parts, r.n * (p + 1) / r.parts, p, r.shared);
            } catch (...) {
                r.shared.stop = true;  // the other parts need not go on
                throw;
            }
        },
        &range, errors,
        [&] {
            if (!stopped && !watch(shared.done.load())) {
                stopped = true;
                shared.stop = true;
            }
        });
    for (std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
    return !stopped;
}

}  // namespace meshview
