#pragma once
// What the interactive modes and the navigator use of the 3D view: its camera and scene, the
// press and last positions of the mouse, the pivot, drawing, mouse capture, cursors, the keyboard
// state and the screen around the view. The view passes itself to every mode operation; no mode
// keeps it.

#include <cstdint>

#include "meshview/render/base_renderer.h"

namespace meshview {

class I3DScene;
class cUserInteractiveMode;

class IInteractiveView {
public:
    virtual ~IInteractiveView() = default;

    // The renderer (none before the window has one) and the scene (none until one is set).
    virtual cBase3DRenderer* GetCamera() = 0;
    virtual I3DScene* GetInteractionScene() = 0;

    // Client pixels of the last button press and of the last mouse position seen.
    virtual stPoint GetPressPosition() = 0;
    virtual void SetPressPosition(const stPoint& point) = 0;
    virtual stPoint GetLastPosition() = 0;
    virtual void SetLastPosition(const stPoint& point) = 0;
    // The client size, at least 1 x 1.
    virtual int GetClientWidth() = 0;
    virtual int GetClientHeight() = 0;

    // The rotation pivot of the running rotation; x = FLT_MAX means none.
    virtual stVector3 GetPivot() = 0;
    virtual void SetPivot(const stVector3& pivot) = 0;
    virtual bool IsWheelZoomReversed() = 0;

    // Draws a frame at once with the given time budget; the cached level stays as it is.
    virtual void Draw(int budget) = 0;
    // Lowers the cached level and repaints at once (nothing while redrawing is locked).
    virtual void Redraw(int level) = 0;
    // Zooms so that the rectangle (client pixels) fills the window.
    virtual void ZoomToRect(const stRect& rect) = 0;

    virtual void CaptureMouse() = 0;
    virtual void ReleaseMouseCapture() = 0;
    // Shows the cursor resource at once.
    virtual void ShowCursorId(int32_t id) = 0;
    // kHeld* bits of the keys held now.
    virtual uint32_t QueryHeldKeys() = 0;

    // The monitor that holds the view and conversions to and from its pixels; right and bottom
    // lie outside the monitor.
    virtual stRect GetMonitorRect() = 0;
    virtual stPoint ClientToScreen(const stPoint& client) = 0;
    virtual stPoint ScreenToClientPoint(const stPoint& screen) = 0;
    virtual void SetCursorScreenPosition(const stPoint& screen) = 0;

    // A mode that is done: the view's navigator removes it (synchronously; the mode may be gone
    // when this returns).
    virtual void SendModeFinished(int32_t code, cUserInteractiveMode* mode) = 0;
};

}  // namespace meshview
