#pragma once
// The overlay controls' interfaces: anything drawn (IScreenVisual), anything that takes input
// (IScreenControl), and a control laid out and drawn with a painter (IScreenControl_GDI), plus
// the effects told when the pointer enters and leaves a control (IVEffect).
//
// Controls are reference counted: a control starts with one reference, owned by its creator;
// containers, hover and effects take references of their own. The parent pointer is not
// counted, so there are no cycles.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "meshview/model/base.h"
#include "meshview/overlay/graphics.h"
#include "meshview/overlay/overlay_view.h"

namespace meshview {

// Identifiers that the overlay controls answer.
inline constexpr stGUID IID_IScreenVisual = stGUID::Parse("{99B68841-A1D5-4240-AE3A-F650088C7E96}");
inline constexpr stGUID IID_cC_Button = stGUID::Parse("{2BEDBB79-A05C-49B6-B2A0-3E1F127A89B1}");
inline constexpr stGUID IID_IVEffect = stGUID::Parse("{EC4E2545-B374-41C0-AFC5-7FA5B220C62E}");
inline constexpr stGUID IID_IV_Frame = stGUID::Parse("{80A6CB08-059C-4E82-96C7-354134391B2F}");
inline constexpr stGUID IID_IV_Image = stGUID::Parse("{0B8ED748-442C-4A8F-9015-C5798B733EB7}");
inline constexpr stGUID IID_IV_Text = stGUID::Parse("{D9B2C76B-3301-4202-9E76-88FE36E4C70A}");

// Where a control is placed inside the slot its container gives it.
enum class Alignment : int32_t {
    None = 0,  // keep the position the container computed
    Center = 1,
    Near = 2,     // left or top
    Far = 3,      // right or bottom
    Stretch = 4,  // fill the slot less the margins
};

// Places one direction [start, end) of a rectangle inside the slot [slotStart, slotEnd) with the
// leading (left or top) and trailing margins. An end left below the start is raised to it.
void AlignInSlot(int32_t& start, int32_t& end, Alignment alignment, int32_t leading,
                 int32_t trailing, int32_t slotStart, int32_t slotEnd, bool vertical);

// Cursor identifiers: the top bit names a system cursor by its low 16 bits (the arrow is
// 0x80007F00); a positive value names a cursor of the program; 0 leaves the choice to the view.
inline constexpr uint32_t kSystemArrowCursor = 0x80007F00u;

// Mouse key flags of a mouse message.
inline constexpr uint32_t kMouseLeftKey = 0x0001;
inline constexpr uint32_t kMouseRightKey = 0x0002;
inline constexpr uint32_t kMouseMiddleKey = 0x0010;

// Padding or margin on the four sides.
struct stEdges {
    int32_t left = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    bool operator==(const stEdges&) const = default;
};

class IScreenVisual : public virtual cRCObject<IBase> {
public:
    IScreenVisual();
    ~IScreenVisual() override;
    IScreenVisual(const IScreenVisual&) = delete;
    IScreenVisual& operator=(const IScreenVisual&) = delete;

    void* QueryInterface(const stGUID& id) override { return nullptr; }

    virtual int IsVisible() { return visible_; }
    virtual void SetVisible(int flag) { visible_ = flag; }
    virtual void InvalidateMeasure() { measureValid_ = 0; }
    virtual int IsMeasureValid() { return measureValid_; }
    virtual void SetMeasureValid() { measureValid_ = 1; }
    virtual void SetForegroundColor(uint32_t argb) { foreground_ = argb; }
    virtual uint32_t GetForegroundColor() { return foreground_; }
    virtual void SetBackgroundColor(uint32_t argb) { background_ = argb; }
    virtual uint32_t GetBackgroundColor() { return background_; }
    virtual void SetSmoothingMode(int mode) { smoothingMode_ = mode; }
    virtual int GetSmoothingMode() { return smoothingMode_; }

    // Visuals alive in the process; tests check that every one is gone at the end.
    static long LiveCount() { return live_; }

protected:
    // Stores a property the measure depends on; a change invalidates the measure.
    template <class T>
    void StoreAndInvalidate(T& field, const T& value) {
        if (field == value) return;
        field = value;
        InvalidateMeasure();
    }

