#pragma once
// Splitting large passes over the cores. Every pass is written so that its result does not
// depend on the number of threads or their timing.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace meshview {

// The cores this process may use, asked once.
unsigned CoreCount();

// Threads worth using for `work` items when each thread should get at least `minimum`.
inline unsigned WorkerCount(size_t work, size_t minimum = 65536) {
    size_t useful = std::max<size_t>(1, work / std::max<size_t>(1, minimum));
    return static_cast<unsigned>(std::min<size_t>(CoreCount(), useful));
}

// Runs call(context, part) for every part in [0, parts) on the threads of a pool that lives as
// long as the process, the calling thread taking parts too; returns when all have ended. Starting
// threads anew for every pass would cost more than many passes themselves. Parts may run on any
// thread, in any order, and may themselves run parts: a caller that waits works on its own parts
// meanwhile, so nothing waits for a thread that is not there. An exception in a part is kept in
// errors[part].
void RunParts(unsigned parts, void (*call)(void* context, unsigned part), void* context,
              std::vector<std::exception_ptr>& errors);

// Starts part(begin, end, index) for `parts` contiguous ranges of [0, n) on threads of their
// own, and ended(failed) on each thread when its part is over. An exception in a part is kept in
// errors[index].
template <class Part, class Ended>
std::vector<std::thread> StartRanges(size_t n, unsigned parts,
                                     std::vector<std::exception_ptr>& errors, Part& part,
                                     Ended& ended) {
    std::vector<std::thread> threads;
    threads.reserve(parts);
    for (unsigned p = 0; p < parts; ++p) {
        size_t begin = n * p / parts, end = n * (p + 1) / parts;
        threads.emplace_back([&, begin, end, p] {
            try {
                part(begin, end, p);
            } catch (...) {
                errors[p] = std::current_exception();
            }
            ended(errors[p] != nullptr);
        });
    }
    return threads;
}

// Waits for the threads of StartRanges and passes the first exception on.
inline void JoinRanges(std::vector<std::thread>& threads, std::vector<std::exception_ptr>& errors) {
    for (std::thread& t : threads)
        t.join();
    for (std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

// Calls f(begin, end, part) for `parts` contiguous ranges of [0, n), on their own threads. An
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
    RunParts(
        parts,
        [](void* context, unsigned p) {
            stRange& r = *static_cast<stRange*>(context);
            r.f(r.n * p / r.parts, r.n * (p + 1) / r.parts, p);
        },
        &range, errors);
    for (std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
}

template <class F>
void ParallelFor(size_t n, F&& f, size_t minimum = 65536) {
    ParallelRanges(n, WorkerCount(n, minimum), std::forward<F>(f));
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
    std::mutex mutex;
    std::condition_variable finished;
    unsigned running = parts;
    std::vector<std::exception_ptr> errors(parts);
    auto part = [&](size_t begin, size_t end, unsigned p) { f(begin, end, p, shared); };
    auto ended = [&](bool failed) {
        if (failed) shared.stop = true;
        std::lock_guard<std::mutex> lock(mutex);
        if (--running == 0) finished.notify_all();
    };
    std::vector<std::thread> threads = StartRanges(n, parts, errors, part, ended);
    bool stopped = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            finished.wait_for(lock, std::chrono::milliseconds(20), [&] { return running == 0; });
            const bool last = running == 0;
            lock.unlock();
            if (!stopped && !watch(shared.done.load())) {
                stopped = true;
                shared.stop = true;
            }
            lock.lock();
            if (last) break;
        }
    }
    JoinRanges(threads, errors);
    return !stopped;
}

}  // namespace meshview
