/*
 * Runs callbacks on QTimers kept in timers_; the id from addTimer is the index there, and since
 * timers are not removed, ids stay valid.
 */
#include "qt_clock.h"

#include <chrono>

namespace solidscope {

uint32_t QtClock::now() const {
    // Milliseconds of the monotonic clock, wrapping as the system's tick count does.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Keeps the low 32 bits: wraps to 0 after 4294967296 ms, about 49.7 days.
    return static_cast<uint32_t>(ms.count());
}

int QtClock::addTimer(std::function<void()> onTick) {
    auto* timer = new QTimer(owner_);
    QObject::connect(timer, &QTimer::timeout, owner_, std::move(onTick));
    timers_.push_back(timer);
    return static_cast<int>(timers_.size()) - 1;
}

void QtClock::setTimer(int id, bool enabled, uint32_t intervalMs) {
    QTimer* timer = timers_.at(static_cast<size_t>(id));
    if (!enabled) {
        timer->stop();
        return;
    }
    // Starting again would restart the interval, so repeated calls could hold the tick off.
    if (timer->isActive() && timer->interval() == static_cast<int>(intervalMs)) return;
    timer->start(static_cast<int>(intervalMs));
}

bool QtClock::timerEnabled(int id) const {
    return timers_.at(static_cast<size_t>(id))->isActive();
}

}  // namespace solidscope