    int visible_ = 1;
    int measureValid_ = 0;
    uint32_t foreground_ = 0xFFFFFFFFu;
    uint32_t background_ = 0x00000000u;
    int smoothingMode_ = 0;

private:
    static inline std::atomic<long> live_{0};
};

// The mouse messages a control can receive.
enum class eMouseEvent {
    LButtonDown,
    LButtonUp,
    LButtonDblClk,
    MouseMove,
    RButtonDown,
    RButtonUp,
    RButtonDblClk,
    MButtonDown,
    MButtonUp,
    MouseWheel,
};

struct stMouseEvent {
    eMouseEvent kind = eMouseEvent::MouseMove;
    uint32_t flags = 0;
    int delta = 0;  // wheel only
};

// Mouse operations take the point in the control's own coordinates (origin at the top left of
// its arranged rectangle) and answer non-zero when they handled the event. Every operation of
// this base does nothing and answers 0.
class IScreenControl : public virtual IScreenVisual {
public:
    virtual int HitTest(int x, int y, IOverlayView* view) { return 0; }
    virtual int IsInputEnabled() { return inputEnabled_; }
    virtual void SetInputEnabled(int flag) { inputEnabled_ = flag; }
    virtual int OnLButtonDown(int x, int y, uint32_t flags, IOverlayView* view) { return 0; }
    virtual int OnLButtonUp(int x, int y, uint32_t flags, IOverlayView* view) { return 0; }
    virtual int OnLButtonDblClk(int x, int y, uint32_t flags, IOverlayView* view) { return 0; }
    virtual int OnMouseMove(int x, int y, uint32_t flags, IOverlayView* view) { return 0; }
    virtual int OnRButtonDown(int x, int y, uint32_t flags, IOverlayView* view) { return 0; }
    virtual int OnRButtonUp(int x, int y, uint32_t flags, IOverlayView* view) { return 0; }
    virtual int OnRButtonDblClk(int x, int y, uint32_t flags, IOverlayView* view) { return 0; }
    virtual int OnMButtonDown(int x, int y, uint32_t flags, IOverlayView* view) { return 0; }
    virtual int OnMButtonUp(int x, int y, uint32_t flags, IOverlayView* view) { return 0; }
    // No control handles the wheel.
    virtual int OnMouseWheel(uint32_t flags, int delta, int x, int y, IOverlayView* view) {
        return 0;
    }
    // No control answers it: both outputs (when given) become 0.
    virtual int QueryInfo(uintptr_t* first, uintptr_t* second);
    virtual int OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IOverlayView* view) {
        return 0;
    }
    virtual int OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags, IOverlayView* view) {
        return 0;
    }
    virtual int OnKeyOther(uint32_t key, uint32_t repeat, uint32_t flags, IOverlayView* view) {
        return 0;
    }
    virtual int OnSysKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IOverlayView* view) {
        return 0;
    }
    virtual int OnSysKeyUp(uint32_t key, uint32_t repeat, uint32_t flags, IOverlayView* view) {
        return 0;
    }
    virtual int OnCommand(uint32_t id, uint32_t code, IOverlayView* view) { return 0; }
    virtual void OnViewFocusLost(uintptr_t window) {}
    virtual void OnViewFocusGained(uintptr_t window) {}
    virtual int OnMouseEnter(int x, int y, uint32_t flags, IOverlayView* view) { return 0; }
    virtual int OnMouseLeave(int x, int y, uint32_t flags, IOverlayView* view) { return 0; }
    virtual uint32_t GetCursor(IOverlayView* view, int hitCode, uint32_t message) { return 0; }
    virtual const stGUID* GetId() { return nullptr; }
    virtual int OnIdleUpdate(IOverlayView* view) { return 0; }
    virtual void OnFocusReserved() {}
    virtual void OnFocusRemoved() {}

protected:
    int inputEnabled_ = 1;
};

// Hands a mouse message to the matching operation of the control.
int SendMouseEvent(IScreenControl* control, const stMouseEvent& event, int x, int y,
                   IOverlayView* view);

// Told when the pointer enters and leaves the control it is attached to (the tool tip). The
// control is passed as its IBase so that the effect can query it.
class IVEffect : public virtual IRCObject {
public:
    virtual void OnEnter(IBase* control) = 0;
    virtual void OnLeave(IBase* control) = 0;
};

