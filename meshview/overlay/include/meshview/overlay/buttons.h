#pragma once
// The buttons of the in-view tool bars: a push or toggle button with a tool-tip title and
// description, and the picture button that shows one of four state pictures.

#include <QImage>

#include "meshview/overlay/content_control.h"
#include "meshview/overlay/panels.h"

namespace meshview {

class cC_Button;

// Called as callback(button, context).
using ButtonCallback = int (*)(cC_Button* button, void* context);

// Told after each draw of the button it is set on.
class IButtonPainter : public virtual IRCObject {
public:
    virtual void OnButtonDrawn(IBase* button) = 0;
};

class cC_Button : public cContentControl_GDI {
public:
    static constexpr uint32_t kDown = 1;  // pressed, or switched on for a toggle button
    static constexpr uint32_t kHot = 2;   // the pointer is over it
    static constexpr uint32_t kDisabled = 4;

    cC_Button();
    ~cC_Button() override;
    void* QueryInterface(const stGUID& id) override;

    // Each change of a state bit requests a redraw.
    virtual void SetDown(int flag);
    virtual int IsDown() { return (state_ & kDown) != 0; }
    virtual void SetToggle(int flag) { toggle_ = flag != 0; }
    virtual int IsToggle() { return toggle_; }
    virtual int IsPointerOutside() { return (state_ & kHot) == 0; }
    virtual void SetEnabled(int flag);
    virtual int IsEnabled() { return (state_ & kDisabled) == 0; }
    // Refused (false) while disabled or when the hot bit already has the value; clears the down
    // bit of a push button.
    virtual bool SetHot(int flag);
    virtual void SetPainter(IButtonPainter* painter);
    virtual void SetPressedOffset(int32_t dx, int32_t dy);
    virtual void GetPressedOffset(int32_t* dx, int32_t* dy);
    // Each text given (not null) and different from the stored one is stored.
    virtual void SetTexts(const std::wstring* title, const std::wstring* description);
    virtual const std::wstring& GetTitle() { return title_; }
    virtual const std::wstring& GetDescription() { return description_; }

    void SetClickCallback(ButtonCallback callback, void* context);
    void SetUpdateCallback(ButtonCallback callback, void* context);
    uint32_t GetState() const { return state_; }

    int OnLButtonDown(int x, int y, uint32_t flags, IOverlayView* view) override;
    int OnLButtonUp(int x, int y, uint32_t flags, IOverlayView* view) override;
    int OnMouseEnter(int x, int y, uint32_t flags, IOverlayView* view) override;
    int OnMouseLeave(int x, int y, uint32_t flags, IOverlayView* view) override;
    // The cursor field while enabled, else 0.
    uint32_t GetCursor(IOverlayView* view, int hitCode, uint32_t message) override;
    // The primary effect while enabled; the secondary one (the tool tip) always shows.
    IVEffect* GetPrimaryEffect() override;
    int OnIdleUpdate(IOverlayView* view) override;
    void Draw(cGraphicsRecord* graphics, IOverlayView* view) override;
    const wchar_t* GetClassName() override { return L"cC_Button"; }

protected:
    void RequestRedraw();
    void RunClick();

    IButtonPainter* painter_ = nullptr;
    int32_t pressedOffsetX_ = 0;
    int32_t pressedOffsetY_ = 0;
    ButtonCallback clickCallback_ = nullptr;
    void* clickContext_ = nullptr;
    ButtonCallback updateCallback_ = nullptr;
    void* updateContext_ = nullptr;
    uint32_t state_ = 0;
    uint8_t toggle_ = 0;
    std::wstring title_;
    std::wstring description_;
};

// What a picture button is made from (the view's factory fills it).
struct stImageButtonSetup {
    uint8_t toggle = 0;
    uint32_t cursor = 0;
    ButtonCallback click = nullptr;
    void* clickContext = nullptr;
    ButtonCallback update = nullptr;
    void* updateContext = nullptr;
    int resourceType = 0;  // 0: bitmap (or icon) resources with a colour key
    int normal = 0, hot = 0, down = 0, disabled = 0;
    uint8_t alpha = 255;
};

// Picture states.
enum ePictureState { kPictureNormal = 0, kPictureHot = 1, kPictureDown = 2, kPictureDisabled = 3 };

class cC_ImageButton : public cC_Button {
public:
    explicit cC_ImageButton(const stImageButtonSetup& setup);
    ~cC_ImageButton() override;

    void SetDown(int flag) override;
    void SetEnabled(int flag) override;
    bool SetHot(int flag) override;
    // Loads the picture of a state from the program's resources; true when the state has a
    // picture afterwards. Loading the identifier the state already has changes nothing.
    bool LoadStatePicture(ePictureState state, int identifier, int resourceType, uint8_t alpha);
    QImage* GetStatePicture(ePictureState state) const { return pictures_[state]; }
    // The picture the button shows now.
    QImage* GetShownPicture() const;

    const wchar_t* GetClassName() override { return L"cC_ImageButton"; }

private:
    // Disabled: 3; else hot: 1; else down: 2; else 0. A missing picture falls back to 0.
    void ShowStatePicture();

    cC_Image* image_;
    QImage* pictures_[4] = {};
    int identifiers_[4] = {};
};

}  // namespace meshview
