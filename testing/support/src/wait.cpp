/*
 * Waiting here means polling: a condition is tested again and again while Qt's events are let
 * through, so it can depend on work done on the waiting thread. Timeouts are stretched by a factor
 * settled once per process, on first use.
 */
#include "testing/wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <cstdlib>
#include <thread>

#ifndef TESSA_TEST_TIME_FACTOR_DEFAULT
#define TESSA_TEST_TIME_FACTOR_DEFAULT 1
#endif

namespace testing_support {

double deadlineFactor() {
    static const double factor = [] {
        if (const char* text = std::getenv("TESSA_TEST_TIME_FACTOR")) {
            char* end = nullptr;
            const double value = std::strtod(text, &end);
            // Text with no number at its start, or a value outside 1 to 100, falls through to the
            // default; "3x" counts as 3.
            if (end != text && value >= 1 && value <= 100) return value;
        }
        return double(TESSA_TEST_TIME_FACTOR_DEFAULT);
    }();
    return factor;
}

std::chrono::milliseconds scaled(std::chrono::milliseconds timeout) {
    return std::chrono::milliseconds(
        static_cast<std::chrono::milliseconds::rep>(double(timeout.count()) * deadlineFactor()));
}

void pollPause() {
    constexpr auto kPoll = 10ms;
    if (QCoreApplication::instance()) {
        const auto until = std::chrono::steady_clock::now() + kPoll;
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(1ms);
        } while (std::chrono::steady_clock::now() < until);
    } else {
        std::this_thread::sleep_for(kPoll);
    }
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + scaled(timeout);
    for (;;) {
        if (condition()) return true;
        // A last look, as the condition may have come true during the final pause.
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        pollPause();
    }
}

}  // namespace testing_support
