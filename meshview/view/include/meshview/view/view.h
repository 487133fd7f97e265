#pragma once
// The 3D view: one scene shown through one renderer on a QOpenGLWidget, and the window's input
// turned into interaction. Mouse input goes to the overlay controls first, then to the navigator
// and its active interactive mode; commands go to the overlay, the modes from the top, then to
// the view's own table. The view keeps the display preferences, the wheel and keyboard zooms
// (the wheel zoom optionally animated), zoom to a rectangle, the standard views, quarter turns,
// the context menu and the order in which a frame is drawn.
//
// All drawing happens in paintGL: Draw and Redraw set the time budget and the cache level, then
// repaint at once. The GL context is made current only where GL is needed, and the previous
// context is restored afterwards.

#include <QMenu>
#include <QOpenGLWidget>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "meshview/overlay/buttons.h"
#include "meshview/overlay/manager.h"
#include "meshview/render/base_renderer.h"
#include "meshview/view/command_context.h"
#include "meshview/view/interactive_view.h"
#include "meshview/view/navigator.h"

class QAction;

namespace meshview {

class cBase3DScene;

// Drives the frames of the animated zoom: Start calls `tick` once per frame interval until Stop.
class IFrameClock {
public:
    virtual ~IFrameClock() = default;
    virtual void Start(std::function<void()> tick) = 0;
    virtual void Stop() = 0;
};

// A timer with frames of 1/15 s.
std::unique_ptr<IFrameClock> CreateZoomFrameClock();

// What the main frame and the settings dialog give the view (until the program supplies them,
// a host fills them; an empty hook does nothing).
struct stViewHooks {
    std::function<void()> openFile;           // the main frame's Open (dialog and load)
    std::function<void()> settingsDialog;     // the colour settings dialog, modal
    std::function<void()> engineInformation;  // the render engine information dialog, modal
    std::function<void(const std::wstring&)> statusMessage;  // the main window's status bar
};

// The view's own commands: the accelerator table 18000.
enum eViewCommand : uint32_t {
    kCmdZoomAll = 18000,
    kCmdDisplayMode0 = 18001,
    kCmdDisplayPoints = 18002,
    kCmdDisplayMode128 = 18003,
    kCmdDisplayFlat = 18004,
    kCmdDisplayMode12 = 18005,
    kCmdDisplaySmooth = 18006,
    kCmdDisplayMode20 = 18007,
    kCmdToggleWireFrame = 18008,
    kCmdToggleBoundaries = 18009,
    kCmdFrontView = 18010,
    kCmdBackView = 18011,
    kCmdTopView = 18012,
    kCmdBottomView = 18013,
    kCmdLeftView = 18014,
    kCmdRightView = 18015,
    kCmdUserView = 18016,
    kCmdZoomOut = 18017,
    kCmdZoomIn = 18018,
    kCmdTurnLeft = 18019,
    kCmdTurnRight = 18020,
    kCmdTurnUp = 18021,
    kCmdTurnDown = 18022,
    kCmdEngineInformation = 32780,
};

// Standard view presets of the renderer.
enum eStandardView : int {
    kViewRight = 0,   // from +X
    kViewLeft = 1,    // from -X
    kViewTop = 2,     // from +Z
    kViewBottom = 3,  // from -Z
    kViewFront = 4,   // from -Y
    kViewBack = 5,    // from +Y
    kViewHome = 14,   // the user-defined view
};

class C3DView : public QOpenGLWidget,
                public cUserIModeNavigator,
                public ICommandContext,
                public IOverlayView,
                public IInteractiveView {
    Q_OBJECT
public:
    explicit C3DView(QWidget* parent = nullptr);
    ~C3DView() override;

    void* QueryInterface(const stGUID& id) override;

    // The overlay's picture buttons: a cC_ImageButton from these values, or none when memory
    // runs out. The resource type 0 is the program's bitmaps with a colour key.
    virtual cC_ImageButton* CreateImageButton(int normal, int hot, int down, int disabled,
                                              uint32_t cursor, uint8_t alpha, bool toggle,
                                              ButtonCallback click, void* clickContext,
                                              ButtonCallback update, void* updateContext);
    virtual cC_ImageButton* CreateImageButtonEx(int resourceType, int normal, int hot, int down,
                                                int disabled, uint32_t cursor, uint8_t alpha,
                                                bool toggle, ButtonCallback click,
                                                void* clickContext, ButtonCallback update,
                                                void* updateContext);
    // Called before the overlay controls are drawn.
    virtual void DrawOverlayBackground(stGraphics* graphics) {}
    // The menu of the context menu (0: none) and the hooks on it.
    virtual int GetContextMenuId() { return 0; }
    virtual void PrepareContextMenu(QMenu* menu) {}
    virtual void CustomizeContextMenu(QMenu* menu) {}
    virtual QWidget* GetContextMenuTarget(QWidget* window) { return window; }

    // The first update after creation: the window is repainted and the resting mode activated.
    // Runs by itself when the view is first shown.
    virtual void OnInitialUpdate();
    // The document changed: repaint.
    virtual void OnUpdate();

    // Not owned; the application view sets its own.
    void SetRenderer(cBase3DRenderer* renderer) { renderer_ = renderer; }
    cBase3DRenderer* GetRenderer() const { return renderer_; }
    // Not owned. Reads the preferences and the colours from the scene's settings store.
    void SetScene(I3DScene* scene);
    I3DScene* GetScene() const { return scene_; }
    ISceneObject* GetLastSceneObject();

    void ZoomAll();
    void SetRotateMode() { ActivateInteractiveMode(kModeRotate, false); }
    void SetTranslateMode() { ActivateInteractiveMode(kModeTranslate, false); }
    void SetZoomMode() { ActivateInteractiveMode(kModeZoom, false); }
    void SetZoomRectMode() { ActivateInteractiveMode(kModeZoomRect, false); }
    // Writers of the two stored view matrices.
    void SaveUserDefinedView();
    void MapTopViewToCurrent();
    void MapTopViewToCurrentTurned();
    void ResetMappedTopView();
    virtual uint32_t GetSceneDrawFlags() { return 0; }
    virtual bool CanZoom() { return true; }
    virtual double GetZoomFactor() { return 1.0; }

    // The wheel (screen coordinates), as the window's wheel message carries it.
    void OnMouseWheel(uint32_t flags, int delta, const stPoint& screen);
    // Zooms the window by `step` view-plane units on each side about a screen point.
    void ImmediateZoom(float step, const stPoint& screen);
    void KeyboardZoom(bool zoomOut);
    void ShowStandardView(int preset);
    // The command's quarter turn (kCmdTurnLeft .. kCmdTurnDown).
    void QuarterTurn(uint32_t command);
    // Offers the command to the overlay, the modes from the top, then the view's own table.
    void RouteCommand(uint32_t id);
    // The QAction of one of the view's commands (with its key), none for another number.
    QAction* CommandAction(uint32_t id) const;
    // Opens the context menu at a screen point, as a right click that nobody took does.
    void OpenContextMenu(const stPoint& screen);

    // ICommandContext
    void LockRedraw() override { ++redrawLock_; }
    uint32_t UnlockRedraw() override;
    void Redraw(int level) override;
    QWidget* GetWindowHandle() override { return this; }
    cSceneObjectIterator* GetObjectIterator() override;
    ISceneObject* GetSelectionObject() override { return nullptr; }
    int GetSelectionCount() override { return 0; }
    cSceneObjectIterator* GetSecondIterator() override;
    bool AddObject(ISceneObject* object) override;
    bool RemoveObject(ISceneObject* object) override;
    ISceneObject* FindObject(const stGUID& instanceId) override;

    // IOverlayView
    bool HasWindow() override;
    bool IsRedrawLocked() override { return redrawLock_ != 0; }
    int GetOverlayInvalidateLevel() override { return 0; }
    void InvalidateCache(int level) override;
    void RepaintWindow() override { update(); }
    void ScreenToClient(int& x, int& y) override;

    // IInteractiveView
    cBase3DRenderer* GetCamera() override { return renderer_; }
    I3DScene* GetInteractionScene() override { return scene_; }
    stPoint GetPressPosition() override { return pressPosition_; }
    void SetPressPosition(const stPoint& point) override { pressPosition_ = point; }
    stPoint GetLastPosition() override { return lastPosition_; }
    void SetLastPosition(const stPoint& point) override { lastPosition_ = point; }
    int GetClientWidth() override { return clientWidth_; }
    int GetClientHeight() override { return clientHeight_; }
    stVector3 GetPivot() override { return pivot_; }
    void SetPivot(const stVector3& pivot) override { pivot_ = pivot; }
    bool IsWheelZoomReversed() override { return reverseWheelZooming_; }
    void Draw(int budget) override;
    void ZoomToRect(const stRect& rect) override;
    void CaptureMouse() override { captured_ = true; }
    void ReleaseMouseCapture() override { captured_ = false; }
    void ShowCursorId(int32_t id) override;
    uint32_t QueryHeldKeys() override;
    stRect GetMonitorRect() override;
    stPoint ClientToScreen(const stPoint& client) override;
    stPoint ScreenToClientPoint(const stPoint& screen) override;
    void SetCursorScreenPosition(const stPoint& screen) override;
    void SendModeFinished(int32_t code, cUserInteractiveMode* mode) override;

    cScreenObjectManager& Overlay() { return overlay_; }
    bool IsAnimatedZooming() const { return animateZooming_; }
    void SetAnimatedZooming(bool on) { animateZooming_ = on; }
    void SetReverseWheelZooming(bool on) { reverseWheelZooming_ = on; }
    // Stores every colour of the scene's list under the viewer's key.
    void WriteColours();
    bool IsZoomAnimating() const { return zoomAnimation_ != nullptr; }
    // The progress (percent) of the last frame of an animated zoom drawn.
    int GetLastZoomProgress() const { return lastZoomProgress_; }
    // The cursor shown now: a program cursor, a system cursor (negative), or 0 for the default.
    int32_t GetShownCursorId() const { return shownCursor_; }
    // The context menu while it is open.
    QMenu* GetOpenContextMenu() const { return contextMenu_; }
    // The result of the renderer's context creation (-1: no usable GL context).
    int GetCreateResult() const { return createResult_; }

    void SetHooks(stViewHooks hooks) { hooks_ = std::move(hooks); }
    // The frames of the animated zoom (tests drive them by hand).
    void SetFrameClock(std::unique_ptr<IFrameClock> clock);
    // Where the keys held at a moment come from (kHeld* bits); the keyboard by default.
    void SetKeyboardState(std::function<uint32_t()> source) { heldKeys_ = std::move(source); }

signals:
    // After every frame drawn, with its time budget.
    void framePresented(int budget);

protected:
    // Draws a frame (paintGL runs it with the pending budget).
    virtual void OnDraw(int budget);
    // The view's own command table; false when the number is not in it.
    virtual bool OnViewCommand(uint32_t id);
    // The menu of that number, owned by the caller; none when the view has no such menu.
    virtual QMenu* CreateContextMenu(int id) { return nullptr; }
    // What the destructor must do while the renderer and the GL context still exist; a derived
    // view whose members hold the renderer calls it first in its own destructor.
    void TearDown();
    const stViewHooks& Hooks() const { return hooks_; }

    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    void FocusViewWindow() override;
    void ShowStatusMessage(const std::wstring& text) override;

private:
    struct stZoomAnimation;

    stPoint ClientPoint(const QPointF& position) const;
    // The GL viewport over the whole framebuffer, and the renderer told the screen's scale.
    void UseWholeFramebuffer();
    // The cursor the overlay, else the active mode, wants; not while a mode holds the mouse.
    void UpdateCursor();
    void ScheduleIdleUpdate();
    void RunIdleUpdate();
    void OnModesChanged(cUserIModeNavigator*) { ScheduleIdleUpdate(); }
    void ReadPreferences(cBase3DScene& scene);
    void UpdateProjection();
    void StartZoomAnimation(float step, const stPoint& screen);
    void ZoomAnimationFrame();
    // The running zoom's next frame is its last, drawn now.
    void FinishZoomAnimation();
    // Stops the frames; redraws at full quality unless the running cell was cleared.
    void EndZoomAnimation();
    // Clears the running cell: the animation ends without a further frame.
    void CancelZoomAnimation();
    // Paints at once with the budget; afterwards this context is current again when it was.
    void RepaintNow(int budget);
    void StoreMatrix(const wchar_t* name, const stTransform& matrix);
    bool ReadMatrix(const wchar_t* name, stTransform& matrix);
    void CreateCommandActions();
    void WatchTopLevelWindow();

    cBase3DRenderer* renderer_ = nullptr;
    I3DScene* scene_ = nullptr;
    cBase3DScene* baseScene_ = nullptr;
    cScreenObjectManager overlay_;
    stViewHooks hooks_;

    int clientWidth_ = 1, clientHeight_ = 1;
    bool tracking_ = false;
    stPoint pressPosition_, lastPosition_;
    stVector3 pivot_{FLT_MAX, 0, 0};
    bool animateZooming_ = false;
    bool reverseWheelZooming_ = false;
    uint32_t redrawLock_ = 0;

    // Exists while an animated zoom runs; clearing it ends the animation without a further frame.
    // Shared with the animation: the last holder frees it.
    std::shared_ptr<bool> animationRunning_;
    std::unique_ptr<stZoomAnimation> zoomAnimation_;
    std::unique_ptr<IFrameClock> frameClock_;

    int pendingBudget_ = 1000000;
    int createResult_ = -2;
    bool initialUpdateDone_ = false;
    bool captured_ = false;
    bool tornDown_ = false;
    bool painting_ = false;
    int lastZoomProgress_ = 0;
    int32_t shownCursor_ = 0;
    QPointer<QMenu> contextMenu_;
    QPointer<QWidget> watchedWindow_;
    QTimer idleTimer_;
    std::function<uint32_t()> heldKeys_;
    std::map<uint32_t, QAction*> commandActions_;
    tEventDelegate<cUserIModeNavigator, C3DView> modesChanged_;
};

}  // namespace meshview
