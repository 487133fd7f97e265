/*
 * Keeps a stack of interaction modes for one view and passes mouse events to the active one,
 * normally the top. A press may first switch modes, as the active profile decides from the buttons
 * and keys held; then the positions are stored and the mode gets the event. When a mode finishes,
 * it is removed and the one beneath resumes, or the base mode is started if the stack is empty.
 * The navigator owns the modes, and a handler may delete the active mode, so activeMode_ has to be
 * tested again after a call to it.
 */
#include "meshview/view/navigator.h"

#include <algorithm>
#include <cstdlib>

namespace meshview {

cUserIModeNavigator::cUserIModeNavigator(IInteractiveView* view)
    : view_(view), profiles_(CreateNavigationProfiles()) {
    // The list of profiles must not be empty here.
    activeProfile_ = profiles_.front().get();
}

cUserIModeNavigator::~cUserIModeNavigator() {
    // The view removed its modes while it could still be redrawn; whatever is left only goes.
    for (cUserInteractiveMode* mode : modes_)
        delete mode;
}

int32_t cUserIModeNavigator::GetBaseModeCode() {
    return activeProfile_ ? activeProfile_->GetBaseModeCode() : kModeRotateTranslate;
}

// A result of 0 means that no switch is wanted. Alt is queried apart because the mouse flags have
// no bit for it.
int32_t cUserIModeNavigator::GetModeCode(uint32_t flags) {
    if (!activeProfile_) return 0;
    return activeProfile_->GetModeCode(flags, (view_->QueryHeldKeys() & kHeldAlt) != 0);
}

void cUserIModeNavigator::SetActive(cUserInteractiveMode* mode) {
    activeMode_ = mode;
}

// With modes A, B, C and index 1, B goes first, C moves down to index 1 and goes next, and A
// becomes active. An index at the end removes nothing.
void cUserIModeNavigator::RemoveFrom(size_t index) {
    // Bottom up. Each mode is deactivated while it is still in the stack (a deactivation may
    // repaint, and the frame asks every mode of the stack), then taken out and deleted.
    while (index < modes_.size()) {
        cUserInteractiveMode* mode = modes_[index];
        mode->Deactivate(view_);
        modes_.erase(std::find(modes_.begin(), modes_.end(), mode));
        // Cleared before the delete, so that no pointer to a dead mode is left.
        if (activeMode_ == mode) activeMode_ = nullptr;
        delete mode;
    }
    SetActive(modes_.empty() ? nullptr : modes_.back());
}

// Finds the lowest mode whose category is not above the given one and removes it with everything
// on top of it, including modes of a higher category.
void cUserIModeNavigator::ReduceByCategory(int32_t category) {
    for (size_t i = 0; i < modes_.size(); ++i)
        if (ModeCategory(modes_[i]->GetCode()) <= category) {
            RemoveFrom(i);
            return;
        }
}

// Brings the mode with this code to the top. If it is already active nothing happens; if it lies
// deeper, the modes above it are removed and it is reset; otherwise a new one is created after the
// stack is reduced by its category. If creation fails, the reduced stack stays and changed is not
// fired.
void cUserIModeNavigator::ActivateInteractiveMode(int32_t code, bool temporary, int reserved) {
    if (activeMode_ && activeMode_->GetCode() == code) return;
    for (size_t i = 0; i < modes_.size(); ++i)
        if (modes_[i]->GetCode() == code) {
            RemoveFrom(i + 1);
            SetActive(modes_[i]);
            activeMode_->ResetMode(view_);
            changed.Fire(this);
            return;
        }
    ReduceByCategory(ModeCategory(code));
    cUserInteractiveMode* mode = CreateMode(code, temporary, reserved);
    if (!mode) return;
    if (activeMode_) activeMode_->Suspend(view_, code);
    modes_.push_back(mode);
    SetActive(mode);
    mode->ResetMode(view_);
    changed.Fire(this);
    FocusViewWindow();
}

void cUserIModeNavigator::OnModeFinished(int32_t code) {
    auto found = std::find_if(modes_.begin(), modes_.end(),
                              [&](cUserInteractiveMode* m) { return m->GetCode() == code; });
    if (found != modes_.end()) {
        size_t lowest = size_t(found - modes_.begin());
        // Temporary modes lying directly on one another end together: in a stack of base,
        // temporary, temporary, finishing the top one moves lowest from 2 to 1, so both go. An
        // unknown code removes nothing and just resets the active mode.
        if (modes_[lowest]->IsTemporary())
            while (lowest > 0 && modes_[lowest - 1]->IsTemporary())
                --lowest;
        ReduceByCategory(ModeCategory(modes_[lowest]->GetCode()));
    }
    if (!activeMode_) {
        ActivateInteractiveMode(GetBaseModeCode(), false);
    } else {
        activeMode_->ResetMode(view_);
        changed.Fire(this);
    }
}

// A code that is not in the stack gives true.
bool cUserIModeNavigator::QueryMode(int32_t code) {
    for (cUserInteractiveMode* mode : modes_)
        if (mode->GetCode() == code) return mode->OnQuery(view_);
    return true;
}

void cUserIModeNavigator::RemoveAllModes() {
    RemoveFrom(0);
}

// Of several profiles with the same name the last is taken, whereas ProfileIndexByName finds the
// first. An unknown name falls back to Default; without that one too, there is no active profile
// and the base mode is kModeRotateTranslate.
void cUserIModeNavigator::SetActiveProfile(const std::wstring& name) {
    auto lastNamed = [&](const std::wstring& wanted) -> CMouseNavigationProfile* {
        for (auto it = profiles_.rbegin(); it != profiles_.rend(); ++it)
            if ((*it)->GetName() == wanted) return it->get();
        return nullptr;
    };
    CMouseNavigationProfile* profile = lastNamed(name);
    if (!profile) profile = lastNamed(L"Default");
    activeProfile_ = profile;
    if (activeProfile_) ShowStatusMessage(activeProfile_->GetDescription());
    if (const int32_t base = GetBaseModeCode()) ActivateInteractiveMode(base, false);
}

int cUserIModeNavigator::ProfileIndexByName(const std::wstring& name) const {
    for (size_t i = 0; i < profiles_.size(); ++i)
        if (profiles_[i]->GetName() == name) return int(i);
    return -1;
}

bool cUserIModeNavigator::DispatchPress(int x, int y, uint32_t flags,
                                        bool (cUserInteractiveMode::*press)(int, int, uint32_t,
                                                                            IInteractiveView*)) {
    // Stored before the handler runs, because the start of a zoom reads the press position from
    // the view.
    view_->SetPressPosition({x, y});
    view_->SetLastPosition({x, y});
    return activeMode_ ? (activeMode_->*press)(x, y, flags, view_) : false;
}

bool cUserIModeNavigator::DispatchLButtonDown(int x, int y, uint32_t flags) {
    const int32_t code = GetModeCode(flags);
    // Without Ctrl a press switches only from the resting mode, so that a mode chosen on the
    // tool bar stays.
    if (code != 0 && ((flags & MK_CONTROL) || GetActiveModeCode() == GetBaseModeCode()))
        ActivateInteractiveMode(code, true);
    return DispatchPress(x, y, flags, &cUserInteractiveMode::OnLButtonDown);
}

bool cUserIModeNavigator::DispatchMButtonDown(int x, int y, uint32_t flags) {
    if (const int32_t code = GetModeCode(flags)) ActivateInteractiveMode(code, true);
    return DispatchPress(x, y, flags, &cUserInteractiveMode::OnMButtonDown);
}

bool cUserIModeNavigator::DispatchRButtonDown(int x, int y, uint32_t flags) {
    if (const int32_t code = GetModeCode(flags)) ActivateInteractiveMode(code, true);
    return DispatchPress(x, y, flags, &cUserInteractiveMode::OnRButtonDown);
}

bool cUserIModeNavigator::DispatchMouseMove(int x, int y, uint32_t flags) {
    if (!activeMode_) {
        view_->SetLastPosition({x, y});
        return false;
    }
    const bool handled = activeMode_->OnMouseMove(x, y, flags, view_);
    // Updated after the handler, which needs the previous position to work out its step. The mode
    // may also move the cursor here, and then the wrapped position is stored.
    view_->SetLastPosition(activeMode_ ? activeMode_->AdjustCursorPos(x, y, view_) : stPoint{x, y});
    return handled;
}

bool cUserIModeNavigator::DispatchRButtonUp(int x, int y, uint32_t flags) {
    const stPoint press = view_->GetPressPosition();
    // Judged before the handler runs. A release within 2 pixels on both axes counts as a click and
    // returns false even if the mode handled it: from (100, 100), (102, 99) is a click and (103,
    // 100) is not.
    const bool click = std::abs(x - press.x) <= 2 && std::abs(y - press.y) <= 2;
    // The mode may finish and be gone when this returns.
    const bool handled = activeMode_ && activeMode_->OnRButtonUp(x, y, flags, view_);
    return handled && !click;
}

}  // namespace meshview
