#include "testing/wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <thread>

namespace testing_support {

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
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        pollPause();
    }
}

}  // namespace testing_support
