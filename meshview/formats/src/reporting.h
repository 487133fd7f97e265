#pragma once
// Work on all cores while the calling thread keeps the progress up to date and watches for a
// cancel: the progress is only ever touched from the calling thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "meshview/core/progress.h"
#include "meshview/model/parallel.h"

namespace meshview {

struct stSharedProgress {
    std::atomic<size_t> done{0};
    std::atomic<bool> stop{false};
};

// Runs f(begin, end, part, shared) over `parts` ranges of [0, n) on worker threads; the caller
// reports shared.done as the position (offset by `base`) and sets shared.stop on a cancel.
// False when cancelled.
template <class F>
bool RunReporting(IProcProgress* progress, size_t n, unsigned parts, float base, F&& f) {
    stSharedProgress shared;
    std::mutex mutex;
    std::condition_variable finished;
    unsigned running = parts;
    std::vector<std::exception_ptr> errors(parts);
    std::vector<std::thread> threads;
    threads.reserve(parts);
    for (unsigned p = 0; p < parts; ++p) {
        size_t begin = n * p / parts, end = n * (p + 1) / parts;
        threads.emplace_back([&, begin, end, p] {
            try {
                f(begin, end, p, shared);
            } catch (...) {
                errors[p] = std::current_exception();
                shared.stop = true;
            }
            std::lock_guard<std::mutex> lock(mutex);
            if (--running == 0) finished.notify_all();
        });
    }
    bool cancelled = false;
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running > 0) {
            finished.wait_for(lock, std::chrono::milliseconds(20));
            lock.unlock();
            progress->SetPosition(base + float(shared.done.load()));
            if (!cancelled && progress->PollCancel() == kProgressCancelled) {
                cancelled = true;
                shared.stop = true;
            }
            lock.lock();
        }
    }
    for (std::thread& t : threads)
        t.join();
    for (std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
    return !cancelled;
}

}  // namespace meshview
