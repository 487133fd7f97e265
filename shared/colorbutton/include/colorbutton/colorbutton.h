#pragma once
// TColorButton: a push button whose face is painted in a colour of its own (`Color`) instead of
// the system's button face, with a glyph beside its caption and stock kinds (OK, Cancel, ...).
// Qt keeps the keyboard and click behaviour; the button paints itself.
//
// Its glyph machinery: TButtonGlyph (the glyph of one button and its per-state images),
// TGlyphCache (shared image lists, one per glyph size) and TGlyphList (an image list whose slots
// are reused).

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

enum TColorButtonKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
// Button states, also the numbers of the glyph's sub-images.
enum TButtonState { bsUp = 0, bsDisabled = 1, bsDown = 2, bsExclusive = 3 };

// Images of one size in slots that are reused: a deleted slot keeps its image until it is taken
// again.
class TGlyphList {
public:
    TGlyphList(int width, int height) : width_(width), height_(height) {}
    int width() const { return width_; }
    int height() const { return height_; }

    // Puts the image into the first free slot (a new slot when all are used); pixels where the
    // mask is white stay transparent. Returns the slot.
    int Add(const QImage& image, const QImage& mask = QImage());
    // The same with every pixel of maskColor transparent.
    int AddMasked(const QImage& image, const QColor& maskColor);
    // Frees a used slot.
    void Delete(int index);

    const QImage& image(int index) const { return images_.at(index); }
    int Count() const { return count_; }  // used slots
    int slotCount() const { return static_cast<int>(images_.size()); }

private:
    int width_, height_;
    std::vector<QImage> images_;
    std::vector<bool> used_;
    int count_ = 0;
};

// The image lists of all glyphs, one per size. It exists while any TButtonGlyph exists.
class TGlyphCache {
public:
    // The list of that size (the newest first), or a new one.
    TGlyphList* GetList(int width, int height);
    // A list without used images is removed.
    void ReturnList(TGlyphList* list);
    bool Empty() const { return GlyphLists.empty(); }
    size_t listCount() const { return GlyphLists.size(); }

    // The cache while glyphs exist; null otherwise.
    static TGlyphCache* current();

private:
    std::vector<std::unique_ptr<TGlyphList>> GlyphLists;
};

class TButtonGlyph {
public:
    TButtonGlyph();
    ~TButtonGlyph();
    TButtonGlyph(const TButtonGlyph&) = delete;
    TButtonGlyph& operator=(const TButtonGlyph&) = delete;

    // Up to four sub-images side by side: up, disabled, down, exclusive. The transparent colour
    // is the bitmap's bottom-left pixel; a bitmap whose width is a whole multiple of its height
    // gets that many sub-images when fewer than five, else one.
    void SetGlyph(const QImage& bitmap);
    const QImage& Glyph() const { return FOriginal; }
    void SetNumGlyphs(int count);
    int NumGlyphs() const { return FNumGlyphs; }
    QColor TransparentColor() const { return FTransparentColor; }
    // Whether a pixel of a glyph shows its transparent colour: that colour and the shades next
    // to it (within 24 of it in each of red, green and blue), which a picture's soft edges and
    // shadows drawn on it leave behind.
    static bool IsTransparent(QRgb pixel, const QColor& transparent);

    // Releases the cached state images.
    void Invalidate();
    // The slot of the state's image built on a background of color.
    int CreateButtonGlyph(TButtonState state, const QColor& color);
    // The state's image as cached (null for an empty glyph).
    QImage StateImage(TButtonState state, const QColor& color);

    void DrawButtonGlyph(QPainter& canvas, QPoint at, TButtonState state, const QColor& color);
    // The caption in the canvas's pen colour, centred; disabled: white one pixel right and down,
    // then grey in place.
    static void DrawButtonText(QPainter& canvas, const QString& caption, const QRect& textBounds,
                               TButtonState state);

