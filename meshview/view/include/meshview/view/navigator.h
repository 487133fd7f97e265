#pragma once
// The navigator of the 3D view: the stack of interactive modes, the navigation profiles and the
// one that is active, and the dispatch of the view's mouse presses to the active mode after
// asking the profile whether a press switches modes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "meshview/model/base.h"
#include "meshview/view/interactive_view.h"
#include "meshview/view/modes.h"
#include "meshview/view/profiles.h"

namespace meshview {

class cUserIModeNavigator {
public:
    // `view` is the view the navigator belongs to; every mode gets it.
    explicit cUserIModeNavigator(IInteractiveView* view);
    virtual ~cUserIModeNavigator();
    cUserIModeNavigator(const cUserIModeNavigator&) = delete;
    cUserIModeNavigator& operator=(const cUserIModeNavigator&) = delete;

    // A new mode of that code, or none (the application view creates the five standard ones).
    virtual cUserInteractiveMode* CreateMode(int32_t code, bool temporary, int reserved) {
        return nullptr;
    }
    // The active profile's resting mode; RotateTranslate without a profile.
    virtual int32_t GetBaseModeCode();
    // The active profile's mode for a press; 0 without a profile.
    virtual int32_t GetModeCode(uint32_t flags);

    // Switches to the mode of that code: back to it when it is in the stack, else a new one
    // after the stack is reduced by the code's category.
    void ActivateInteractiveMode(int32_t code, bool temporary, int reserved = 0);
    // A mode that finished: it goes (with the temporary modes right below it); without an active
    // mode afterwards the resting mode is activated.
    void OnModeFinished(int32_t code);
    // The mode of that code answers; true when there is none.
    bool QueryMode(int32_t code);
    void RemoveAllModes();
    // The last profile of that name, else "Default"; its description goes to the status bar and
    // its resting mode is activated.
    void SetActiveProfile(const std::wstring& name);
    // Position in the profile list of the first profile of that name, or -1.
    int ProfileIndexByName(const std::wstring& name) const;

    // Presses: the profile may switch the mode first; the press and last positions become the
    // point; the active mode's answer (false without one).
    bool DispatchLButtonDown(int x, int y, uint32_t flags);
    bool DispatchMButtonDown(int x, int y, uint32_t flags);
    bool DispatchRButtonDown(int x, int y, uint32_t flags);
    bool DispatchMouseMove(int x, int y, uint32_t flags);
    // True only when the active mode handled the release and it was no click (a click moves at
    // most 2 pixels each way); false lets the context menu open.
    bool DispatchRButtonUp(int x, int y, uint32_t flags);

    cUserInteractiveMode* GetActiveMode() const { return activeMode_; }
    // The active mode's code, -1 without one.
    int32_t GetActiveModeCode() const { return activeMode_ ? activeMode_->GetCode() : -1; }
    // Bottom first.
    const std::vector<cUserInteractiveMode*>& GetModes() const { return modes_; }
    CMouseNavigationProfile* GetActiveProfile() const { return activeProfile_; }
    const std::vector<std::unique_ptr<CMouseNavigationProfile>>& GetProfiles() const {
        return profiles_;
    }

    // Fired after the active mode changed.
    tEvent<cUserIModeNavigator> changed;

protected:
    // The view window takes the keyboard focus (a new mode was pushed).
    virtual void FocusViewWindow() {}
    // The status bar of the main window shows the text.
    virtual void ShowStatusMessage(const std::wstring& text) {}

private:
    // Deactivates and deletes every mode from `index` up; the top of what remains is active.
    void RemoveFrom(size_t index);
    // Walks from the bottom to the first mode of that category or lower, and removes from there.
    void ReduceByCategory(int32_t category);
    void SetActive(cUserInteractiveMode* mode);
    bool DispatchPress(int x, int y, uint32_t flags,
                       bool (cUserInteractiveMode::*press)(int, int, uint32_t, IInteractiveView*));

    IInteractiveView* view_;
    cUserInteractiveMode* activeMode_ = nullptr;
    std::vector<cUserInteractiveMode*> modes_;
    std::vector<std::unique_ptr<CMouseNavigationProfile>> profiles_;
    CMouseNavigationProfile* activeProfile_ = nullptr;
};

}  // namespace meshview
