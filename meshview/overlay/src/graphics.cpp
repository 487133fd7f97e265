/*
 * Hands out the record's QPainter only while it is active, and maps integer smoothing modes onto
 * Qt's antialiasing hint.
 */
#include "meshview/overlay/graphics.h"

#include <QPainter>

namespace meshview {

QPainter* cGraphicsRecord::Painter() {
    if (painter && painter->isActive()) return painter;
    Fail(kStatusWrongState);
    return nullptr;
}

void cGraphicsRecord::Translate(double dx, double dy) {
    if (dx == 0 && dy == 0) return;
    if (QPainter* p = Painter()) p->translate(dx, dy);
}

bool IsSmoothingMode(int mode) {
    return mode == 2 || mode == 4 || mode == 5;
}

// The hint is a single on/off flag, so modes do not survive a round trip: setting 5 reads back as
// 2, and setting 0 reads back as 3.
int CurrentSmoothingMode(QPainter& painter) {
    return painter.testRenderHint(QPainter::Antialiasing) ? 2 : 3;
}

void SetSmoothingMode(QPainter& painter, int mode) {
    painter.setRenderHint(QPainter::Antialiasing, IsSmoothingMode(mode));
}

}  // namespace meshview
