#pragma once
// Work split among threads, one per core, where each part is independent of the others. Short
// lists stay in the calling thread: starting threads would cost more than they save.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/worker_pool.h"

namespace bom {

inline constexpr size_t kItemsPerThread = 8192;

// The cores that other work leaves free (by the load average of the last minute), at least one:
// threads beyond them wait for a core, and the slowest holds up the whole step.
inline unsigned freeCores() {
    const unsigned cores = platform::coreCount();
    double load = 0;
    if (::getloadavg(&load, 1) != 1 || load < 1) return cores;
    return cores - std::min(cores - 1, static_cast<unsigned>(load));
}

// How many threads `count` items are worth, at most `threads` (0: one per free core).
inline size_t threadsFor(size_t count, unsigned threads) {
    if (threads == 0) threads = freeCores();
    return std::max<size_t>(1, std::min<size_t>(threads, count / kItemsPerThread));
}

// Runs task(k) for k in [0, tasks) on the process's worker threads and the calling one; the
// exception of the lowest task that failed is thrown again here once all have ended. Tasks must
// not wait for one another.
template <class Task>
void runTogether(size_t tasks, Task task) {
    platform::runParts(static_cast<unsigned>(tasks), [&](unsigned k) { task(size_t{k}); });
}

// Runs `side` in a thread of its own while `main` runs in the calling thread (which may show
// progress) when `apart`, else one after the other; the first exception either throws is thrown
// again once both have ended.
template <class Main, class Side>
void besideCaller(bool apart, Main main, Side side) {
    if (!apart) {
        main();
        side();
        return;
    }
    std::exception_ptr sideFailure;
    std::thread thread([&] {
        try {
            side();
        } catch (...) {
            sideFailure = std::current_exception();
        }
    });
    try {
        main();
    } catch (...) {
        thread.join();
        throw;
    }
    thread.join();
    if (sideFailure) std::rethrow_exception(sideFailure);
}

// Runs fn(begin, end) on chunks of [0, count).
template <class Fn>
void parallelChunks(size_t count, unsigned threads, Fn fn) {
    size_t chunks = threadsFor(count, threads);
    runTogether(chunks, [&](size_t k) { fn(count * k / chunks, count * (k + 1) / chunks); });
}

// std::sort on chunks side by side, then the sorted chunks merged in pairs. For a strict total
// order (no two elements equal) the result is the one std::sort gives.
template <class T>
void parallelSort(std::vector<T>& list, unsigned threads = 0) {
    const size_t chunks = threadsFor(list.size(), threads);
    auto at = [&](size_t k) {
        return list.begin() + static_cast<long>(list.size() * std::min(k, chunks) / chunks);
    };
    runTogether(chunks, [&](size_t k) { std::sort(at(k), at(k + 1)); });
    for (size_t width = 1; width < chunks; width *= 2) {
        size_t pairs = (chunks + 2 * width - 1) / (2 * width);
        runTogether(pairs, [&](size_t p) {
            size_t first = 2 * width * p;
            if (first + width < chunks)
                std::inplace_merge(at(first), at(first + width), at(first + 2 * width));
        });
    }
}

}  // namespace bom