    struct Layout {
        QPoint glyphPos;
        QRect textBounds;
        bool operator==(const Layout&) const = default;
    };
    // Where glyph and caption stand in the client rectangle, for a glyph and a caption of the
    // given sizes (empty sizes for none). Margin and spacing -1 spread the free space.
    static Layout CalcButtonLayout(const QRect& client, QSize glyph, QSize text,
                                   TButtonLayout layout, int margin, int spacing);
    Layout CalcButtonLayout(QPainter& canvas, const QRect& client, const QString& caption,
                            TButtonLayout layout, int margin, int spacing) const;
    // Glyph and caption painted; returns the text bounds.
    QRect Draw(QPainter& canvas, const QRect& client, const QString& caption, TButtonLayout layout,
               int margin, int spacing, TButtonState state, const QColor& color);

    std::function<void()> OnChange;

private:
    QSize glyphSize() const;

    QImage FOriginal;
    TGlyphList* FGlyphList = nullptr;
    std::array<int, 4> FIndexs{-1, -1, -1, -1};
    QColor FTransparentColor{128, 128, 0};
    int FNumGlyphs = 1;
};

class TColorButton : public QPushButton {
    Q_OBJECT
public:
    // The dynamic property that gives a control its help context (an int other than 0).
    static constexpr const char* HelpContextProperty = "helpContext";
    // The application's help for a help context; a `bkHelp` button calls it.
    using HelpHandler = std::function<void(QWidget* control, int helpContext)>;
    static void SetApplicationHelp(HelpHandler handler);

    explicit TColorButton(QWidget* parent = nullptr);
    ~TColorButton() override;

    QColor Color() const { return FColor; }
    // A new colour rebuilds the glyph's images in it (the glyph then counts as set by hand).
    void setColor(const QColor& color);

    // Reading a stock kind gives bkCustom (and keeps it) once Default, Cancel, ModalResult or
    // the glyph no longer match the kind.
    TColorButtonKind Kind();
    void setKind(TColorButtonKind kind);

    const QImage& Glyph() const { return FGlyph.Glyph(); }
    void setGlyph(const QImage& bitmap);
    int NumGlyphs() const { return FGlyph.NumGlyphs(); }
    void setNumGlyphs(int count);
    TButtonLayout Layout() const { return FLayout; }
    void setLayout(TButtonLayout layout);
    int Margin() const { return FMargin; }
    void setMargin(int margin);  // values below -1 are ignored
    int Spacing() const { return FSpacing; }
    void setSpacing(int spacing);
    int ButtonStyle() const { return FStyle; }  // stored only
    void setButtonStyle(int style);

    // Escape clicks a cancel button.
    bool Cancel() const { return FCancel; }
    void setCancel(bool cancel);
    // A click of a button with a modal result ends its dialog with that result.
    int ModalResult() const { return FModalResult; }
    void setModalResult(int result) { FModalResult = result; }

    // The active button of its window (focused, or the default one while no other button has
    // the focus): drawn with a frame and a focus rectangle.
    bool IsFocused() const { return FIsFocused; }
    void SetButtonStyle(bool isDefault);

    TButtonGlyph& glyph() { return FGlyph; }

    // Wide enough for the caption and the glyph as the button paints them, clear of its frame
    // and its focus rectangle, in this desktop's font; never less than a push button's.
    QSize sizeHint() const override;

    // A click as the user makes it: `bkHelp` shows the help of the nearest control up the parent
    // chain that has a help context, `bkClose` closes the window, else the ordinary click.
    void Click();

    // The stock caption and glyph (two sub-images) of a kind.
    static QString StockCaption(TColorButtonKind kind);
    static QImage StockGlyph(TColorButtonKind kind);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The kind's own action in place of a click; false when the ordinary click applies.
    bool kindClick();
    void glyphChanged();
    void updateActive();

    QColor FColor;
    TButtonGlyph FGlyph;
    int FStyle = 0;
    TColorButtonKind FKind = bkCustom;
    TButtonLayout FLayout = blGlyphLeft;
    int FSpacing = 4;
    int FMargin = -1;
    bool FIsFocused = false;
    bool FModifiedGlyph = false;
    bool FCancel = false;
    int FModalResult = 0;
    class QShortcut* cancelShortcut_ = nullptr;
    // Ended before the button's widget part goes: clearing the focus on the way signals it.
    QMetaObject::Connection focusWatch_;
};
