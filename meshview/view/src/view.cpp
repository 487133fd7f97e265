/*
 * Runs an OpenGL scene widget: it turns Qt events into calls on the overlay controls, the
 * interactive modes and the renderer, and draws all of them into each frame. Mouse and key input
 * is offered to the overlay first and then to the active mode, except that a running drag keeps
 * its moves and releases. Commands that zoom or turn the view repaint through Redraw, paintGL and
 * OnDraw. These paths share the animated zoom, the redraw lock, the pending budget and the
 * torn-down flag. TearDown ends it all and has to run while the scene still exists.
 */
#include "meshview/view/view.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "meshview/model/scene.h"
#include "meshview/render/transform.h"
#include "meshview/view/cursors.h"

namespace meshview {

namespace {

constexpr const wchar_t* kDisplayKey = L"Preferences\\Display";
constexpr const wchar_t* kNavigationKey = L"Preferences\\MouseNavigation";
constexpr const wchar_t* kColoursKey = L"Preferences\\Display\\Colours";
// Three rows of four 8-byte doubles: 3 * 4 * 8 = 96. ReadMatrix rejects a stored value of another
// size.
constexpr uint32_t kMatrixBytes = 96;
// The frames of the animated zoom last at least 1/15 s.
constexpr int kZoomFrameMilliseconds = 67;

// Makes the renderer's context current for the lifetime of the guard when it was not, and
// restores the previous one afterwards, so that several GL windows can coexist.
class cContextGuard {
public:
    // The result of MakeCurrent is kept as wasCurrent_, and a null renderer counts as current, so
    // the destructor does not touch a null pointer. That lets the event handlers create the guard
    // before a renderer is set.
    explicit cContextGuard(I3DSceneRenderer* renderer)
        : renderer_(renderer), wasCurrent_(renderer ? renderer->MakeCurrent() : true) {}
    ~cContextGuard() {
        if (!wasCurrent_) renderer_->RestorePreviousContext();
    }
    cContextGuard(const cContextGuard&) = delete;
    cContextGuard& operator=(const cContextGuard&) = delete;

private:
    I3DSceneRenderer* renderer_;
    bool wasCurrent_;
};

// Forwards the rectangles the overlay controls drew to the layer's collector.
class cLayerCollector : public IDirtyRectCollector {
public:
    explicit cLayerCollector(cAreaCollector* collector) : collector_(collector) {}
    void AddDirtyRect(const stLayoutRect& rect) override {
        // The qualified name is needed: inside this class AddDirtyRect finds the method itself,
        // not the namespace function. A null collector drops the rectangle.
        if (collector_)
            meshview::AddDirtyRect(collector_, {rect.left, rect.top, rect.right, rect.bottom});
    }

private:
    cAreaCollector* collector_;
};

// Drives the animated zoom from a Qt timer: Start stores the callback and starts the timer, and
// each timeout calls it until Stop clears it.
class cTimerFrameClock : public IFrameClock {
public:
    cTimerFrameClock() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kZoomFrameMilliseconds);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (tick_) tick_();
        });
    }
    void Start(std::function<void()> tick) override {
        tick_ = std::move(tick);
        timer_.start();
    }
    void Stop() override {
        timer_.stop();
        tick_ = nullptr;
    }

private:
    QTimer timer_;
    std::function<void()> tick_;
};

// The virtual key number of a Qt key, as the modes and the overlay know keys; 0 for keys they
// never look at.
uint32_t VirtualKey(const QKeyEvent* event) {
    const int key = event->key();
    // Qt's codes for letters and main digits are their ASCII codes, which are also the virtual key
    // numbers, so they pass through unchanged. Keypad digits are moved to their own range: keypad
    // 5 becomes 0x60 + 5 = 0x65.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return uint32_t(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        if (event->modifiers() & Qt::KeypadModifier) return uint32_t(0x60 + key - Qt::Key_0);
        return uint32_t(key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return uint32_t(0x70 + key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Shift:
            return 0x10;
        case Qt::Key_Alt:
            return 0x12;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 0x0D;
        case Qt::Key_Space:
            return 0x20;
        case Qt::Key_Tab:
            return 0x09;
        case Qt::Key_Backspace:
            return 0x08;
        case Qt::Key_Delete:
            return 0x2E;
        case Qt::Key_Left:
            return 0x25;
        case Qt::Key_Up:
            return 0x26;
        case Qt::Key_Right:
            return 0x27;
        case Qt::Key_Down:
            return 0x28;
        case Qt::Key_Plus:
            return (event->modifiers() & Qt::KeypadModifier) ? 0x6B : 0xBB;
        case Qt::Key_Minus:
            return (event->modifiers() & Qt::KeypadModifier) ? 0x6D : 0xBD;
        default:
            return 0;
    }
}

bool IsKeypadPlusOrMinus(const QKeyEvent* event) {
    return (event->modifiers() & Qt::KeypadModifier) &&
           (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus);
}

// The MK_ flags of a mouse message: the buttons held (the pressed one included) and Shift and
// Ctrl.
uint32_t MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    uint32_t flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

// Column 3 of the three rows is the translation, so what remains is the orientation alone. A
// stored view therefore brings back the direction but not the pan.
void ZeroTranslationColumn(stTransform& m) {
    for (int r = 0; r < 3; ++r)
        m.m[r][3] = 0;
}

}  // namespace

std::unique_ptr<IFrameClock> CreateZoomFrameClock() {
    return std::make_unique<cTimerFrameClock>();
}

// One running animated zoom: what it started from and how far it has come.
struct C3DView::stZoomAnimation {
    // Shared with the view's animationRunning_. CancelZoomAnimation sets it to false, and the
    // frame and end code read it here.
    std::shared_ptr<bool> running;
    float step = 0;
    // The mouse position in client pixels, and in pressX and pressY the view point under it at the
    // start; each frame puts that point back under the mouse.
    stPoint client;
    float pressX = 0, pressY = 0;
    // Window, pan and aspect ratio at the start. Each frame computes from these, not from the
    // frame before, so rounding does not add up.
    stVector3 min, max;
    double panX = 0, panY = 0;
    double aspect = 1;
    int progress = 0;
    bool lastFrame = false;
};

C3DView::C3DView(QWidget* parent)
    : QOpenGLWidget(parent),
      cUserIModeNavigator(this),
      overlay_(this),
      frameClock_(CreateZoomFrameClock()),
      modesChanged_(this, &C3DView::OnModesChanged) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Right presses and releases come to the mouse handlers; the view opens its menu itself.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // A single shot with interval 0 fires once the pending events are handled, so a burst of
    // events leads to one idle update.
    idleTimer_.setSingleShot(true);
    idleTimer_.setInterval(0);
    connect(&idleTimer_, &QTimer::timeout, this, [this] { RunIdleUpdate(); });
    changed.Subscribe(&modesChanged_);
    CreateCommandActions();
}

