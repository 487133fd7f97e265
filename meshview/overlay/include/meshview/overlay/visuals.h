#pragma once
// The drawing primitives of the overlay: a rounded frame, a picture and a text. A control owns
// one (or is one, for the picture and text controls), sets or asks its size and lets it draw at
// the control's origin.

#include <QImage>
#include <QString>

#include "meshview/overlay/controls.h"

class QFont;
class QPaintDevice;

namespace meshview {

class cVisual : public virtual IScreenVisual {
public:
    // Draws into (0, 0, width, height).
    virtual void Draw(cGraphicsRecord* graphics, int32_t width, int32_t height,
                      IOverlayView* view) {}
    virtual stLayoutSize GetSize(cGraphicsRecord* graphics, IOverlayView* view) { return {}; }
    virtual int HitTest(int x, int y, IOverlayView* view) { return 0; }
};

// None of these invalidates a measure.
class IV_Frame {
public:
    virtual ~IV_Frame() = default;
    virtual void SetBorderColor(uint32_t argb) = 0;
    virtual uint32_t GetBorderColor() = 0;
    // A radius of 0 or less clears the rounded flag.
    virtual void SetCorners(int rounded, int32_t radius) = 0;
    virtual int32_t GetCornerRadius() = 0;
    // A width of 0 also hides the border.
    virtual void SetBorderWidth(uint32_t width) = 0;
    virtual uint32_t GetBorderWidth() = 0;
    virtual void SetBorderVisible(int flag) = 0;
    virtual int IsBorderVisible() = 0;
    virtual void SetFillVisible(int flag) = 0;
    virtual int IsFillVisible() = 0;
    // Sets the fill colour and shows the fill.
    virtual void SetFillColor(uint32_t argb) = 0;
};

class IV_Image {
public:
    virtual ~IV_Image() = default;
    // An owned picture is deleted when the visual lets it go.
    virtual void SetImage(QImage* picture, bool owned) = 0;
};

class IV_Text {
public:
    virtual ~IV_Text() = default;
    virtual void SetFontName(const std::wstring& name) = 0;
    virtual const std::wstring& GetFontName() = 0;
    virtual void SetFontSize(uint32_t points) = 0;
    virtual uint32_t GetFontSize() = 0;
    // 1 bold, 2 italic, 4 underline, 8 strike-out.
    virtual void SetFontStyle(int32_t style) = 0;
    virtual int32_t GetFontStyle() = 0;
    virtual void SetText(const std::wstring& text) = 0;
    virtual const std::wstring& GetText() = 0;
    // 0 near, 1 centre, 2 far.
    virtual void SetVerticalTextAlignment(int32_t value) = 0;
    virtual void SetHorizontalTextAlignment(int32_t value) = 0;
    virtual int32_t GetVerticalTextAlignment() = 0;
    virtual int32_t GetHorizontalTextAlignment() = 0;
    // 0 the painter's default; 1 and 2 without, 3 to 5 with smoothed glyphs. No re-measure.
    virtual void SetRenderingHint(int32_t hint) = 0;
    virtual int32_t GetRenderingHint() = 0;
};

inline constexpr int32_t kFontBold = 1;
inline constexpr int32_t kFontItalic = 2;
inline constexpr int32_t kFontUnderline = 4;
inline constexpr int32_t kFontStrikeOut = 8;

// How a frame of a given size is drawn.
struct stFrameShape {
    int32_t width = 0;  // less one when a one-pixel outline is drawn, so it lies inside
    int32_t height = 0;
    int32_t arcWidth = 0;  // horizontal and vertical extents of the corner arcs
    int32_t arcHeight = 0;
    bool rounded = false;  // four arcs; otherwise a plain rectangle
};

// A rectangle with rounded corners: the background colour fills it, the foreground colour
// outlines it with a pen that lies inside the shape.
class cV_Frame : public cVisual, public IV_Frame {
public:
    cV_Frame();
    void* QueryInterface(const stGUID& id) override;

