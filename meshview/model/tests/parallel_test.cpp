/*
 * Checks that ParallelRanges covers a range completely and without overlap, and how it treats a
 * failing part. One test counts the visits to each index while passes nest and four threads start
 * passes together. The other lets part 3 of 8 throw and expects the exception in the caller, with
 * all eight parts counted by then.
 */
#include "meshview/model/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

using namespace meshview;

// Every part runs once, also when the parts start passes of their own (as an allocation inside a
// pass does) and when several threads start passes at once.
TEST(Parallel, PartsRunOnceEvenWhenNestedAndFromSeveralThreads) {
    constexpr size_t n = 100000;
    auto pass = [&] {
        // Atomic counters, so that two threads visiting the same index would show up as 2 and not
        // lose a count.
        std::vector<std::atomic<int>> hits(n);
        ParallelRanges(n, 8, [&](size_t begin, size_t end, unsigned) {
            for (size_t i = begin; i < end; ++i)
                ++hits[i];
            std::vector<std::atomic<int>> inner(1000);
            ParallelRanges(inner.size(), 5, [&](size_t b, size_t e, unsigned) {
                for (size_t i = b; i < e; ++i)
                    ++inner[i];
            });
            for (auto& h : inner)
                ASSERT_EQ(h.load(), 1);
        });
        for (auto& h : hits)
            ASSERT_EQ(h.load(), 1);
    };
    for (int round = 0; round < 20; ++round)
        pass();
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] {
            for (int round = 0; round < 10; ++round)
                pass();
        });
    for (std::thread& t : callers)
        t.join();
}

TEST(Parallel, AnExceptionInAPartIsPassedOnAfterAllPartsEnded) {
    std::atomic<unsigned> ended{0};
    EXPECT_THROW(ParallelRanges(size_t(1000), 8,
                                [&](size_t, size_t, unsigned part) {
                                    // Counted before the throw, so the failing part is included in
                                    // the 8.
                                    ++ended;
                                    if (part == 3) throw std::runtime_error("part 3");
                                }),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 8u);
}