// TearDown comes first, so that OnModesChanged is still subscribed while the modes are removed.
C3DView::~C3DView() {
    TearDown();
    changed.Unsubscribe(&modesChanged_);
}

// Hands out untyped pointers, so a caller has to cast the result back to exactly the type that
// belongs to the id. The static_cast matters because the class has several bases, and the
// ICommandContext part need not lie at the start of the object. An unknown id gives null.
void* C3DView::QueryInterface(const stGUID& id) {
    if (id == IID_ICommandContext) return static_cast<ICommandContext*>(this);
    if (id == IID_C3DView) return this;
    return nullptr;
}

// Does its work once however often it is called; the destructor calls it too. The scene must still
// exist here, since WriteColours reads the colours and the settings through it.
void C3DView::TearDown() {
    if (tornDown_) return;
    // Set before the rest, so that anything the steps below trigger finds HasWindow false and
    // neither repaints nor starts the idle timer again.
    tornDown_ = true;
    idleTimer_.stop();
    // The modes go while the GL context still exists, so that a mode can still use it as it ends;
    // DestroyContext has to stay after this.
    RemoveAllModes();
    CancelZoomAnimation();
    if (renderer_) renderer_->DestroyContext();
    WriteColours();
}

cC_ImageButton* C3DView::CreateImageButton(int normal, int hot, int down, int disabled,
                                           uint32_t cursor, uint8_t alpha, bool toggle,
                                           ButtonCallback click, void* clickContext,
                                           ButtonCallback update, void* updateContext) {
    return CreateImageButtonEx(0, normal, hot, down, disabled, cursor, alpha, toggle, click,
                               clickContext, update, updateContext);
}

cC_ImageButton* C3DView::CreateImageButtonEx(int resourceType, int normal, int hot, int down,
                                             int disabled, uint32_t cursor, uint8_t alpha,
                                             bool toggle, ButtonCallback click, void* clickContext,
                                             ButtonCallback update, void* updateContext) {
    stImageButtonSetup setup;
    setup.resourceType = resourceType;
    setup.normal = normal, setup.hot = hot, setup.down = down, setup.disabled = disabled;
    setup.cursor = cursor;
    setup.alpha = alpha;
    setup.toggle = toggle;
    setup.click = click, setup.clickContext = clickContext;
    setup.update = update, setup.updateContext = updateContext;
    // With std::nothrow a failed allocation gives null, which the caller has to expect. The view
    // itself keeps no pointer to the button.
    return new (std::nothrow) cC_ImageButton(setup);
}

// ---------------------------------------------------------------------------------------------
// Scene and preferences

void C3DView::SetScene(I3DScene* scene) {
    scene_ = scene;
    // Null when the scene is of another class. Colours, preferences, stored orientations and
    // display modes then stay out of use, while drawing goes on through scene_.
    baseScene_ = dynamic_cast<cBase3DScene*>(scene);
    if (!scene) return;
    // The renderer should be set before the scene: ReadPreferences hands the stored orientations
    // to it and skips them if there is none.
    if (baseScene_) ReadPreferences(*baseScene_);
    if (renderer_) {
        cContextGuard context(renderer_);
        renderer_->SetupLights(scene_);
    }
}

void C3DView::ReadPreferences(cBase3DScene& scene) {
    stRegistryKey* settings = scene.Settings();
    // The list is emptied first, so the loop sees just the entries SaveSceneColors makes.
    // LoadSceneColors has to follow the loop to work from the colours chosen there.
    scene.ColourEntries().clear();
    scene.SaveSceneColors();
    for (stColourEntry& entry : scene.ColourEntries()) {
        int value = int(entry.defaultColour);
        entry.currentColour =
            settings && RegReadInt(*settings, kColoursKey, entry.registryName.c_str(), value)
                ? uint32_t(value)
                : entry.defaultColour;
    }
    scene.LoadSceneColors();
    if (!settings) return;

    int animate = 0;
    if (!RegReadInt(*settings, kDisplayKey, L"AnimateZooming", animate))
        RegWriteInt(*settings, kDisplayKey, L"AnimateZooming", 0);
    int reverse = reverseWheelZooming_ ? 1 : 0;
    if (RegReadInt(*settings, kNavigationKey, L"ReverseWheelZooming", reverse))
        reverseWheelZooming_ = reverse != 0;
    else
        RegWriteInt(*settings, kNavigationKey, L"ReverseWheelZooming", reverseWheelZooming_);
    std::wstring profile = L"Default";
    RegReadString(*settings, kNavigationKey, L"ActiveProfile", profile);
    SetActiveProfile(profile);
    if (renderer_) {
        ReadMatrix(L"UserDefinedView", renderer_->homeOrientation);
        ReadMatrix(L"MappedTopView", renderer_->baseOrientation);
    }
    // Only the value 1 turns the animation on; 2, for example, counts as off.
    animateZooming_ = animate == 1;
}

// Copies a stored 3 x 4 matrix into the caller's one, but only after type and size have been
// checked. On false the matrix is unchanged, so ReadPreferences can pass the renderer's live
// orientation.
bool C3DView::ReadMatrix(const wchar_t* name, stTransform& matrix) {
    stRegistryKey* settings = baseScene_ ? baseScene_->Settings() : nullptr;
    if (!settings) return false;
    double values[12];
    uint32_t size = sizeof(values);
    platform::registry::ValueType type{};
    if (!RegQueryValue(*settings, kDisplayKey, name, values, size, type)) return false;
    if (type != platform::registry::ValueType::Binary || size != kMatrixBytes) return false;
    std::memcpy(matrix.m, values, sizeof(values));
    return true;
}

void C3DView::StoreMatrix(const wchar_t* name, const stTransform& matrix) {
    stRegistryKey* settings = baseScene_ ? baseScene_->Settings() : nullptr;
    if (!settings) return;
    static_assert(sizeof(matrix.m) == kMatrixBytes);
    RegWriteValue(*settings, kDisplayKey, name, platform::registry::ValueType::Binary, matrix.m,
                  kMatrixBytes);
}

// Writes each entry's current colour under the name ReadPreferences reads it by, so colours
// changed during the run come back at the next start. TearDown calls it.
void C3DView::WriteColours() {
    if (!baseScene_ || !baseScene_->Settings()) return;
    for (const stColourEntry& entry : baseScene_->ColourEntries())
        RegWriteInt(*baseScene_->Settings(), kColoursKey, entry.registryName.c_str(),
                    int(entry.currentColour));
}