// A control laid out and drawn with a painter.
class IScreenControl_GDI : public virtual IScreenControl {
public:
    IScreenControl_GDI();
    ~IScreenControl_GDI() override;

    // A change of the flag also invalidates the parent's measure; the control's own measure
    // stays cached.
    void SetVisible(int flag) override;
    // Clears the measure, resets the layout of this control and of each ancestor, and climbs.
    void InvalidateMeasure() override;

    // Measured, and the point lies inside the arranged rectangle.
    int HitTest(int x, int y, IOverlayView* view) override;
    int OnMouseEnter(int x, int y, uint32_t flags, IOverlayView* view) override;
    int OnMouseLeave(int x, int y, uint32_t flags, IOverlayView* view) override;
    uint32_t GetCursor(IOverlayView* view, int hitCode, uint32_t message) override {
        return cursor_;
    }
    const stGUID* GetId() override { return &id_; }

    virtual IScreenControl_GDI* GetParent() { return parent_; }
    virtual void SetParent(IScreenControl_GDI* parent) { parent_ = parent; }
    // The deepest leaf under the point, with the point in its coordinates; none when no leaf is
    // hit (containers never answer themselves).
    virtual IScreenControl_GDI* HitTestDeep(int x, int y, IOverlayView* view, int* outX, int* outY);
    virtual void SetCursor(uint32_t id) { cursor_ = id; }
    // Draws with the painter's origin at the control's top left.
    virtual void Draw(cGraphicsRecord* graphics, IOverlayView* view) {}
    // The cached measure; computed when not valid, raised to the minimum size.
    virtual stLayoutSize GetDesiredSize(cGraphicsRecord* graphics, IOverlayView* view);
    // Lays the control out in the slot (0, 0, available width, available height), or, without an
    // available size, answers (0, 0, desired width, desired height) and stores nothing.
    virtual stLayoutRect Layout(cGraphicsRecord* graphics, const stLayoutSize* available,
                                IOverlayView* view) = 0;
    virtual void DrawBackground(cGraphicsRecord* graphics);

