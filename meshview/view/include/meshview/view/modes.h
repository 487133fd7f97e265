#pragma once
// The interactive modes: mouse and key input on the 3D view turned into camera changes. The base
// answers every event with "not handled"; CUIM_RotateTranslate and the four modes built on it
// rotate, translate (pan) and zoom the camera, or zoom to a rectangle dragged with the mouse.
//
// Mouse operations take client pixels, the mouse key flags of the message (MK_*) and the view; a
// true answer means the event was handled.

#include <cstdint>

#include "meshview/render/geometry.h"
#include "meshview/render/graphics_layer.h"
#include "meshview/view/interactive_view.h"
#include "meshview/view/mode_codes.h"

namespace meshview {

class cUserInteractiveMode {
public:
    cUserInteractiveMode(int32_t code, bool temporary) : code_(code), returnWhenDone_(temporary) {}
    virtual ~cUserInteractiveMode() = default;
    cUserInteractiveMode(const cUserInteractiveMode&) = delete;
    cUserInteractiveMode& operator=(const cUserInteractiveMode&) = delete;

    virtual bool OnLButtonDown(int x, int y, uint32_t flags, IInteractiveView* view) {
        return false;
    }
    virtual bool OnLButtonUp(int x, int y, uint32_t flags, IInteractiveView* view) { return false; }
    virtual bool OnLButtonDblClk(int x, int y, uint32_t flags, IInteractiveView* view) {
        return false;
    }
    virtual bool OnMouseMove(int x, int y, uint32_t flags, IInteractiveView* view) { return false; }
    virtual bool OnRButtonDown(int x, int y, uint32_t flags, IInteractiveView* view) {
        return false;
    }
    virtual bool OnRButtonUp(int x, int y, uint32_t flags, IInteractiveView* view) { return false; }
    virtual bool OnRButtonDblClk(int x, int y, uint32_t flags, IInteractiveView* view) {
        return false;
    }
    virtual bool OnMButtonDown(int x, int y, uint32_t flags, IInteractiveView* view) {
        return false;
    }
    virtual bool OnMButtonUp(int x, int y, uint32_t flags, IInteractiveView* view) { return false; }
    virtual bool OnMouseWheel(uint32_t flags, int delta, int x, int y, IInteractiveView* view) {
        return false;
    }
    virtual bool OnMouseLeave(IInteractiveView* view) { return false; }
    // Called by the navigator after each drag step; the position that becomes the view's last
    // position.
    virtual stPoint AdjustCursorPos(int x, int y, IInteractiveView* view) { return {x, y}; }
    virtual bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IInteractiveView* view) {
        return false;
    }
    virtual bool OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags, IInteractiveView* view) {
        return false;
    }
    virtual bool OnSysKeyDown(uint32_t key, uint32_t repeat, uint32_t flags,
                              IInteractiveView* view) {
        return false;
    }
    virtual bool OnSysKeyUp(uint32_t key, uint32_t repeat, uint32_t flags, IInteractiveView* view) {
        return false;
    }
    // Passed to every mode of the stack.
    virtual void OnActivateView(bool activate, IInteractiveView* view) {}
    virtual void OnKillFocus(IInteractiveView* view) {}
    virtual void OnSetFocus(IInteractiveView* view) {}
    // Offered every command routed through the view, top mode first; true ends the routing.
    virtual bool OnCmdMsg(uint32_t id, IInteractiveView* view) { return false; }
    virtual void OnIdleUpdate(IInteractiveView* view) {}
    // Finishes the mode unless it blocks finishing.
    virtual void Cancel(IInteractiveView* view);
    // Called when the mode becomes active.
    virtual void ResetMode(IInteractiveView* view) {}
    // Another mode (of that code) is stacked over this one.
    virtual void Suspend(IInteractiveView* view, int32_t code) {}
    // The cursor resource the mode wants; 0 leaves the choice to the view.
    virtual int32_t GetCursorId(IInteractiveView* view) { return 0; }
    // A context menu of the mode: none.
    virtual bool GetContextMenu(int* menuId) {
        if (menuId) *menuId = 0;
        return false;
    }
    // After the scene is drawn, before the overlay.
    virtual void OnDrawScene(IInteractiveView* view) {}
    // After a full-quality frame.
    virtual void OnFramePresented(IInteractiveView* view) {}
    // Draws into the overlay layer.
    virtual void OnDrawOverlay(stGraphics* graphics, IInteractiveView* view) {}
    // Called before the mode is deleted.
    virtual bool Deactivate(IInteractiveView* view) { return true; }
    virtual bool OnQuery(IInteractiveView* view) { return true; }
    // Tells the view that the mode is done. The view removes it at once: nothing of the mode may
    // be touched after this call.
    bool Finish(IInteractiveView* view);
    virtual bool IsFinishBlocked() { return false; }
    bool IsTemporary() const { return returnWhenDone_; }
    virtual bool IsDragging() { return false; }
    virtual const char* GetClassName() = 0;

    int32_t GetCode() const { return code_; }

protected:
    const int32_t code_;
    const bool returnWhenDone_;
};

// The actions a button press starts.
enum eModeAction : int32_t {
    kActionNone = 0,
    kActionRotate = 1,
    kActionTranslate = 2,
    kActionZoom = 3,
    kActionZoomRect = 4,
};