void C3DView::SaveUserDefinedView() {
    if (!renderer_) return;
    stTransform m = renderer_->GetViewMatrix();
    ZeroTranslationColumn(m);
    renderer_->homeOrientation = m;
    StoreMatrix(L"UserDefinedView", m);
}

void C3DView::MapTopViewToCurrent() {
    if (!renderer_) return;
    stTransform m = renderer_->GetViewMatrix();
    ZeroTranslationColumn(m);
    renderer_->baseOrientation = m;
    StoreMatrix(L"MappedTopView", m);
    SaveUserDefinedView();
}

// Like MapTopViewToCurrent, but with the view turned a quarter about its x axis before it becomes
// the base orientation. The home view saved at the end is the unturned one, because
// SaveUserDefinedView reads the renderer's matrix again.
void C3DView::MapTopViewToCurrentTurned() {
    if (!renderer_) return;
    stTransform m = renderer_->GetViewMatrix();
    ZeroTranslationColumn(m);
    const double angle = double(float(std::numbers::pi / 2));
    const double c = std::cos(angle), s = std::sin(angle);
    for (int col = 0; col < 3; ++col) {
        // Both old values are read before either row is written. With c near 0 and s near 1 the
        // second row becomes minus the third, and the third becomes the old second: 5 and 7 turn
        // into -7 and 5.
        const double second = m.m[1][col], third = m.m[2][col];
        m.m[1][col] = c * second - s * third;
        m.m[2][col] = s * second + c * third;
    }
    renderer_->baseOrientation = m;
    StoreMatrix(L"MappedTopView", m);
    SaveUserDefinedView();
}

void C3DView::ResetMappedTopView() {
    if (!renderer_) return;
    renderer_->baseOrientation = stTransform::Identity();
    StoreMatrix(L"MappedTopView", renderer_->baseOrientation);
}

