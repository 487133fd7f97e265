#pragma once
// Controls that arrange or show others: the stack panel, the frame, and the two visual hosts
// (a picture control and a text control).

#include "meshview/overlay/content_control.h"
#include "meshview/overlay/parent_control.h"
#include "meshview/overlay/visuals.h"

namespace meshview {

// Lines its visible children up side by side (orientation 1, left to right) or one below the
// other (orientation 0, top to bottom), with a spacing between neighbours.
class cC_StackPanel : public cParentControl_GDI<stC_ChildEmty> {
public:
    static constexpr int32_t kVertical = 0;
    static constexpr int32_t kHorizontal = 1;

    void SetOrientation(int32_t value);
    int32_t GetOrientation() const { return orientation_; }
    int32_t GetSpacing() const { return spacing_; }
    void SetSpacing(int32_t value);

    stLayoutRect Layout(cGraphicsRecord* graphics, const stLayoutSize* available,
                        IOverlayView* view) override;
    const wchar_t* GetClassName() override { return L"cC_StackPanel"; }

protected:
    stLayoutSize Measure(cGraphicsRecord* graphics, IOverlayView* view) override;

private:
    int32_t orientation_ = kHorizontal;
    int32_t spacing_ = 0;
};

// A content container that draws a rounded panel (its frame visual) behind its content; the
// content area is inset by the border.
class cC_Frame : public cContentControl_GDI, public IV_Frame {
public:
    explicit cC_Frame(IScreenControl_GDI* content = nullptr);
    ~cC_Frame() override;
    void* QueryInterface(const stGUID& id) override;

    void SetBorderColor(uint32_t argb) override { frame_->SetBorderColor(argb); }
    uint32_t GetBorderColor() override { return frame_->GetBorderColor(); }
    void SetCorners(int rounded, int32_t radius) override { frame_->SetCorners(rounded, radius); }
    int32_t GetCornerRadius() override { return frame_->GetCornerRadius(); }
    // Also insets the content area by the width.
    void SetBorderWidth(uint32_t width) override;
    uint32_t GetBorderWidth() override { return frame_->GetBorderWidth(); }
    // Also insets the content area by the border width while shown, by nothing while hidden.
    void SetBorderVisible(int flag) override;
    int IsBorderVisible() override { return frame_->IsBorderVisible(); }
    void SetFillVisible(int flag) override { frame_->SetFillVisible(flag); }
    int IsFillVisible() override { return frame_->IsFillVisible(); }
    void SetFillColor(uint32_t argb) override { frame_->SetFillColor(argb); }
    void SetSmoothingMode(int mode) override;

    stLayoutSize GetDesiredSize(cGraphicsRecord* graphics, IOverlayView* view) override;
    stLayoutRect Layout(cGraphicsRecord* graphics, const stLayoutSize* available,
                        IOverlayView* view) override;
    void Draw(cGraphicsRecord* graphics, IOverlayView* view) override;
    const wchar_t* GetClassName() override { return L"cC_Frame"; }

    cV_Frame* GetFrameVisual() const { return frame_; }
    int32_t GetBorderThickness() const { return borderThickness_; }

private:
    cV_Frame* frame_;
};

// A control that shows one visual: measured as the visual's size plus the padding, laid out in
// its slot by its alignments and margins, without children.
template <class Visual>
class cC_VisualHost : public virtual IScreenControl_GDI, public Visual {
public:
    using IScreenControl_GDI::Draw;
    using IScreenControl_GDI::HitTest;
    using Visual::Draw;

    void* QueryInterface(const stGUID& id) override { return Visual::QueryInterface(id); }
    stLayoutRect Layout(cGraphicsRecord* graphics, const stLayoutSize* available,
                        IOverlayView* view) override;
    void Draw(cGraphicsRecord* graphics, IOverlayView* view) override;
    const wchar_t* GetClassName() override { return L"cC_VisualHost"; }

protected:
    stLayoutSize Measure(cGraphicsRecord* graphics, IOverlayView* view) override;
};

class cC_Image : public cC_VisualHost<cV_Image> {
public:
    const wchar_t* GetClassName() override { return L"cC_Image"; }
};

class cC_Text : public cC_VisualHost<cV_Text> {
public:
    const wchar_t* GetClassName() override { return L"cC_Text"; }
};

extern template class cC_VisualHost<cV_Image>;
extern template class cC_VisualHost<cV_Text>;

// The in-view tool bar: a stack panel named "ToolbarContent" (side by side, spacing 2) as its
// content, and the items in it.
class cC_Toolbar : public cContentControl_GDI {
public:
    cC_Toolbar();

    int AddItem(IScreenControl_GDI* control) { return panel_->AddChild(control); }
    int InsertItemAfterIndex(IScreenControl_GDI* control, int index) {
        return panel_->InsertChildAfterIndex(control, index);
    }
    void RemoveItemAt(int index) { panel_->RemoveChildAt(index); }
    int RemoveItem(IScreenControl_GDI* control) { return panel_->RemoveChild(control); }
    IScreenControl_GDI* GetItemAt(int index) { return panel_->GetChildAt(index); }
    int GetItemCount() { return panel_->GetChildCount(); }
    int32_t GetItemSpacing() { return panel_->GetSpacing(); }
    // The content panel (the view sets its item spacing there).
    cC_StackPanel* GetPanel() const { return panel_; }

    const wchar_t* GetClassName() override { return L"cC_ToolBar"; }

private:
    cC_StackPanel* panel_;
};

}  // namespace meshview