    void SetBorderColor(uint32_t argb) override { SetForegroundColor(argb); }
    uint32_t GetBorderColor() override { return GetForegroundColor(); }
    void SetCorners(int rounded, int32_t radius) override;
    int32_t GetCornerRadius() override { return radius_; }
    void SetBorderWidth(uint32_t width) override;
    uint32_t GetBorderWidth() override { return borderWidth_; }
    void SetBorderVisible(int flag) override { borderVisible_ = flag != 0; }
    int IsBorderVisible() override { return borderVisible_; }
    void SetFillVisible(int flag) override { fillVisible_ = flag != 0; }
    int IsFillVisible() override { return fillVisible_; }
    void SetFillColor(uint32_t argb) override;

    // The width and height arguments are not used: the frame draws at its size field.
    void Draw(cGraphicsRecord* graphics, int32_t width, int32_t height,
              IOverlayView* view) override;
    stLayoutSize GetSize(cGraphicsRecord* graphics, IOverlayView* view) override { return size_; }
    void SetSize(int32_t width, int32_t height) { size_ = {width, height}; }
    int IsRounded() const { return rounded_; }
    stFrameShape Shape() const;

private:
    uint8_t rounded_ = 1;
    int32_t radius_ = 5;
    uint32_t borderWidth_ = 2;
    uint8_t borderVisible_ = 1;
    uint8_t fillVisible_ = 1;
    stLayoutSize size_;
};

// A picture drawn at its natural size.
class cV_Image : public cVisual, public IV_Image {
public:
    ~cV_Image() override;
    void* QueryInterface(const stGUID& id) override;

    // For the same picture only the owned flag changes; the measure is invalidated only when
    // the size changes.
    void SetImage(QImage* picture, bool owned) override;
    QImage* GetImage() const { return picture_; }

    void Draw(cGraphicsRecord* graphics, int32_t width, int32_t height,
              IOverlayView* view) override;
    stLayoutSize GetSize(cGraphicsRecord* graphics, IOverlayView* view) override;

private:
    QImage* picture_ = nullptr;
    uint8_t owned_ = 0;
    stLayoutSize naturalSize_;
};

// A line of text; its foreground colour is the text colour.
class cV_Text : public cVisual, public IV_Text {
public:
    void* QueryInterface(const stGUID& id) override;

    void SetFontName(const std::wstring& name) override;
    const std::wstring& GetFontName() override { return fontName_; }
    void SetFontSize(uint32_t points) override;
    uint32_t GetFontSize() override { return fontSize_; }
    void SetFontStyle(int32_t style) override;
    int32_t GetFontStyle() override { return fontStyle_; }
    void SetText(const std::wstring& text) override;
    const std::wstring& GetText() override { return text_; }
    void SetVerticalTextAlignment(int32_t value) override;
    void SetHorizontalTextAlignment(int32_t value) override;
    int32_t GetVerticalTextAlignment() override { return verticalTextAlignment_; }
    int32_t GetHorizontalTextAlignment() override { return horizontalTextAlignment_; }
    void SetRenderingHint(int32_t hint) override { renderingHint_ = hint; }
    int32_t GetRenderingHint() override { return renderingHint_; }

    void Draw(cGraphicsRecord* graphics, int32_t width, int32_t height,
              IOverlayView* view) override;
    // The extent of the text without wrapping, rounded up to whole pixels; 0 x 0 when empty.
    stLayoutSize GetSize(cGraphicsRecord* graphics, IOverlayView* view) override;

    QFont Font() const;
    int AlignmentFlags() const;
    // The room left at either end of the text: a sixth of the font's em.
    double EndRoom(QPaintDevice* device) const;

private:
    std::wstring fontName_ = L"Arial";
    int32_t fontStyle_ = 0;
    uint32_t fontSize_ = 10;
    int32_t horizontalTextAlignment_ = 0;
    int32_t verticalTextAlignment_ = 0;
    stLayoutSize measuredSize_;
    int32_t renderingHint_ = 0;
    std::wstring text_;
};

}  // namespace meshview