ISceneObject* C3DView::GetLastSceneObject() {
    return baseScene_ ? baseScene_->GetLastObject() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void C3DView::OnInitialUpdate() {
    OnUpdate();
    if (const int32_t base = GetBaseModeCode()) ActivateInteractiveMode(base, false);
}

void C3DView::OnUpdate() {
    // update() queues a paint for later, and Redraw paints now if it can. When the view is hidden
    // or locked, only the queued one is left.
    update();
    Redraw(0);
}

bool C3DView::HasWindow() {
    return !tornDown_ && isVisible() && createResult_ == 0;
}

// The lock is a count, so drawing resumes only when it is back at 0. It does not go below 0, and
// nothing is repainted here: a caller that wants the new picture has to ask for it.
uint32_t C3DView::UnlockRedraw() {
    if (redrawLock_ != 0) --redrawLock_;
    return redrawLock_;
}

// Invalidates the cache at the given level, a negative one counting as 0, and repaints at once in
// full quality. A hidden or locked view skips both steps.
void C3DView::Redraw(int level) {
    if (!HasWindow() || !renderer_ || redrawLock_ != 0) return;
    renderer_->InvalidateCache(uint32_t(std::max(level, 0)));
    RepaintNow(kFullQualityBudget);
}

void C3DView::Draw(int budget) {
    if (!HasWindow()) return;
    RepaintNow(budget);
}

void C3DView::InvalidateCache(int level) {
    if (renderer_) renderer_->InvalidateCache(uint32_t(std::max(level, 0)));
}

void C3DView::RepaintNow(int budget) {
    // repaint() from inside a paint would recurse, so a request that a mode or the overlay makes
    // while OnDraw runs is dropped.
    if (painting_) return;
    const bool wasCurrent = renderer_ && renderer_->IsCurrent();
    // The budget stays until a paint takes it: Qt may defer the paint, and a deferred paint of a
    // drag step draws as fast as the step would have.
    pendingBudget_ = budget;
    repaint();
    // repaint() can leave the context released. A caller further up may hold a cContextGuard and
    // go on with GL calls, so the context is made current again.
    if (wasCurrent && !renderer_->IsCurrent()) makeCurrent();
}

void C3DView::paintGL() {
    painting_ = true;
    // Taking the budget sets it back to full quality, so a paint that Qt starts itself, after an
    // expose for example, is not drawn with the budget of an earlier drag step.
    OnDraw(std::exchange(pendingBudget_, kFullQualityBudget));
    painting_ = false;
}

void C3DView::OnDraw(int budget) {
    // The lock is tested here too, since paints from Qt do not pass through Redraw.
    if (redrawLock_ != 0) {
        qDebug("View redraw is locked, try again later ...");
        return;
    }
    if (!renderer_ || createResult_ != 0) return;
    cContextGuard context(renderer_);
    UseWholeFramebuffer();
    renderer_->ClearFrame(scene_);
    renderer_->RenderScene(scene_, int(budget));
    // A height of 20 pixels, converted to view units, is passed to the pivot marker. It is
    // measured anew in each frame because it changes with the zoom.
    float y0 = 0, y20 = 0, x = 0;
    renderer_->ScreenToView(0, 0, x, y0);
    renderer_->ScreenToView(0, 20, x, y20);
    renderer_->DrawPivotMarker(pivot_, std::fabs(y20 - y0));

    // One copy of the mode list serves the whole frame, so a mode that changes the list while
    // drawing does not disturb the loops.
    const std::vector<cUserInteractiveMode*> modes = GetModes();
    for (cUserInteractiveMode* mode : modes)
        mode->OnDrawScene(this);
    overlay_.DrawGLControls();

    // The painted overlay is optional: without a layer or a painter the 3D part is still
    // presented.
    if (IGDIGraphicsLayer* layer = renderer_->GetGraphicsLayer(clientWidth_, clientHeight_)) {
        layer->ClearLayer();
        if (stGraphics* graphics = layer->GetGraphics(); graphics && graphics->graphics) {
            cLayerCollector collector(graphics->collector);
            cGraphicsRecord record;
            record.painter = graphics->graphics;
            record.collector = &collector;
            DrawOverlayBackground(graphics);
            graphics->graphics->resetTransform();
            overlay_.DrawOverlay(&record);
            graphics->graphics->resetTransform();
            for (cUserInteractiveMode* mode : modes)
                mode->OnDrawOverlay(graphics, this);
        }
        layer->BlendOnto(renderer_, true);
    }
    renderer_->PresentFrame();
    // Modes hear of full-quality frames only, not of the quick frames of an animated zoom; the
    // signal below goes out for both.
    if (budget == kFullQualityBudget)
        for (cUserInteractiveMode* mode : modes)
            mode->OnFramePresented(this);
    emit framePresented(budget);
}

// ---------------------------------------------------------------------------------------------
// Window life

void C3DView::initializeGL() {
    createResult_ = renderer_ ? renderer_->CreateContext(this, scene_) : -1;
    if (createResult_ == 0 && scene_) renderer_->SetupLights(scene_);
}

void C3DView::UseWholeFramebuffer() {
    // The framebuffer's device pixels, rounded as Qt sizes it; everything else of the view, the
    // mouse, the overlay and the modes, works in the widget's own pixels, which the renderer maps.
    const QSize device = size() * devicePixelRatioF();
    renderer_->SetScreenScale(devicePixelRatioF());
    renderer_->SetViewport(0, 0, device.width(), device.height());
}

void C3DView::resizeGL(int width, int height) {
    // At least 1, so that the aspect ratio below does not divide by zero.
    clientWidth_ = std::max(width, 1);
    clientHeight_ = std::max(height, 1);
    overlay_.SetViewSize(clientWidth_, clientHeight_);
    if (renderer_ && scene_ && createResult_ == 0) {
        cContextGuard context(renderer_);
        renderer_->SetAspectRatio(double(clientWidth_) / clientHeight_);
        renderer_->SetupProjection(scene_);
        UseWholeFramebuffer();
        renderer_->InvalidateCache(0);
    }
}

void C3DView::showEvent(QShowEvent* event) {
    QOpenGLWidget::showEvent(event);
    WatchTopLevelWindow();
    if (!initialUpdateDone_) {
        initialUpdateDone_ = true;
        OnInitialUpdate();
    }
}

// Moves the event filter to the present top-level window, so that its close event is seen; the
// view may have been put into another window since the last show.
void C3DView::WatchTopLevelWindow() {
    QWidget* top = window();
    if (top == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    if (top) top->installEventFilter(this);
}

bool C3DView::eventFilter(QObject* watched, QEvent* event) {
    // Closing the window ends a running zoom at once, without a further frame.
    if (watched == watchedWindow_ && event->type() == QEvent::Close) CancelZoomAnimation();
    return QOpenGLWidget::eventFilter(watched, event);
}

bool C3DView::event(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Close) CancelZoomAnimation();
    if (type == QEvent::WindowActivate || type == QEvent::WindowDeactivate) {
        const bool activate = type == QEvent::WindowActivate;
        const std::vector<cUserInteractiveMode*> modes = GetModes();
        for (cUserInteractiveMode* mode : modes)
            mode->OnActivateView(activate, this);
    }
    const bool result = QOpenGLWidget::event(event);
    // The idle update runs once the events of a batch are handled; paints and timers are no
    // input and would only feed it again.
    switch (type) {
        case QEvent::Paint:
        case QEvent::UpdateRequest:
        case QEvent::Timer:
        case QEvent::MetaCall:
        case QEvent::DeferredDelete:
            break;
        default:
            ScheduleIdleUpdate();
    }
    return result;
}

void C3DView::ScheduleIdleUpdate() {
    if (!tornDown_ && !idleTimer_.isActive()) idleTimer_.start();
}

void C3DView::RunIdleUpdate() {
    if (tornDown_) return;
    overlay_.OnIdleUpdate();
    const std::vector<cUserInteractiveMode*> modes = GetModes();
    for (cUserInteractiveMode* mode : modes)
        mode->OnIdleUpdate(this);
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

stPoint C3DView::ClientPoint(const QPointF& position) const {
    // Floor, not truncation, keeps positions left of or above the view negative: -0.5 becomes -1,
    // where a cast alone would give 0, a pixel inside.
    return {int(std::floor(position.x())), int(std::floor(position.y()))};
}

void C3DView::mousePressEvent(QMouseEvent* event) {
    // A running zoom jumps to its end first, so the press is measured against the final view.
    if (zoomAnimation_) FinishZoomAnimation();
    const stPoint p = ClientPoint(event->position());
    const uint32_t flags = MouseKeyFlags(event->buttons() | event->button(), event->modifiers());
    cContextGuard context(renderer_);
    switch (event->button()) {
        case Qt::LeftButton:
            if (!overlay_.OnLButtonDown(p.x, p.y, flags)) DispatchLButtonDown(p.x, p.y, flags);
            break;
        case Qt::MiddleButton:
            if (!overlay_.OnMButtonDown(p.x, p.y, flags)) DispatchMButtonDown(p.x, p.y, flags);
            break;
        case Qt::RightButton:
            if (!overlay_.OnRButtonDown(p.x, p.y, flags)) DispatchRButtonDown(p.x, p.y, flags);
            break;
        default:
            QOpenGLWidget::mousePressEvent(event);
            return;
    }
    UpdateCursor();
}

void C3DView::mouseReleaseEvent(QMouseEvent* event) {
    const stPoint p = ClientPoint(event->position());
    const uint32_t flags = MouseKeyFlags(event->buttons(), event->modifiers());
    cContextGuard context(renderer_);
    cUserInteractiveMode* mode = GetActiveMode();
    // Read before anything is dispatched, since the handlers may end the drag or the mode.
    const bool dragging = mode && mode->IsDragging();
    switch (event->button()) {
        case Qt::LeftButton:
            // A running drag keeps its release from the overlay. A button of the overlay may
            // change the modes: the active one is asked for again after it.
            if (dragging)
                mode->OnLButtonUp(p.x, p.y, flags, this);
            else if (!overlay_.OnLButtonUp(p.x, p.y, flags) && GetActiveMode())
                GetActiveMode()->OnLButtonUp(p.x, p.y, flags, this);
            break;
        case Qt::MiddleButton:
            if (dragging)
                mode->OnMButtonUp(p.x, p.y, flags, this);
            else if (!overlay_.OnMButtonUp(p.x, p.y, flags) && GetActiveMode())
                GetActiveMode()->OnMButtonUp(p.x, p.y, flags, this);
            break;
        case Qt::RightButton:
            if (dragging) {
                DispatchRButtonUp(p.x, p.y, flags);
            } else if (!overlay_.OnRButtonUp(p.x, p.y, flags) &&
                       !DispatchRButtonUp(p.x, p.y, flags)) {
                // Only a right click that neither the overlay nor the mode took opens the menu;
                // the end of a drag goes through the branch above and does not.
                const QPoint global = mapToGlobal(QPoint(p.x, p.y));
                OpenContextMenu({global.x(), global.y()});
            }
            break;
        default:
            QOpenGLWidget::mouseReleaseEvent(event);
            return;
    }
    // The mode is not touched here any more: a release may have finished it.
    UpdateCursor();
}

void C3DView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (zoomAnimation_) FinishZoomAnimation();
    const stPoint p = ClientPoint(event->position());
    const uint32_t flags = MouseKeyFlags(event->buttons() | event->button(), event->modifiers());
    cContextGuard context(renderer_);
    switch (event->button()) {
        case Qt::LeftButton:
            if (!overlay_.OnLButtonDblClk(p.x, p.y, flags))
                if (cUserInteractiveMode* mode = GetActiveMode())
                    mode->OnLButtonDblClk(p.x, p.y, flags, this);
            break;
        case Qt::RightButton:
            if (!overlay_.OnRButtonDblClk(p.x, p.y, flags))
                if (cUserInteractiveMode* mode = GetActiveMode())
                    mode->OnRButtonDblClk(p.x, p.y, flags, this);
            break;
        default:
            // The middle button has no double click: it is a second press.
            mousePressEvent(event);
            break;
    }
}

void C3DView::mouseMoveEvent(QMouseEvent* event) {
    // Moves during an animated zoom are dropped: neither the overlay nor a mode sees them.
    if (zoomAnimation_) return;
    const stPoint p = ClientPoint(event->position());
    const uint32_t flags = MouseKeyFlags(event->buttons(), event->modifiers());
    cContextGuard context(renderer_);
    cUserInteractiveMode* mode = GetActiveMode();
    // During a drag the overlay is left out, so a control under the mouse cannot interrupt it.
    if (mode && mode->IsDragging())
        DispatchMouseMove(p.x, p.y, flags);
    else if (!overlay_.OnMouseMove(p.x, p.y, flags))
        DispatchMouseMove(p.x, p.y, flags);
    UpdateCursor();
}

void C3DView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    const QPointF global = event->globalPosition();
    OnMouseWheel(MouseKeyFlags(event->buttons(), event->modifiers()), delta,
                 {int(std::floor(global.x())), int(std::floor(global.y()))});
}

