/*
 * Keeps a button's state in a few bits (down, hot, disabled) and turns mouse events into state
 * changes, repaint requests and click callbacks. A push button goes down on the press and clicks
 * on the release; a toggle button flips and clicks on the press. The state setters compare first,
 * flip one bit and ask the parent to repaint. The picture button adds a picture per state: after a
 * state change or a load it picks the one to show and lends it to the picture control that is its
 * content.
 */
#include "meshview/overlay/buttons.h"

#include "meshview/overlay/pictures.h"

namespace meshview {

cC_Button::cC_Button() {
    cursor_ = kSystemArrowCursor;
}

cC_Button::~cC_Button() {
    ReleaseAndClear(painter_);
}

void* cC_Button::QueryInterface(const stGUID& id) {
    if (id == IID_IScreenVisual) return static_cast<IScreenVisual*>(this);
    if (id == IID_cC_Button) return this;
    return nullptr;
}

void cC_Button::RequestRedraw() {
    if (parent_) parent_->InvalidateChildRect(arranged_, this);
}

void cC_Button::RunClick() {
    if (!clickCallback_) return;
    // The callback may drop the last other reference to the button.
    AddRef();
    clickCallback_(this, clickContext_);
    Release();
}

void cC_Button::SetDown(int flag) {
    // Equal states must return here, because the XOR below would otherwise invert a flag that was
    // already right.
    if ((flag != 0) == (IsDown() != 0)) return;
    state_ ^= kDown;
    RequestRedraw();
}

void cC_Button::SetEnabled(int flag) {
    if ((flag != 0) == (IsEnabled() != 0)) return;
    state_ ^= kDisabled;
    RequestRedraw();
}

bool cC_Button::SetHot(int flag) {
    // A disabled button refuses hot changes in both directions. On a push button a hot change also
    // clears the down bit: hot and down together become neither when the pointer leaves.
    if (!IsEnabled() || (flag != 0) == !IsPointerOutside()) return false;
    state_ ^= kHot;
    if (!toggle_) state_ &= ~kDown;
    RequestRedraw();
    return true;
}

void cC_Button::SetPainter(IButtonPainter* painter) {
    // Taking the new reference first keeps the painter alive when it is the one already set. Null
    // just drops the old one.
    if (painter) painter->AddRef();
    if (painter_) painter_->Release();
    painter_ = painter;
}

void cC_Button::SetPressedOffset(int32_t dx, int32_t dy) {
    pressedOffsetX_ = dx;
    pressedOffsetY_ = dy;
}

void cC_Button::GetPressedOffset(int32_t* dx, int32_t* dy) {
    if (dx) *dx = pressedOffsetX_;
    if (dy) *dy = pressedOffsetY_;
}

void cC_Button::SetTexts(const std::wstring* title, const std::wstring* description) {
    // A null pointer leaves that text as it is, while an empty string clears it.
    if (title && *title != title_) title_ = *title;
    if (description && *description != description_) description_ = *description;
}

void cC_Button::SetClickCallback(ButtonCallback callback, void* context) {
    clickCallback_ = callback;
    clickContext_ = context;
}

void cC_Button::SetUpdateCallback(ButtonCallback callback, void* context) {
    updateCallback_ = callback;
    updateContext_ = context;
}

int cC_Button::OnLButtonDown(int x, int y, uint32_t flags, IOverlayView* view) {
    // A disabled button consumes the press.
    if (!IsEnabled()) return 1;
    if (toggle_) {
        // The flip comes before the callback, so the callback already sees the new toggle state.
        SetDown(!IsDown());
        RunClick();
    } else {
        SetDown(1);
    }
    return 1;
}

int cC_Button::OnLButtonUp(int x, int y, uint32_t flags, IOverlayView* view) {
    if (!IsEnabled()) return 1;
    if (toggle_) return 0;
    // The button is up again before the callback runs. RunClick may drop the last reference, so no
    // member may be touched after it.
    SetDown(0);
    RunClick();
    // The release also reaches the interactive mode.
    return 0;
}

int cC_Button::OnMouseEnter(int x, int y, uint32_t flags, IOverlayView* view) {
    SetHot(1);
    return cContentControl_GDI::OnMouseEnter(x, y, flags, view);
}

int cC_Button::OnMouseLeave(int x, int y, uint32_t flags, IOverlayView* view) {
    // Pops a pressed push button up, so a release elsewhere clicks nothing.
    SetHot(0);
    return cContentControl_GDI::OnMouseLeave(x, y, flags, view);
}

uint32_t cC_Button::GetCursor(IOverlayView* view, int hitCode, uint32_t message) {
    return IsEnabled() ? cursor_ : 0;
}

IVEffect* cC_Button::GetPrimaryEffect() {
    return IsEnabled() ? primaryEffect_ : nullptr;
}

int cC_Button::OnIdleUpdate(IOverlayView* view) {
    // The answer comes from the update callback alone; the content's own idle update is not called
    // from here.
    return updateCallback_ ? updateCallback_(this, updateContext_) : 0;
}

void cC_Button::Draw(cGraphicsRecord* graphics, IOverlayView* view) {
    // Only an offset in both directions moves the content.
    const bool shifted = IsDown() && pressedOffsetX_ != 0 && pressedOffsetY_ != 0;
    // An offset of (1, 1) moves the content, (1, 0) does not. The same offset is taken back after
    // drawing, so whatever is drawn next keeps its origin.
    if (shifted) graphics->Translate(pressedOffsetX_, pressedOffsetY_);
    cContentControl_GDI::Draw(graphics, view);
    if (shifted) graphics->Translate(-pressedOffsetX_, -pressedOffsetY_);
    if (painter_) painter_->OnButtonDrawn(this);
}

cC_ImageButton::cC_ImageButton(const stImageButtonSetup& setup) : image_(new cC_Image) {
    cursor_ = setup.cursor;
    SetClickCallback(setup.click, setup.clickContext);
    SetUpdateCallback(setup.update, setup.updateContext);
    toggle_ = setup.toggle;
    SetContent(image_);
    // The content reference keeps the picture control.
    image_->Release();
    LoadStatePicture(kPictureNormal, setup.normal, setup.resourceType, setup.alpha);
    LoadStatePicture(kPictureDown, setup.down, setup.resourceType, setup.alpha);
    LoadStatePicture(kPictureHot, setup.hot, setup.resourceType, setup.alpha);
    LoadStatePicture(kPictureDisabled, setup.disabled, setup.resourceType, setup.alpha);
    InvalidateMeasure();
}

cC_ImageButton::~cC_ImageButton() {
    // The picture control shows the pictures without owning them.
    image_->SetImage(nullptr, false);
    // The picture control had to let go first: the base class destructor, which releases the
    // content, runs only after these deletes.
    for (QImage* picture : pictures_)
        delete picture;
}

void cC_ImageButton::SetDown(int flag) {
    cC_Button::SetDown(flag);
    ShowStatePicture();
}

void cC_ImageButton::SetEnabled(int flag) {
    cC_Button::SetEnabled(flag);
    ShowStatePicture();
}

bool cC_ImageButton::SetHot(int flag) {
    // The base class may clear the down bit along with the hot change, so the picture is chosen
    // after it returns.
    const bool changed = cC_Button::SetHot(flag);
    ShowStatePicture();
    return changed;
}

QImage* cC_ImageButton::GetShownPicture() const {
    return image_->GetImage();
}

void cC_ImageButton::ShowStatePicture() {
    // The hot picture wins over the down picture.
    ePictureState state = (state_ & kDisabled) ? kPictureDisabled
                          : (state_ & kHot)    ? kPictureHot
                          : (state_ & kDown)   ? kPictureDown
                                               : kPictureNormal;
    // A state without a picture falls back to the normal one, and to none if that is missing too.
    // With hot and down both set but only the normal and down pictures loaded, hot is chosen and
    // the normal picture appears.
    QImage* picture = pictures_[state] ? pictures_[state] : pictures_[kPictureNormal];
    image_->SetImage(picture, false);
}

bool cC_ImageButton::LoadStatePicture(ePictureState state, int identifier, int resourceType,
                                      uint8_t alpha) {
    if (identifier == identifiers_[state]) return true;
    QImage* old = std::exchange(pictures_[state], nullptr);
    // The identifier stays 0 unless the load succeeds, so asking for the same picture again after
    // a failure tries again instead of returning early.
    identifiers_[state] = 0;
    if (image_->GetImage() == old) image_->SetImage(nullptr, false);
    delete old;
    if (identifier != 0) {
        std::unique_ptr<QImage> picture = resourceType
                                              ? LoadTypedResourcePicture(resourceType, identifier)
                                              : LoadBitmapOrIconPicture(identifier);
        // Bitmaps and icons are keyed by their top-left colour unless fully opaque.
        if (picture && !resourceType && alpha != 255) picture = MakeColorKeyedCopy(*picture, alpha);
        if (picture) {
            pictures_[state] = picture.release();
            identifiers_[state] = identifier;
        }
    }
    // Shown again after every load, so the picture control never keeps a deleted picture.
    ShowStatePicture();
    // An identifier of 0 means that no picture is wanted and counts as success.
    return identifier == 0 || pictures_[state] != nullptr;
}

}  // namespace meshview