// Left button zooms, middle rotates, right translates.
class CUIM_RotateTranslate : public cUserInteractiveMode {
public:
    CUIM_RotateTranslate(bool temporary, IInteractiveView* view);

    bool OnLButtonDown(int x, int y, uint32_t flags, IInteractiveView* view) override;
    bool OnLButtonUp(int x, int y, uint32_t flags, IInteractiveView* view) override;
    bool OnMouseMove(int x, int y, uint32_t flags, IInteractiveView* view) override;
    bool OnRButtonDown(int x, int y, uint32_t flags, IInteractiveView* view) override;
    bool OnRButtonUp(int x, int y, uint32_t flags, IInteractiveView* view) override;
    bool OnMButtonDown(int x, int y, uint32_t flags, IInteractiveView* view) override;
    bool OnMButtonUp(int x, int y, uint32_t flags, IInteractiveView* view) override;
    // Clears the drag threshold, so the next move must pass it again.
    bool OnMouseLeave(IInteractiveView* view) override;
    // Keeps the cursor away from the monitor's edges while a rotation, translation or zoom runs,
    // so that a drag can go on without end.
    stPoint AdjustCursorPos(int x, int y, IInteractiveView* view) override;
    bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IInteractiveView* view) override;
    bool OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags, IInteractiveView* view) override;
    void ResetMode(IInteractiveView* view) override;
    int32_t GetCursorId(IInteractiveView* view) override { return cursorId_; }
    bool IsDragging() override;
    const char* GetClassName() override { return "CUIM_RotateTranslate"; }

    int32_t GetDragState() const { return dragState_; }
    int32_t GetRotateKind() const { return rotateKind_; }

protected:
    // For the four modes that take the place of the stack.
    CUIM_RotateTranslate(int32_t code, bool temporary, IInteractiveView* view, int32_t left,
                         int32_t middle, int32_t right, bool rightCursorPending);

    // Start and end of a button's action; the end answers whether the drag did something.
    void StartAction(int32_t action, int x, int y, uint32_t flags, IInteractiveView* view);
    bool EndAction(int32_t action, IInteractiveView* view);
    void StartRotate(uint32_t flags, IInteractiveView* view);
    void StartZoom(IInteractiveView* view);
    void StartZoomRect(IInteractiveView* view);
    void ZoomStep(int x, int y, IInteractiveView* view);
    void TranslateStep(int x, int y, IInteractiveView* view);
    void RotateStep(int x, int y, IInteractiveView* view);
    // Back to idle: no drag, positions 0, the idle cursor shown.
    void ResetToIdle(IInteractiveView* view);
    // A new cursor, shown at once unless a right press left it pending.
    void SetCursorId(int32_t id, IInteractiveView* view);

    int32_t dragState_ = 0;  // 0 idle, or the action of the running drag
    int32_t leftAction_ = kActionZoom;
    int32_t middleAction_ = kActionRotate;
    int32_t rightAction_ = kActionTranslate;
    bool rightCursorPending_ = true;
    int32_t rotateKind_ = 1;  // 1 virtual trackball, 2 about one axis
    int32_t cursorId_ = kCursorIdle;
    bool cursorPending_ = false;
    int32_t pressX_ = 0, pressY_ = 0;
    int32_t currentX_ = 0, currentY_ = 0;
    bool dragging_ = false;
    int32_t rotateCursor_ = kCursorRotate;
    int32_t rotateCtrlCursor_ = kCursorRotate;
    int32_t translateCursor_ = kCursorTranslate;
    int32_t zoomCursor_ = kCursorZoom;
    int32_t rectCursor_ = 0;
    float pressWindowX_ = 0, pressWindowY_ = 0;
    double pressPanX_ = 0, pressPanY_ = 0;
    stRect rubberBand_;
};

class CUIM_Rotate : public CUIM_RotateTranslate {
public:
    CUIM_Rotate(bool temporary, IInteractiveView* view);
    int32_t GetCursorId(IInteractiveView* view) override { return kCursorRotate; }
};

class CUIM_Translate : public CUIM_RotateTranslate {
public:
    CUIM_Translate(bool temporary, IInteractiveView* view);
    int32_t GetCursorId(IInteractiveView* view) override { return kCursorTranslate; }
};

class CUIM_Zoom : public CUIM_RotateTranslate {
public:
    CUIM_Zoom(bool temporary, IInteractiveView* view);
    int32_t GetCursorId(IInteractiveView* view) override { return kCursorZoom; }
};

// The left button drags a zoom rectangle; middle rotates, right translates.
class CUIM_ZoomRect : public CUIM_RotateTranslate {
public:
    CUIM_ZoomRect(bool temporary, IInteractiveView* view);
    int32_t GetCursorId(IInteractiveView* view) override { return kCursorZoomRect; }
    // The rubber band: filled, outlined, with a cross at its centre when it is large enough.
    void OnDrawOverlay(stGraphics* graphics, IInteractiveView* view) override;
    // Cancels a rectangle drag.
    bool Deactivate(IInteractiveView* view) override;

    const stRect& GetRubberBand() const { return rubberBand_; }
};

// The mode of one of the five codes, or none for any other code.
cUserInteractiveMode* CreateStandardMode(int32_t code, bool temporary, IInteractiveView* view);

}  // namespace meshview