void C3DView::keyPressEvent(QKeyEvent* event) {
    if (zoomAnimation_ && IsKeypadPlusOrMinus(event)) FinishZoomAnimation();
    const uint32_t key = VirtualKey(event);
    const uint32_t repeat = event->isAutoRepeat() ? 1 : 0;
    const uint32_t flags = 0;
    cContextGuard context(renderer_);
    // Alt combinations and Alt itself, key 0x12, take the system key path and do not reach the
    // Escape handling or the plain key handlers below.
    if (event->modifiers() & Qt::AltModifier || key == 0x12) {
        if (!overlay_.OnSysKeyDown(key, repeat, flags))
            if (cUserInteractiveMode* mode = GetActiveMode())
                mode->OnSysKeyDown(key, repeat, flags, this);
        return;
    }
    // Unlike for the system keys above, the overlay's answer is not used: the modes get the key as
    // well.
    overlay_.OnKeyDown(key, repeat, flags);
    // Escape cancels the last mode in the list. The active mode is asked for again afterwards,
    // because Cancel may have changed it, and then gets the key too.
    if (key == VK_ESCAPE && !GetModes().empty()) GetModes().back()->Cancel(this);
    if (cUserInteractiveMode* mode = GetActiveMode()) mode->OnKeyDown(key, repeat, flags, this);
}

void C3DView::keyReleaseEvent(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    const uint32_t key = VirtualKey(event);
    cContextGuard context(renderer_);
    const bool system = (event->modifiers() & Qt::AltModifier) || key == 0x12;
    if (system ? overlay_.OnSysKeyUp(key, 0, 0) : overlay_.OnKeyUp(key, 0, 0)) return;
    if (cUserInteractiveMode* mode = GetActiveMode()) {
        if (system)
            mode->OnSysKeyUp(key, 0, 0, this);
        else
            mode->OnKeyUp(key, 0, 0, this);
    }
}

void C3DView::focusInEvent(QFocusEvent* event) {
    QOpenGLWidget::focusInEvent(event);
    overlay_.OnViewFocusGained(0);
    const std::vector<cUserInteractiveMode*> modes = GetModes();
    for (cUserInteractiveMode* mode : modes)
        mode->OnSetFocus(this);
}

void C3DView::focusOutEvent(QFocusEvent* event) {
    QOpenGLWidget::focusOutEvent(event);
    overlay_.OnViewFocusLost(0);
    const std::vector<cUserInteractiveMode*> modes = GetModes();
    for (cUserInteractiveMode* mode : modes)
        mode->OnKillFocus(this);
}

void C3DView::enterEvent(QEnterEvent* event) {
    tracking_ = true;
    QOpenGLWidget::enterEvent(event);
}

void C3DView::leaveEvent(QEvent* event) {
    tracking_ = false;
    overlay_.OnMouseLeaveView();
    if (cUserInteractiveMode* mode = GetActiveMode()) mode->OnMouseLeave(this);
    QOpenGLWidget::leaveEvent(event);
}

void C3DView::UpdateCursor() {
    // While a mode holds the mouse the cursor is the one it shows.
    if (captured_) return;
    // The overlay decides first; with 0 from it the active mode is asked. If that gives 0 as well,
    // the widget's own cursor is unset and it shows its parent's.
    int32_t id = int32_t(overlay_.GetCursor(1, 0));
    if (id == 0)
        if (cUserInteractiveMode* mode = GetActiveMode()) id = mode->GetCursorId(this);
    ShowCursorId(id);
}

void C3DView::ShowCursorId(int32_t id) {
    shownCursor_ = id;
    if (id == 0)
        unsetCursor();
    else
        setCursor(ViewCursor(id));
}

// Asks for the keys held at this moment rather than at the last event, so it also answers between
// events. A set heldKeys_ function replaces the real keyboard.
uint32_t C3DView::QueryHeldKeys() {
    if (heldKeys_) return heldKeys_();
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    uint32_t keys = 0;
    if (held & Qt::ShiftModifier) keys |= kHeldShift;
    if (held & Qt::ControlModifier) keys |= kHeldControl;
    if (held & Qt::AltModifier) keys |= kHeldAlt;
    return keys;
}

