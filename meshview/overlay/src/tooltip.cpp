/*
 * Builds a framed tooltip from a bold title above a smaller description and shows it while a
 * control is hovered. It starts hidden; OnEnter copies the texts from a button and shows the
 * frame, and OnLeave hides it.
 */
#include "meshview/overlay/tooltip.h"

#include "meshview/overlay/buttons.h"

namespace meshview {

namespace {

void StyleText(cC_Text* text, int32_t style, uint32_t points) {
    text->SetBackgroundColor(0xFFFAFAFAu);
    text->SetForegroundColor(0xFF000000u);
    text->SetFontName(L"Arial");
    text->SetFontStyle(style);
    text->SetFontSize(points);
}

}  // namespace

cVE_GlobalToolTip::cVE_GlobalToolTip() : title_(new cC_Text), description_(new cC_Text) {
    auto* panel = new cC_StackPanel;
    panel->SetOrientation(cC_StackPanel::kVertical);
    panel->SetSpacing(3);
    panel->AddChild(title_);
    panel->AddChild(description_);
    SetContent(panel);
    // The panel holds the texts and the frame holds the panel.
    panel->Release();
    title_->Release();
    description_->Release();

    SetVisible(0);
    SetFillColor(0xFFFAFAFAu);
    SetBorderWidth(1);
    SetBorderColor(0xFF000000u);
    SetPadding(7);
    SetCorners(1, 5);

    title_->SetHorizontalAlignment(Alignment::Stretch);
    StyleText(title_, kFontBold, 10);
    StyleText(description_, 0, 8);
}

void* cVE_GlobalToolTip::QueryInterface(const stGUID& id) {
    // The cast matters: it turns the pointer into that of the IVEffect base, which the caller will
    // assume behind the void pointer.
    if (id == IID_IVEffect) return static_cast<IVEffect*>(this);
    return cC_Frame::QueryInterface(id);
}

void cVE_GlobalToolTip::OnEnter(IBase* control) {
    // Only a cC_Button supplies texts; for another control the tooltip appears with those it
    // already has.
    if (auto* button = QueryAs<cC_Button>(control, IID_cC_Button)) {
        title_->SetText(button->GetTitle());
        description_->SetText(button->GetDescription());
    }
    SetVisible(1);
}

void cVE_GlobalToolTip::OnLeave(IBase* control) {
    SetVisible(0);
}

}  // namespace meshview
