#pragma once
// The one tool tip of the in-view tool bar: a frame with a bold title and a description, shown
// while the pointer is over a button that has it as an effect. No delay and no timer: it shows
// with the repaint that the button's hot state requests.

#include "meshview/overlay/panels.h"

namespace meshview {

class cVE_GlobalToolTip : public cC_Frame, public IVEffect {
public:
    cVE_GlobalToolTip();
    void* QueryInterface(const stGUID& id) override;

    // Takes the title and description of a button and shows the tool tip.
    void OnEnter(IBase* control) override;
    void OnLeave(IBase* control) override;

    cC_Text* GetTitleText() const { return title_; }
    cC_Text* GetDescriptionText() const { return description_; }

private:
    cC_Text* title_;
    cC_Text* description_;
};

}  // namespace meshview