// Right and bottom lie one past the last pixel: left 0 and width 1920 give 1920, where
// QRect::right() would give 1919. Without a monitor the result is a 1 x 1 rectangle.
stRect C3DView::GetMonitorRect() {
    QScreen* monitor = screen();
    if (!monitor) monitor = QGuiApplication::primaryScreen();
    const QRect area = monitor ? monitor->geometry() : QRect(0, 0, 1, 1);
    return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

stPoint C3DView::ClientToScreen(const stPoint& client) {
    const QPoint p = mapToGlobal(QPoint(client.x, client.y));
    return {p.x(), p.y()};
}

stPoint C3DView::ScreenToClientPoint(const stPoint& screen) {
    const QPoint p = mapFromGlobal(QPoint(screen.x, screen.y));
    return {p.x(), p.y()};
}

void C3DView::ScreenToClient(int& x, int& y) {
    const stPoint p = ScreenToClientPoint({x, y});
    x = p.x, y = p.y;
}

void C3DView::SetCursorScreenPosition(const stPoint& point) {
    QScreen* monitor = screen();
    if (monitor)
        QCursor::setPos(monitor, point.x, point.y);
    else
        QCursor::setPos(point.x, point.y);
}

void C3DView::SendModeFinished(int32_t code, cUserInteractiveMode* mode) {
    OnModeFinished(code);
}

void C3DView::FocusViewWindow() {
    if (!tornDown_) setFocus(Qt::OtherFocusReason);
}

void C3DView::ShowStatusMessage(const std::wstring& text) {
    if (hooks_.statusMessage) hooks_.statusMessage(text);
}

// ---------------------------------------------------------------------------------------------
// Zooms, views and turns

void C3DView::OnMouseWheel(uint32_t flags, int delta, const stPoint& screen) {
    // A wheel turn during an animated zoom completes it first, then zooms on from there.
    if (zoomAnimation_) FinishZoomAnimation();
    if (reverseWheelZooming_) delta = int16_t(-delta);
    cContextGuard context(renderer_);
    const stPoint client = ScreenToClientPoint(screen);
    // The overlay first, then the active mode (asked for after the overlay, which may change it).
    const bool taken =
        overlay_.OnMouseWheel(flags, delta, screen.x, screen.y) ||
        (GetActiveMode() && GetActiveMode()->OnMouseWheel(flags, delta, client.x, client.y, this));
    // With the middle button held the event is only offered: nothing zooms.
    if (taken || (flags & MK_MBUTTON)) return;
    if (!renderer_) return;

    stVector3 min, max;
    renderer_->GetWindow(min, max);
    const float h = max.y - min.y;
    // A positive step widens the window and a negative one narrows it: with h = 10 the step is 2 *
    // 10 / 5 = 4 for a positive delta and -2 for a negative one. Only the sign of delta counts
    // here, not its size.
    float step = (delta > 0 ? 2 : -1) * h / 5;
    if (renderer_->IsPerspective()) {
        renderer_->SetDepthOffset(renderer_->GetViewMatrix().m[2][3] - step);
        Redraw(0);
    } else {
        // Each side moves by step, so narrowing is limited to half the smaller extent before the
        // edges would cross. A window 2 wide and 10 high with step -2 would end at width -2; the
        // step becomes -1.
        if (max.x + step < min.x - step || max.y + step < min.y - step)
            step = -std::min((max.x - min.x) / 2, (max.y - min.y) / 2);
        if (animateZooming_)
            StartZoomAnimation(step, screen);
        else
            ImmediateZoom(step, screen);
    }
    renderer_->UnsetReferencePoint();
}

// Sets the renderer's present aspect ratio again and then rebuilds the projection. Callers use it
// after the window or the view matrix has changed and must have checked renderer_.
void C3DView::UpdateProjection() {
    renderer_->SetAspectRatio(*renderer_->GetAspectRatio());
    renderer_->SetupProjection(scene_);
}

// Zooms by step and keeps the point under the mouse in place: its view coordinates are taken
// before and after the window changes, and the difference is added to the pan. CanZoom limits
// zooming in only; a positive step does not ask it.
void C3DView::ImmediateZoom(float step, const stPoint& screen) {
    if (!renderer_ || (step < 0 && !CanZoom())) return;
    cContextGuard context(renderer_);
    const stPoint client = ScreenToClientPoint(screen);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    renderer_->ScreenToView(client.x, client.y, x0, y0);
    const float s = float(step * GetZoomFactor());
    const float aspect = float(*renderer_->GetAspectRatio());
    renderer_->ExpandWindow(s * aspect, s * aspect, s, s);
    renderer_->ScreenToView(client.x, client.y, x1, y1);
    const stTransform& m = renderer_->GetViewMatrix();
    renderer_->SetPan(m.m[0][3] + (x1 - x0), m.m[1][3] + (y1 - y0));
    UpdateProjection();
    Redraw(0);
}

void C3DView::KeyboardZoom(bool zoomOut) {
    if (!renderer_) return;
    stVector3 min, max;
    renderer_->GetWindow(min, max);
    // A third of the window height, and twice that for zooming out: height 9 gives -3 or 6. The
    // centre of the view stays in place.
    const float step = (zoomOut ? 2 : -1) * (max.y - min.y) / 3;
    ImmediateZoom(step, ClientToScreen({clientWidth_ / 2, clientHeight_ / 2}));
}

void C3DView::SetFrameClock(std::unique_ptr<IFrameClock> clock) {
    // Ended first, because ending it calls Stop on the clock that is about to be replaced.
    CancelZoomAnimation();
    frameClock_ = std::move(clock);
}

// Keeps the state at the start in a new stZoomAnimation, draws the first frame at once and leaves
// the rest to the clock. The caller has to have finished an earlier animation and checked
// renderer_.
void C3DView::StartZoomAnimation(float step, const stPoint& screen) {
    if (step < 0 && !CanZoom()) return;
    // The running cell: the view and the animation hold it; clearing it ends the animation.
    if (!animationRunning_) animationRunning_ = std::make_shared<bool>(true);
    auto animation = std::make_unique<stZoomAnimation>();
    animation->running = animationRunning_;
    animation->step = step;
    animation->client = ScreenToClientPoint(screen);
    renderer_->ScreenToView(animation->client.x, animation->client.y, animation->pressX,
                            animation->pressY);
    renderer_->GetWindow(animation->min, animation->max);
    const stTransform& m = renderer_->GetViewMatrix();
    animation->panX = m.m[0][3];
    animation->panY = m.m[1][3];
    animation->aspect = *renderer_->GetAspectRatio();
    zoomAnimation_ = std::move(animation);
    ZoomAnimationFrame();
    if (zoomAnimation_) frameClock_->Start([this] { ZoomAnimationFrame(); });
}

void C3DView::ZoomAnimationFrame() {
    stZoomAnimation* animation = zoomAnimation_.get();
    if (!animation) return;
    if (!*animation->running) {
        EndZoomAnimation();
        return;
    }
    cContextGuard context(renderer_);
    renderer_->SetWindow(animation->min, animation->max);
    renderer_->SetPan(animation->panX, animation->panY);
    const int before = animation->progress;
    // Each frame covers about 53 % of what is left, cut to a whole number, so the zoom slows
    // towards its end: 52, 77, 89, 94, 97, 98, 99. From 99 the result is 99 again, and a gain
    // below 1 sets 100; without that the animation would not end.
    int progress = int(before + (100 - before) / 1.9);
    if (progress - before < 1 || animation->lastFrame) progress = 100;
    animation->progress = progress;
    lastZoomProgress_ = progress;
    const float s = float(animation->step * GetZoomFactor() * progress / 100);
    const float aspect = float(animation->aspect);
    renderer_->ExpandWindow(s * aspect, s * aspect, s, s);
    float x = 0, y = 0;
    renderer_->ScreenToView(animation->client.x, animation->client.y, x, y);
    renderer_->SetPan(animation->panX + (x - animation->pressX),
                      animation->panY + (y - animation->pressY));
    renderer_->SetAspectRatio(animation->aspect);
    renderer_->SetupProjection(scene_);
    renderer_->InvalidateCache(0);
    Draw(kDragFrameBudget);
    // The local progress is tested, not the animation's, since drawing may have ended and freed
    // it.
    if (progress >= 100) EndZoomAnimation();
}

// Skips to 100 percent: lastFrame makes the next frame the final one, which also ends the
// animation. Handlers that depend on the view call it before they go on.
void C3DView::FinishZoomAnimation() {
    if (!zoomAnimation_) return;
    zoomAnimation_->lastFrame = true;
    ZoomAnimationFrame();
}

void C3DView::EndZoomAnimation() {
    if (!zoomAnimation_) return;
    frameClock_->Stop();
    // The cell is moved out before the animation is freed, because its value is needed below: true
    // means the zoom finished and gets a full-quality repaint, false means it was cancelled and
    // nothing is drawn.
    const std::shared_ptr<bool> running = std::move(zoomAnimation_->running);
    zoomAnimation_.reset();
    if (animationRunning_ == running) animationRunning_.reset();
    if (running && *running) Redraw(0);
}

void C3DView::CancelZoomAnimation() {
    // The flag is cleared before the end, which makes EndZoomAnimation skip the repaint. The
    // window stays as the last frame left it.
    if (animationRunning_) *animationRunning_ = false;
    if (zoomAnimation_) EndZoomAnimation();
}

// Zooms so that a rectangle in client pixels fills the view. It sets window, pan and projection
// but does not call Redraw, which is left to the caller.
void C3DView::ZoomToRect(const stRect& rect) {
    if (!renderer_ || !CanZoom()) return;
    if (std::abs(rect.Width()) < 5 || std::abs(rect.Height()) < 5) return;
    cContextGuard context(renderer_);
    float r0x, r0y, r1x, r1y, rcx, rcy, c0x, c0y, c1x, c1y, ccx, ccy;
    renderer_->ScreenToView(rect.left, rect.top, r0x, r0y);
    renderer_->ScreenToView(rect.right, rect.bottom, r1x, r1y);
    renderer_->ScreenToView((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, rcx, rcy);
    renderer_->ScreenToView(0, 0, c0x, c0y);
    renderer_->ScreenToView(clientWidth_, clientHeight_, c1x, c1y);
    renderer_->ScreenToView(clientWidth_ / 2, clientHeight_ / 2, ccx, ccy);
    const double rw = std::fabs(r1x - r0x), rh = std::fabs(r1y - r0y);
    const double cw = std::fabs(c1x - c0x), ch = std::fabs(c1y - c0y);
    if (rw <= 0 || rh <= 0 || cw <= 0 || ch <= 0) return;
    const double a = cw / ch;
    stVector3 min, max;
    renderer_->GetWindow(min, max);
    // Shrinks the window about its centre to the rectangle's share of the view; the pan further
    // down brings the rectangle to the middle.
    const double dx = (1 - rw / cw) * (double(max.x) - min.x) / 2;
    const double dy = (1 - rh / ch) * (double(max.y) - min.y) / 2;
    double minX = min.x + dx, maxX = max.x - dx, minY = min.y + dy, maxY = max.y - dy;
    // The side that is too short for the view's shape is widened, so the whole rectangle stays
    // visible. With a window of 200 x 100 and a rectangle of 50 x 50 in it, a is 2 and the window
    // has shrunk to 50 x 50; grow is (2 * 50 - 50) / 2 = 25, which makes it 100 x 50.
    if (rw / rh < a) {
        const double grow = (a * (maxY - minY) - (maxX - minX)) / 2;
        minX -= grow, maxX += grow;
    } else {
        const double grow = ((maxX - minX) / a - (maxY - minY)) / 2;
        minY -= grow, maxY += grow;
    }
    renderer_->SetWindow({float(minX), float(minY), min.z}, {float(maxX), float(maxY), max.z});
    const stTransform& m = renderer_->GetViewMatrix();
    renderer_->SetPan(m.m[0][3] - (rcx - ccx), m.m[1][3] - (rcy - ccy));
    UpdateProjection();
}

void C3DView::ZoomAll() {
    if (renderer_) {
        cContextGuard context(renderer_);
        renderer_->ResetView(scene_, nullptr);
    }
    Redraw(0);
}

void C3DView::ShowStandardView(int preset) {
    if (!renderer_) return;
    cContextGuard context(renderer_);
    stTransform m;
    renderer_->GetStandardView(m, scene_, preset);
    renderer_->SetViewMatrixAndFit(m, scene_, nullptr);
    UpdateProjection();
    Redraw(0);
}

void C3DView::QuarterTurn(uint32_t command) {
    if (!renderer_ || !scene_) return;
    static constexpr double kUpright[3] = {0, 1, 0};
    static constexpr double kAcross[3] = {-1, 0, 0};
    double degrees = 0;
    const double* axis = kUpright;
    switch (command) {
        case kCmdTurnLeft:
            degrees = -90;
            break;
        case kCmdTurnRight:
            degrees = 90;
            break;
        case kCmdTurnUp:
            degrees = 90, axis = kAcross;
            break;
        case kCmdTurnDown:
            degrees = -90, axis = kAcross;
            break;
        default:
            return;
    }
    stTransform m = renderer_->GetViewMatrix();
    RotateAboutAxis(m, axis, degrees * std::numbers::pi / 180);
    renderer_->SetViewMatrix(m);
    Redraw(0);
}

// ---------------------------------------------------------------------------------------------
// Commands and the context menu

void C3DView::CreateCommandActions() {
    struct stCommandKey {
        uint32_t id;
        QKeySequence keys;
    };
    const stCommandKey table[] = {
        {kCmdZoomAll, QKeySequence(Qt::Key_A)},
        {kCmdDisplayMode0, QKeySequence(Qt::CTRL | Qt::Key_1)},
        {kCmdDisplayPoints, QKeySequence(Qt::CTRL | Qt::Key_2)},
        {kCmdDisplayMode128, QKeySequence(Qt::CTRL | Qt::Key_3)},
        {kCmdDisplayFlat, QKeySequence(Qt::CTRL | Qt::Key_4)},
        {kCmdDisplayMode12, QKeySequence(Qt::CTRL | Qt::Key_5)},
        {kCmdDisplaySmooth, QKeySequence(Qt::CTRL | Qt::Key_6)},
        {kCmdDisplayMode20, QKeySequence(Qt::CTRL | Qt::Key_7)},
        {kCmdToggleWireFrame, QKeySequence(Qt::Key_W)},
        {kCmdToggleBoundaries, QKeySequence(Qt::Key_E)},
        {kCmdFrontView, QKeySequence(Qt::Key_F)},
        {kCmdBackView, QKeySequence(Qt::Key_B)},
        {kCmdTopView, QKeySequence(Qt::Key_T)},
        {kCmdBottomView, QKeySequence(Qt::Key_M)},
        {kCmdLeftView, QKeySequence(Qt::Key_L)},
        {kCmdRightView, QKeySequence(Qt::Key_R)},
        {kCmdUserView, QKeySequence(Qt::Key_U)},
        {kCmdZoomOut,
         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))},
        {kCmdZoomIn,
         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
        {kCmdTurnLeft, QKeySequence(Qt::Key_Left)},
        {kCmdTurnRight, QKeySequence(Qt::Key_Right)},
        {kCmdTurnUp, QKeySequence(Qt::Key_Up)},
        {kCmdTurnDown, QKeySequence(Qt::Key_Down)},
        {kCmdEngineInformation, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F11)},
    };
    for (const stCommandKey& entry : table) {
        auto* action = new QAction(this);
        action->setShortcut(entry.keys);
        // The shortcuts, many of them single letters, work only while the view or a child has the
        // focus, so letters typed elsewhere in the window stay free.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const uint32_t id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
        addAction(action);
        commandActions_[id] = action;
    }
}