    void SetPadding(int32_t all) { SetPadding(all, all, all, all); }
    void SetPadding(int32_t horizontal, int32_t vertical) {
        SetPadding(horizontal, vertical, horizontal, vertical);
    }
    virtual void SetPadding(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual int32_t GetPaddingTop() { return padding_.top; }
    virtual int32_t GetPaddingBelow() { return padding_.bottom; }
    virtual int32_t GetPaddingLeft() { return padding_.left; }
    virtual int32_t GetPaddingRight() { return padding_.right; }
    void SetMargin(int32_t all) { SetMargin(all, all, all, all); }
    void SetMargin(int32_t horizontal, int32_t vertical) {
        SetMargin(horizontal, vertical, horizontal, vertical);
    }
    virtual void SetMargin(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual int32_t GetMarginTop() { return margin_.top; }
    virtual int32_t GetMarginBelow() { return margin_.bottom; }
    virtual int32_t GetMarginLeft() { return margin_.left; }
    virtual int32_t GetMarginRight() { return margin_.right; }
    virtual void SetVerticalAlignment(Alignment alignment);
    virtual Alignment GetVerticalAlignment() { return verticalAlignment_; }
    virtual void SetHorizontalAlignment(Alignment alignment);
    virtual Alignment GetHorizontalAlignment() { return horizontalAlignment_; }
    // A redraw request for a rectangle of a child, climbing to the root.
    virtual int InvalidateChildRect(const stLayoutRect& rect, IScreenControl_GDI* child) {
        return 0;
    }
    virtual void SetPrimaryEffect(IVEffect* effect) { Exchange(primaryEffect_, effect); }
    virtual IVEffect* GetPrimaryEffect() { return primaryEffect_; }
    virtual void SetSecondaryEffect(IVEffect* effect) { Exchange(secondaryEffect_, effect); }
    virtual IVEffect* GetSecondaryEffect() { return secondaryEffect_; }
    virtual void SetMinSize(int32_t width, int32_t height);
    virtual const wchar_t* GetClassName() { return L"IScreenControl_GDI"; }

    void SetName(const std::wstring& name) { name_ = name; }
    const std::wstring& GetName() const { return name_; }
    const stLayoutRect& GetArrangedRect() const { return arranged_; }
    stLayoutSize GetMinSize() const { return minSize_; }
    // The desired size plus the margins: the room the control takes in its container.
    stLayoutSize GetOuterSize(cGraphicsRecord* graphics, IOverlayView* view);

protected:
    // The size of the content before the minimum size is applied. The default lays the control
    // out without an available size.
    virtual stLayoutSize Measure(cGraphicsRecord* graphics, IOverlayView* view);
    // The arranged rectangle becomes 0 and the control counts as not laid out.
    void ResetLayout();
    // The first steps of every layout. True when the layout is done and `rect` is its answer:
    // the stored layout for this available size, or the desired size alone without an available
    // size. Otherwise `rect` is the desired size aligned in the slot with the control's own
    // alignments and margins.
    bool BeginLayout(cGraphicsRecord* graphics, const stLayoutSize* available, IOverlayView* view,
                     stLayoutRect& rect);
    void StoreLayout(const stLayoutRect& arranged, const stLayoutSize& available);
    void NotifyEffects(bool enter);
    // Releases the old effect and references the new one.
    static void Exchange(IVEffect*& slot, IVEffect* effect);

    stGUID id_;
    IScreenControl_GDI* parent_ = nullptr;
    stEdges padding_;
    Alignment verticalAlignment_ = Alignment::Center;
    Alignment horizontalAlignment_ = Alignment::Center;
    stEdges margin_;  // may be negative
    stLayoutSize desiredSize_;
    uint32_t cursor_ = 0;
    IVEffect* primaryEffect_ = nullptr;
    IVEffect* secondaryEffect_ = nullptr;
    stLayoutSize arrangedFor_{kNotLaidOut, kNotLaidOut};
    stLayoutRect arranged_;
    std::wstring name_;
    stLayoutSize minSize_;

    static constexpr int32_t kNotLaidOut = int32_t(0x80000001u);
};

// A container: every mouse message goes to the child under the point (Route).
class cContainerControl_GDI : public virtual IScreenControl_GDI {
public:
    int OnLButtonDown(int x, int y, uint32_t flags, IOverlayView* view) override;
    int OnLButtonUp(int x, int y, uint32_t flags, IOverlayView* view) override;
    int OnLButtonDblClk(int x, int y, uint32_t flags, IOverlayView* view) override;
    int OnMouseMove(int x, int y, uint32_t flags, IOverlayView* view) override;
    int OnRButtonDown(int x, int y, uint32_t flags, IOverlayView* view) override;
    int OnRButtonUp(int x, int y, uint32_t flags, IOverlayView* view) override;
    int OnRButtonDblClk(int x, int y, uint32_t flags, IOverlayView* view) override;
    int OnMButtonDown(int x, int y, uint32_t flags, IOverlayView* view) override;
    int OnMButtonUp(int x, int y, uint32_t flags, IOverlayView* view) override;
    int OnMouseWheel(uint32_t flags, int delta, int x, int y, IOverlayView* view) override;

protected:
    // Hands the event to the child under the point with the point in its coordinates, then
    // updates the hover child; answers the child's answer, 0 without a child.
    virtual int Route(const stMouseEvent& event, int x, int y, IOverlayView* view) = 0;
};

// The hover bookkeeping of the manager and the containers: when `found` differs from `hover`,
// the old control gets a leave notice and is released, the new one is referenced, stored and
// gets an enter notice. Both notices carry (x, y), the point in the found control's coordinates.
template <class Control>
void UpdateHover(Control*& hover, Control* found, int x, int y, uint32_t flags,
                 IOverlayView* view) {
    if (found == hover) return;
    if (Control* old = std::exchange(hover, nullptr)) {
        old->OnMouseLeave(x, y, flags, view);
        old->Release();
    }
    if (found) {
        found->AddRef();
        hover = found;
        found->OnMouseEnter(x, y, flags, view);
    }
}

// Drops a counted reference and clears the pointer.
template <class T>
void ReleaseAndClear(T*& object) {
    if (T* old = std::exchange(object, nullptr)) old->Release();
}

}  // namespace meshview
