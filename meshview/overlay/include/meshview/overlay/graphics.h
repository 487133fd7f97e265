#pragma once
// What overlay drawing works with: rectangles and sizes of the layout, and the graphics record
// that the view hands to the controls each frame (the painter of the overlay layer, the status of
// the last call that failed, and where the rectangles drawn this frame are collected).

#include <cstdint>

class QPainter;
class QPaintDevice;

namespace meshview {

// Rectangles keep their right and bottom edges outside: width = right - left.
struct stLayoutRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    stLayoutRect Moved(int32_t dx, int32_t dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }
    bool operator==(const stLayoutRect&) const = default;
};

struct stLayoutSize {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const stLayoutSize&) const = default;
};

// Status numbers of failed drawing calls, numbered as the viewer always numbered them.
enum eGraphicsStatus : int {
    kStatusOk = 0,
    kStatusGenericError = 1,
    kStatusInvalidParameter = 2,
    kStatusWrongState = 8,
};

// Receives the rectangles (layer coordinates) that were drawn this frame; the overlay layer of
// the renderer blends only those over the 3D picture.
class IDirtyRectCollector {
public:
    virtual ~IDirtyRectCollector() = default;
    virtual void AddDirtyRect(const stLayoutRect& rect) = 0;
};

// The graphics record. A call that fails stores its status here and drawing goes on.
struct cGraphicsRecord {
    QPainter* painter = nullptr;
    int lastStatus = kStatusOk;
    IDirtyRectCollector* collector = nullptr;
    // The text rendering hint currently set on the painter (0: the system's default).
    int textRenderingHint = 0;

    // The painter when it can draw; otherwise the failure is recorded and none is returned.
    QPainter* Painter();
    void Fail(int status) {
        if (status != kStatusOk) lastStatus = status;
    }
    void Translate(double dx, double dy);
};

// Smoothing modes 2 (high quality), 4 and 5 (anti-alias) draw smooth edges; 0, 1 and 3 do not.
bool IsSmoothingMode(int mode);
// The smoothing mode the painter is drawing with now (2 or 3).
int CurrentSmoothingMode(QPainter& painter);
void SetSmoothingMode(QPainter& painter, int mode);

}  // namespace meshview