QAction* C3DView::CommandAction(uint32_t id) const {
    const auto found = commandActions_.find(id);
    return found == commandActions_.end() ? nullptr : found->second;
}

// Offers a command to the overlay, then to the modes from the last in the list to the first, and
// to the view itself only if none took it. The first taker ends the search. Shortcuts and context
// menu entries both arrive here.
void C3DView::RouteCommand(uint32_t id) {
    if (tornDown_) return;
    if (overlay_.OnCommand(id, 0)) return;
    const std::vector<cUserInteractiveMode*> modes = GetModes();
    for (auto it = modes.rbegin(); it != modes.rend(); ++it)
        if ((*it)->OnCmdMsg(id, this)) return;
    OnViewCommand(id);
    ScheduleIdleUpdate();
}

// Runs the view's own commands and returns whether the id is one of them. True does not mean that
// something changed: without a cBase3DScene the display commands only repaint.
bool C3DView::OnViewCommand(uint32_t id) {
    auto displayMode = [this](uint32_t mode) {
        if (baseScene_) baseScene_->SetDisplayMode(mode);
        Redraw(0);
    };
    switch (id) {
        case kCmdZoomAll:
            ZoomAll();
            return true;
        case kCmdDisplayMode0:
            displayMode(0);
            return true;
        case kCmdDisplayPoints:
            displayMode(2);
            return true;
        case kCmdDisplayMode128:
            displayMode(128);
            return true;
        case kCmdDisplayFlat:
            displayMode(8);
            return true;
        case kCmdDisplayMode12:
            displayMode(12);
            return true;
        case kCmdDisplaySmooth:
            displayMode(16);
            return true;
        case kCmdDisplayMode20:
            displayMode(20);
            return true;
        case kCmdToggleWireFrame:
            if (baseScene_) baseScene_->SetWireFrame(!baseScene_->IsWireFrameOn());
            Redraw(0);
            return true;
        case kCmdToggleBoundaries:
            if (baseScene_) baseScene_->SetBoundaries(!baseScene_->IsBoundariesOn());
            Redraw(0);
            return true;
        case kCmdFrontView:
            ShowStandardView(kViewFront);
            return true;
        case kCmdBackView:
            ShowStandardView(kViewBack);
            return true;
        case kCmdTopView:
            ShowStandardView(kViewTop);
            return true;
        case kCmdBottomView:
            ShowStandardView(kViewBottom);
            return true;
        case kCmdLeftView:
            ShowStandardView(kViewLeft);
            return true;
        case kCmdRightView:
            ShowStandardView(kViewRight);
            return true;
        case kCmdUserView:
            ShowStandardView(kViewHome);
            return true;
        case kCmdZoomOut:
            KeyboardZoom(true);
            return true;
        case kCmdZoomIn:
            KeyboardZoom(false);
            return true;
        case kCmdTurnLeft:
        case kCmdTurnRight:
        case kCmdTurnUp:
        case kCmdTurnDown:
            QuarterTurn(id);
            return true;
        case kCmdEngineInformation:
            if (hooks_.engineInformation) {
                cContextGuard context(renderer_);
                hooks_.engineInformation();
            }
            return true;
        default:
            return false;
    }
}

