#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using platform::runParts;

// Every part runs once, also when the parts start passes of their own (as an allocation inside a
// pass does) and when several threads start passes at once.
TEST(WorkerPool, PartsRunOnceEvenWhenNestedAndFromSeveralThreads) {
    constexpr unsigned parts = 8;
    auto pass = [&] {
        std::vector<std::atomic<int>> hits(parts);
        runParts(parts, [&](unsigned part) {
            ++hits[part];
            std::vector<std::atomic<int>> inner(5);
            runParts(5u, [&](unsigned k) { ++inner[k]; });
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

TEST(WorkerPool, AnExceptionInAPartIsPassedOnAfterAllPartsEnded) {
    std::atomic<unsigned> ended{0};
    EXPECT_THROW(runParts(8u,
                          [&](unsigned part) {
                              ++ended;
                              if (part == 3) throw std::runtime_error("part 3");
                          }),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 8u);
}

// A watched run calls its watcher while the parts run and once after the last has ended.
TEST(WorkerPool, AWatchedRunIsWatchedUntilItsLastPartEnded) {
    std::atomic<unsigned> ended{0};
    std::atomic<bool> release{false};
    unsigned watched = 0;
    bool sawAllEnded = false;
    std::vector<std::exception_ptr> errors(4);
    auto part = [&](unsigned) {
        while (!release)
            std::this_thread::yield();
        ++ended;
    };
    platform::watchParts(
        4, [](void* context, unsigned k) { (*static_cast<decltype(part)*>(context))(k); }, &part,
        errors,
        [&] {
            if (++watched == 3) release = true;
            sawAllEnded = ended == 4;
        });
    EXPECT_GE(watched, 3u);
    EXPECT_TRUE(sawAllEnded);
}
