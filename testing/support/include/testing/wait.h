#pragma once
// Waiting in tests: for a condition, with a deadline. Never a fixed pause: a test waits for what
// it needs to see, and proves that something did not happen with a sentinel that must arrive
// after it.
//
// While a Qt application object exists, its events are processed between the polls, so a test
// that drives its own windows keeps them alive while it waits.

#include <chrono>
#include <functional>
#include <optional>

namespace testing_support {

using namespace std::chrono_literals;

// Deadlines are stretched by one factor for slow builds and machines: TESSA_TEST_TIME_FACTOR when
// set (1 to 100), else the build's own (the sanitizer build's is larger). Every wait of the harness
// goes through waitUntil, so a test states the time a normal build needs.
double deadlineFactor();
std::chrono::milliseconds scaled(std::chrono::milliseconds timeout);

// Polls `condition` until it holds (true) or the timeout passes (false); it is asked once more at
// the deadline.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s);

// Polls `producer` until it gives a value that tests true, and returns that value; after the
// timeout the last value it gave.
template <typename F>
auto waitFor(F producer, std::chrono::milliseconds timeout = 5s) -> decltype(producer()) {
    std::optional<decltype(producer())> last;
    waitUntil(
        [&] {
            last.emplace(producer());
            return static_cast<bool>(*last);
        },
        timeout);
    return std::move(*last);
}

// One poll's pause (and event processing under Qt); for loops that must act between polls.
void pollPause();

}  // namespace testing_support