// The menu id comes from the overlay at the point, else from the active mode, else from the view.
// 0 passes the question on, and after the last of the three nothing opens.
void C3DView::OpenContextMenu(const stPoint& screen) {
    uintptr_t menuId = 0, target = 0;
    overlay_.QueryInfoAt(&menuId, &target, screen.x, screen.y);
    if (menuId == 0)
        if (cUserInteractiveMode* mode = GetActiveMode()) {
            int id = 0;
            if (mode->GetContextMenu(&id)) menuId = uintptr_t(id);
        }
    if (menuId == 0) menuId = uintptr_t(GetContextMenuId());
    if (menuId == 0) return;
    QMenu* menu = CreateContextMenu(int(menuId));
    if (!menu) return;
    PrepareContextMenu(menu);
    CustomizeContextMenu(menu);
    // The commands go to the target window, whose routing ends in this view: they are routed
    // here directly.
    (void)GetContextMenuTarget(window());
    // popup() returns at once, so the menu cannot be deleted here; it deletes itself on close.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Entries without a number, such as plain separators, give 0 and are not connected. The
    // prepare and customize steps come before this, so entries they add to this menu are connected
    // as well.
    for (QAction* action : menu->actions()) {
        const uint32_t id = action->data().toUInt();
        if (id != 0) connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
    }
    contextMenu_ = menu;
    menu->popup(QPoint(screen.x, screen.y));
}

// ---------------------------------------------------------------------------------------------
// The scene through the command interface

cSceneObjectIterator* C3DView::GetObjectIterator() {
    // Without a scene the calls of this section answer null or false.
    return scene_ ? scene_->GetObjectIterator() : nullptr;
}

cSceneObjectIterator* C3DView::GetSecondIterator() {
    return scene_ ? scene_->GetSecondIterator() : nullptr;
}

bool C3DView::AddObject(ISceneObject* object) {
    return scene_ && scene_->AddObject(object);
}

bool C3DView::RemoveObject(ISceneObject* object) {
    return scene_ && scene_->RemoveObject(object);
}

ISceneObject* C3DView::FindObject(const stGUID& instanceId) {
    return scene_ ? scene_->FindObjectByInstanceId(instanceId) : nullptr;
}

}  // namespace meshview
