#pragma once
// The viewer's clock on Qt timers and the system's millisecond tick count.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <vector>

#include "solidview/scope/start.h"

namespace solidscope {

class QtClock : public solidview::scope::Clock {
public:
    explicit QtClock(QObject* owner) : owner_(owner) {}
    uint32_t now() const override;
    int addTimer(std::function<void()> onTick) override;
    void setTimer(int id, bool enabled, uint32_t intervalMs) override;
    bool timerEnabled(int id) const override;

private:
    QObject* owner_;
    std::vector<QTimer*> timers_;  // owned by owner_
};

}  // namespace solidscope
