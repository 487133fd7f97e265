#pragma once
// The roots that connect the control tree to the view: the canvas whose size is the view's
// client size, the GDI root drawn into the overlay layer each frame, the (unused) OpenGL root,
// and the manager that owns both roots, routes the view's input and keeps hover and focus.

#include "meshview/overlay/parent_control.h"

namespace meshview {

// A container whose size is set from outside.
class cC_CanvasPanel : public cParentControl_GDI<stC_ChildEmty> {
public:
    // Sets the desired size directly and marks the measure valid.
    void SetCanvasSize(int32_t width, int32_t height);
    // Measures the control and aligns a rectangle of its desired size, starting at (x, y), in
    // the slot shrunk by the control's margins.
    stLayoutRect PlaceAt(IScreenControl_GDI* control, cGraphicsRecord* graphics, IOverlayView* view,
                         const stLayoutRect& slot, int32_t x, int32_t y);

    stLayoutRect Layout(cGraphicsRecord* graphics, const stLayoutSize* available,
                        IOverlayView* view) override;
    void OnChildrenChanged() override {}
    const wchar_t* GetClassName() override { return L"cC_CanvasPanel"; }

protected:
    stLayoutSize Measure(cGraphicsRecord* graphics, IOverlayView* view) override {
        return canvasSize_;
    }

    stLayoutSize canvasSize_;
};

// The GDI root of the overlay tree.
class cScreenObjectManager_GDI : public cC_CanvasPanel {
public:
    explicit cScreenObjectManager_GDI(IOverlayView* view) : view_(view) {}

    // Once per frame, after the scene: lays the tree out on the canvas, draws it and adds the
    // rectangle of every visible top-level control to the collector.
    void DrawOverlay(cGraphicsRecord* graphics, IOverlayView* view);
    // Draws one control laid out on the canvas.
    void DrawControl(IScreenControl_GDI* control, cGraphicsRecord* graphics);
    // Draws one control at its own desired size anchored at (x, y) by its alignments.
    void DrawControlAt(IScreenControl_GDI* control, cGraphicsRecord* graphics, int32_t x,
                       int32_t y);
    // Ignores the rectangle: the view repaints through its frame cache at its overlay level.
    int InvalidateChildRect(const stLayoutRect& rect, IScreenControl_GDI* child) override;

    IOverlayView* GetView() const { return view_; }

private:
    IOverlayView* view_;
};

// The OpenGL root: no control of the viewer is drawn through OpenGL, so it holds none and
// answers every query with nothing.
class cScreenObjectManager_GL : public cRCObject<IBase> {
public:
    explicit cScreenObjectManager_GL(IOverlayView* view) : view_(view) {}
    void* QueryInterface(const stGUID& id) override { return nullptr; }

    // Refused: the root keeps no controls.
    int AddControl(IScreenControl* control, int layer) { return -1; }
    int SwapControl(IScreenControl* newControl, IScreenControl* oldControl) { return -1; }
    int RemoveControl(IScreenControl* control, int flag) { return -1; }
    IScreenControl* HitTest(int x, int y, IOverlayView* view, int* childX, int* childY) {
        return nullptr;
    }
    int QueryInfoAt(int x, int y, uintptr_t* first, uintptr_t* second) { return 0; }
    void Resize(int width, int height) {}
    void OnViewFocusLost(uintptr_t window) {}
    void OnViewFocusGained(uintptr_t window) {}
    void OnIdleUpdate() {}
    void Draw() {}

private:
    IOverlayView* view_;
};

// Keeps the focused control. Nothing in the viewer assigns one, so keys and commands always
// fall through to the view.
class cScreenObjectFocusManager {
public:
    virtual ~cScreenObjectFocusManager();
    IScreenControl* GetFocus() const { return focus_; }

protected:
    // Drops the focused control when it is `control` (telling it so).
    void DropFocus(IScreenControl* control);

    IScreenControl* focus_ = nullptr;
};

// Owns both roots, routes the view's input to the controls before the interactive modes, and
// keeps the hover control. Built and destroyed with the view.
class cScreenObjectManager : public cScreenObjectFocusManager {
public:
    explicit cScreenObjectManager(IOverlayView* view);
    ~cScreenObjectManager() override;
    cScreenObjectManager(const cScreenObjectManager&) = delete;
    cScreenObjectManager& operator=(const cScreenObjectManager&) = delete;

    int AddGLControl(IScreenControl* control, int layer);
    // AddChild on the GDI root.
    int AddControl(IScreenControl_GDI* control);
    int SwapGLControl(IScreenControl* newControl, IScreenControl* oldControl);
    int InsertControlAfter(IScreenControl_GDI* control, IScreenControl_GDI* existing);
    int RemoveGLControl(IScreenControl* control, int flag);
    // Drops hover (released without a leave notice) and focus when they are this control, then
    // removes it from the GDI root.
    int RemoveControl(IScreenControl_GDI* control);

    // Mouse messages in client coordinates; a non-zero answer means the overlay consumed the
    // event and the interactive mode does not get it.
    int OnLButtonDown(int x, int y, uint32_t flags);
    int OnLButtonUp(int x, int y, uint32_t flags);
    int OnLButtonDblClk(int x, int y, uint32_t flags);
    int OnMouseMove(int x, int y, uint32_t flags);
    // The pointer left the window.
    void OnMouseLeaveView();
    void OnMouseLeaveAt(int x, int y, uint32_t flags);
    int OnRButtonDown(int x, int y, uint32_t flags);
    int OnRButtonUp(int x, int y, uint32_t flags);
    int OnRButtonDblClk(int x, int y, uint32_t flags);
    int OnMButtonDown(int x, int y, uint32_t flags);
    int OnMButtonUp(int x, int y, uint32_t flags);
    // The wheel message carries screen coordinates.
    int OnMouseWheel(uint32_t flags, int delta, int screenX, int screenY);
    int QueryInfoAt(uintptr_t* first, uintptr_t* second, int screenX, int screenY);
    int OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    int OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
    int OnKeyOther(uint32_t key, uint32_t repeat, uint32_t flags);
    int OnSysKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    int OnSysKeyUp(uint32_t key, uint32_t repeat, uint32_t flags);
    int OnCommand(uint32_t id, uint32_t code);
    void OnViewFocusLost(uintptr_t window);
    void OnViewFocusGained(uintptr_t window);
    // The hover control's cursor, 0 without one (the interactive mode decides).
    uint32_t GetCursor(int hitCode, uint32_t message);
    void OnIdleUpdate();
    void DrawGLControls();
    void DrawOverlay(cGraphicsRecord* graphics);
    // Answers the previous value. While 0 the GDI tree is neither drawn nor given input.
    int SetEnabled(int flag);
    void SetViewSize(int width, int height);
    void DrawControl(IScreenControl_GDI* control, cGraphicsRecord* graphics);
    void DrawControlAt(IScreenControl_GDI* control, cGraphicsRecord* graphics, int x, int y);

    cScreenObjectManager_GDI* GetGDIRoot() const { return gdiRoot_; }
    IScreenControl* GetHover() const { return hover_; }
    int IsEnabled() const { return enabled_; }

private:
    int Route(const stMouseEvent& event, int x, int y);
    // The top-level control under the client point, with the point in its coordinates.
    IScreenControl* TopLevelAt(int x, int y, int* childX, int* childY);
    void DropHover();

    int enabled_ = 1;
    cScreenObjectManager_GDI* gdiRoot_;
    cScreenObjectManager_GL* glRoot_;
    IScreenControl* hover_ = nullptr;
    IOverlayView* view_;
};

}  // namespace meshview
