/*
 * Paints push buttons with a face colour of their own, and builds and shares the glyph images they
 * show. A glyph keeps its bitmap as given; the image for a state is made when first asked for and
 * stored in a slot of a list shared by glyphs of the same size. The lists sit in a cache that the
 * first glyph creates and the last one deletes. The button adds the Qt side: setters that repaint,
 * stock kinds, Escape, modal results, and Help and Close acting in place of a click. The shared
 * globals have no lock, so all of it belongs on Qt's GUI thread.
 */
#include "colorbutton/colorbutton.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <algorithm>

namespace {

TGlyphCache* glyphCache = nullptr;
// Number of living TButtonGlyph objects. The constructor and destructor keep it, and it decides
// how long glyphCache lives.
int glyphCount = 0;
// Empty until SetApplicationHelp() is called; kindClick() tests for that.
TColorButton::HelpHandler applicationHelp;

const QColor kWhite(255, 255, 255);
const QColor kGrey(128, 128, 128);

// What setKind() gives a button. Kind() compares the button with the same row later, to see
// whether it still is of that kind.
struct Stock {
    const char* caption;
    int modalResult;
    bool isDefault;
    bool isCancel;
};
// In the order of TColorButtonKind. Modal results are the platform's numbers.
constexpr Stock kStock[] = {
    {"", 0, false, false},       {"OK", 1, true, false},     {"Cancel", 2, false, true},
    {"Help", 0, false, false},   {"Yes", 6, true, false},    {"No", 7, false, true},
    {"Close", 0, false, false},  {"Abort", 3, false, false}, {"Retry", 4, false, false},
    {"Ignore", 5, false, false}, {"All", 8, false, false},
};

// Gives 32 bits per pixel, which the replace functions below need because they read scan lines as
// QRgb.
QImage argb(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Every pixel of `from` becomes `to` (alpha ignored in the comparison).
void replaceColor(QImage& image, const QColor& from, const QColor& to) {
    const QRgb key = from.rgb() & 0xFFFFFF;
    // Written fully opaque, whatever alpha the pixel had.
    const QRgb with = to.rgb() | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key) line[x] = with;
    }
}

// Every pixel that shows the transparent colour (TButtonGlyph::IsTransparent) becomes `to`.
void replaceTransparent(QImage& image, const QColor& transparent, const QColor& to) {
    const QRgb with = to.rgb() | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (TButtonGlyph::IsTransparent(line[x], transparent)) line[x] = with;
    }
}

QColor highlightColor() {
    return QGuiApplication::palette().color(QPalette::Light);
}
QColor shadowColor() {
    return QGuiApplication::palette().color(QPalette::Dark);
}

// The stock glyphs: two 18 x 18 sub-images (up, disabled) on olive, the transparent colour.
void drawStockShape(QPainter& p, TColorButtonKind kind) {
    auto line = [&](QPointF a, QPointF b) { p.drawLine(a, b); };
    switch (kind) {
        case bkOK:
        case bkYes:
            p.drawPolyline(QPolygonF({{3, 9}, {7, 13}, {14, 4}}));
            break;
        case bkAll:
            p.drawPolyline(QPolygonF({{1, 8}, {4, 12}, {9, 4}}));
            p.drawPolyline(QPolygonF({{7, 10}, {10, 14}, {16, 5}}));
            break;
        case bkCancel:
            line({4, 4}, {13, 13});
            line({13, 4}, {4, 13});
            break;
        case bkAbort:
            p.drawEllipse(QRectF(2, 2, 13, 13));
            line({6, 6}, {11, 11});
            line({11, 6}, {6, 11});
            break;
        case bkNo:
            p.drawEllipse(QRectF(2, 2, 13, 13));
            line({5, 12}, {12, 5});
            break;
        case bkHelp: {
            QPainterPath path;
            path.moveTo(5, 6);
            path.cubicTo(5, 1, 13, 1, 13, 6);
            path.cubicTo(13, 9, 9, 9, 9, 12);
            p.drawPath(path);
            // A point as wide as the pen, which makes the dot of the question mark.
            p.drawPoint(QPointF(9, 15));
            break;
        }
        case bkClose:
            p.drawRect(QRectF(4, 2, 9, 14));
            p.drawPoint(QPointF(10, 9));
            break;
        case bkRetry: {
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock:
            // this starts at 60 degrees and runs for 280, leaving the gap where the arrowhead
            // goes.
            p.drawArc(QRectF(3, 3, 11, 11), 60 * 16, 280 * 16);
            p.drawPolyline(QPolygonF({{11, 1}, {12, 4}, {9, 5}}));
            break;
        }
        case bkIgnore:
            p.drawArc(QRectF(3, 4, 11, 10), 0, 180 * 16);
            p.drawPolyline(QPolygonF({{12, 7}, {14, 10}, {16, 7}}));
            line({2, 14}, {15, 14});
            break;
        case bkCustom:
            break;
    }
}

QColor stockColor(TColorButtonKind kind) {
    switch (kind) {
        case bkOK:
        case bkYes:
        case bkAll:
        case bkRetry:
            return QColor(0, 140, 0);
        case bkCancel:
        case bkNo:
        case bkAbort:
            return QColor(200, 0, 0);
        case bkHelp:
            return QColor(0, 0, 200);
        // Reached by Close and Ignore; bkCustom has no stock glyph.
        default:
            return QColor(120, 60, 0);
    }
}

}  // namespace

// ---- TGlyphList ----

int TGlyphList::Add(const QImage& image, const QImage& mask) {
    // Cuts or pads the picture to the size of the list, so the images in one list are alike in
    // size.
    QImage stored = argb(image.copy(0, 0, width_, height_));
    if (!mask.isNull()) {
        const QImage bits = mask.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < stored.height() && y < bits.height(); ++y)
            for (int x = 0; x < stored.width() && x < bits.width(); ++x)
                if ((bits.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) stored.setPixel(x, y, 0);
    }
    int slot = 0;
    // Takes the lowest free slot: with slots 0 and 2 used and 1 deleted, the image goes into 1 and
    // the list does not grow.
    while (slot < slotCount() && used_[slot])
        ++slot;
    if (slot == slotCount()) {
        images_.emplace_back();
        used_.push_back(false);
    }
    images_[slot] = std::move(stored);
    used_[slot] = true;
    ++count_;
    return slot;
}

int TGlyphList::AddMasked(const QImage& image, const QColor& maskColor) {
    // Builds the mask Add() expects, white where the pixel counts as transparent and black
    // elsewhere.
    QImage mask(image.size(), QImage::Format_RGB32);
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            mask.setPixel(x, y,
                          TButtonGlyph::IsTransparent(source.pixel(x, y), maskColor) ? 0xFFFFFFFFu
                                                                                     : 0xFF000000u);
    return Add(image, mask);
}

void TGlyphList::Delete(int index) {
    // An index out of range or a slot already free is ignored, so a second Delete() cannot lower
    // the count twice.
    if (index < 0 || index >= slotCount() || !used_[index]) return;
    used_[index] = false;
    --count_;
}

// ---- TGlyphCache ----

TGlyphList* TGlyphCache::GetList(int width, int height) {
    for (auto it = GlyphLists.rbegin(); it != GlyphLists.rend(); ++it)
        if ((*it)->width() == width && (*it)->height() == height) return it->get();
    // Glyphs keep the plain pointer. Holding the lists by unique_ptr leaves their addresses
    // unchanged when the vector grows.
    GlyphLists.push_back(std::make_unique<TGlyphList>(width, height));
    return GlyphLists.back().get();
}

void TGlyphCache::ReturnList(TGlyphList* list) {
    // A glyph that holds a list also has a slot in it, so a list without used slots has no other
    // holder. The caller must drop its pointer after this.
    if (!list || list->Count() > 0) return;
    std::erase_if(GlyphLists, [list](const auto& owned) { return owned.get() == list; });
}

TGlyphCache* TGlyphCache::current() {
    return glyphCache;
}

// ---- TButtonGlyph ----

TButtonGlyph::TButtonGlyph() {
    if (!glyphCache) glyphCache = new TGlyphCache;
    ++glyphCount;
}

TButtonGlyph::~TButtonGlyph() {
    // Has to come before the test below: it gives back this glyph's slots and list, without which
    // the cache would not be empty when the last glyph goes.
    Invalidate();
    if (--glyphCount == 0 && glyphCache && glyphCache->Empty()) {
        delete glyphCache;
        glyphCache = nullptr;
    }
}

// Gives back the slots first and the list second, since ReturnList() keeps a list that still has
// used slots. The next request for a state image starts from nothing.
void TButtonGlyph::Invalidate() {
    for (int& index : FIndexs) {
        if (index != -1 && FGlyphList) FGlyphList->Delete(index);
        index = -1;
    }
    if (FGlyphList && glyphCache) glyphCache->ReturnList(FGlyphList);
    FGlyphList = nullptr;
}

bool TButtonGlyph::IsTransparent(QRgb pixel, const QColor& transparent) {
    // The shades that a drawing program leaves next to the transparent colour (the soft edge or
    // shadow of a picture drawn on it) are no colour of the picture.
    constexpr int kTolerance = 24;
    // With olive (128, 128, 0), the pixel (150, 120, 20) is off by 22, 8 and 20 and counts as
    // transparent; (153, 128, 0) is off by 25 in red and does not. Mid grey differs by 128 in blue
    // and stays part of the picture.
    return std::abs(qRed(pixel) - transparent.red()) <= kTolerance &&
           std::abs(qGreen(pixel) - transparent.green()) <= kTolerance &&
           std::abs(qBlue(pixel) - transparent.blue()) <= kTolerance;
}

void TButtonGlyph::SetGlyph(const QImage& bitmap) {
    // The cached images belong to the old bitmap and must go before it is replaced.
    Invalidate();
    FOriginal = bitmap;
    if (bitmap.height() > 0 && bitmap.width() > 0) {
        FTransparentColor = bitmap.pixelColor(0, bitmap.height() - 1);
        if (bitmap.width() % bitmap.height() == 0) {
            // A 36 x 18 bitmap gives two sub-images. One of 90 x 18 would give five, more than
            // there are states, and is taken as a single picture.
            const int count = bitmap.width() / bitmap.height();
            FNumGlyphs = count < 5 ? count : 1;
        }
    }
    if (OnChange) OnChange();
}

void TButtonGlyph::SetNumGlyphs(int count) {
    // Refusing zero and less keeps the division in glyphSize() valid. OnChange is not called from
    // here; the button's setNumGlyphs() repaints by itself.
    if (count <= 0 || count == FNumGlyphs) return;
    Invalidate();
    FNumGlyphs = count;
}

QSize TButtonGlyph::glyphSize() const {
    // The invalid size returned here counts as empty, which is how CreateButtonGlyph() learns that
    // there is nothing to build.
    if (FOriginal.isNull()) return {};
    return {FOriginal.width() / FNumGlyphs, FOriginal.height()};
}

int TButtonGlyph::CreateButtonGlyph(TButtonState state, const QColor& color) {
    // Without a third sub-image the pressed state shares the slot of the up state, so the same
    // picture is not stored twice.
    if (state == bsDown && FNumGlyphs < 3) state = bsUp;
    // The slot is found by state alone, not by colour. A caller that changes the colour has to
    // invalidate the glyph first, as setColor() does by way of setGlyph().
    if (FIndexs[state] != -1) return FIndexs[state];
    const QSize size = glyphSize();
    if (size.isEmpty()) return -1;
    if (!FGlyphList) FGlyphList = glyphCache->GetList(size.width(), size.height());

    // A state without a sub-image of its own falls back to the first. With two sub-images,
    // disabled is 1 and starts at x = 18 in a stock glyph, while exclusive is 2 and uses 0.
    const int sub = state < FNumGlyphs ? state : 0;
    QImage image = argb(FOriginal.copy(sub * size.width(), 0, size.width(), size.height()));
    int slot = -1;
    switch (state) {
        case bsUp:
        case bsDown:
            // Filling the background with the face colour makes the image opaque, so it can be
            // drawn straight onto the face.
            replaceTransparent(image, FTransparentColor, color);
            slot = FGlyphList->Add(image);
            break;
        case bsExclusive:
            slot = FGlyphList->AddMasked(image, FTransparentColor);
            break;
        case bsDisabled:
            if (FNumGlyphs > 1) {
                // The drawn disabled picture, in this system's colours.
                replaceColor(image, kWhite, highlightColor());
                replaceColor(image, kGrey, shadowColor());
                // Done last: if the face colour is white or grey, replacing it earlier would let
                // the two lines above turn the background into highlight or shadow.
                replaceTransparent(image, FTransparentColor, color);
            } else {
                // Embossed: the glyph's shape in the highlight colour one pixel right and down,
                // then in the shadow colour in place. White and transparent pixels are background.
                QImage embossed(size, QImage::Format_ARGB32);
                embossed.fill(color);
                // True for pixels that belong to the picture, being neither white nor close to the
                // transparent colour.
                auto shape = [&](int x, int y) {
                    const QRgb pixel = image.pixel(x, y);
                    return (pixel & 0xFFFFFF) != 0xFFFFFF &&
                           !IsTransparent(pixel, FTransparentColor);
                };
                // This pass must finish before the shadow pass. A shape pixel at (3, 3) lights (4,
                // 4); if (4, 4) is shape too, the shadow then covers it, and the light remains
                // just along the lower right edges.
                for (int y = 0; y < size.height(); ++y)
                    for (int x = 0; x < size.width(); ++x)
                        if (shape(x, y) && x + 1 < size.width() && y + 1 < size.height())
                            embossed.setPixelColor(x + 1, y + 1, highlightColor());
                for (int y = 0; y < size.height(); ++y)
                    for (int x = 0; x < size.width(); ++x)
                        if (shape(x, y)) embossed.setPixelColor(x, y, shadowColor());
                image = embossed;
            }
            slot = FGlyphList->Add(image);
            break;
    }
    // Remembered for the next request and for Invalidate(), which needs the number to free the
    // slot.
    FIndexs[state] = slot;
    return slot;
}

QImage TButtonGlyph::StateImage(TButtonState state, const QColor& color) {
    const int slot = CreateButtonGlyph(state, color);
    // The QImage returned shares its data by reference count, so it stays valid after the slot is
    // taken by another picture.
    return slot < 0 ? QImage() : FGlyphList->image(slot);
}

void TButtonGlyph::DrawButtonGlyph(QPainter& canvas, QPoint at, TButtonState state,
                                   const QColor& color) {
    const int slot = CreateButtonGlyph(state, color);
    if (slot < 0) return;
    // The exclusive image carries its transparency; the others are opaque on `color`.
    canvas.drawImage(at, FGlyphList->image(slot));
}

void TButtonGlyph::DrawButtonText(QPainter& canvas, const QString& caption, const QRect& textBounds,
                                  TButtonState state) {
    // Font and pen may change below; the caller's canvas gets them back at the end.
    canvas.save();
    if (state == bsDisabled) {
        // Crisp pixels: the white copy shows as an edge only where the grey leaves it.
        QFont font = canvas.font();
        font.setStyleStrategy(QFont::NoAntialias);
        canvas.setFont(font);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
        canvas.setPen(kWhite);
        canvas.drawText(textBounds.translated(1, 1), flags, caption);
        canvas.setPen(kGrey);
        canvas.drawText(textBounds, flags, caption);
    } else {
        canvas.drawText(textBounds, Qt::AlignCenter | Qt::TextSingleLine, caption);
    }
    canvas.restore();
}

// Centres glyph and caption across the layout's direction and places them along it by margin and
// spacing. Example: client 75 x 25, glyph 18 x 18, caption 30 x 13, glyph left, margin -1, spacing
// 4. Free is 27, the margin (27 - 4 + 1) / 2 = 12, so the glyph stands at x 12 and the caption at
// 12 + 18 + 4 = 34; their y are 4 and 6.
TButtonGlyph::Layout TButtonGlyph::CalcButtonLayout(const QRect& client, QSize glyph, QSize text,
                                                    TButtonLayout layout, int margin, int spacing) {
    const int cw = client.width(), ch = client.height();
    // A size that is not valid (QSize()) is no glyph, or no caption.
    const int gw = std::max(0, glyph.width()), gh = std::max(0, glyph.height());
    const int tw = std::max(0, text.width()), th = std::max(0, text.height());
    int gx = 0, gy = 0, tx = 0, ty = 0;
    const bool sideBySide = layout == blGlyphLeft || layout == blGlyphRight;
    if (sideBySide) {
        gy = (ch - gh + 1) / 2;
        ty = (ch - th + 1) / 2;
    } else {
        gx = (cw - gw + 1) / 2;
        tx = (cw - tw + 1) / 2;
    }
    // With just one of the two there is no gap to keep, and clearing a spacing of -1 here sends
    // the margin to the branch that centres: a lone caption of 30 in 75 starts at 23.
    if (tw == 0 || gw == 0) spacing = 0;
    const int free = sideBySide ? cw - gw - tw : ch - gh - th;
    if (margin == -1 && spacing == -1) {
        // Three equal parts: before the first, between the two and after the second. A free space
        // of 27 gives 9 each.
        margin = spacing = free / 3;
    } else if (margin == -1) {
        margin = (free - spacing + 1) / 2;
    } else if (spacing == -1) {
        // The margin is fixed, so the gap takes half of what remains: 27 free with a margin of 5
        // gives 11.
        spacing = (free - margin) / 2;
    }
    switch (layout) {
        case blGlyphLeft:
            gx = margin;
            tx = gx + gw + spacing;
            break;
        case blGlyphRight:
            // Measured from the far edge, the mirror image of the case above: with the same
            // numbers the glyph stands at 75 - 12 - 18 = 45 and the caption at 45 - 4 - 30 = 11.
            gx = cw - margin - gw;
            tx = gx - spacing - tw;
            break;
        case blGlyphTop:
            gy = margin;
            ty = gy + gh + spacing;
            break;
        case blGlyphBottom:
            gy = ch - margin - gh;
            ty = gy - spacing - th;
            break;
    }
    // The sums above start at zero; this moves them to where the client rectangle really lies.
    const QPoint origin = client.topLeft();
    return {QPoint(gx, gy) + origin, QRect(QPoint(tx, ty) + origin, QSize(tw, th))};
}

TButtonGlyph::Layout TButtonGlyph::CalcButtonLayout(QPainter& canvas, const QRect& client,
                                                    const QString& caption, TButtonLayout layout,
                                                    int margin, int spacing) const {
    // Stays invalid for an empty caption, which the static overload treats as no caption.
    QSize text;
    if (!caption.isEmpty()) {
        const QFontMetrics metrics = canvas.fontMetrics();
        text =
            QSize(std::min(metrics.horizontalAdvance(caption), client.width()), metrics.height());
    }
    return CalcButtonLayout(client, glyphSize(), text, layout, margin, spacing);
}

QRect TButtonGlyph::Draw(QPainter& canvas, const QRect& client, const QString& caption,
                         TButtonLayout layout, int margin, int spacing, TButtonState state,
                         const QColor& color) {
    // The caption is measured with the canvas's current font, so the font must be set before this
    // call.
    const Layout placed = CalcButtonLayout(canvas, client, caption, layout, margin, spacing);
    DrawButtonGlyph(canvas, placed.glyphPos, state, color);
    DrawButtonText(canvas, caption, placed.textBounds, state);
    return placed.textBounds;
}

// ---- TColorButton ----

void TColorButton::SetApplicationHelp(HelpHandler handler) {
    applicationHelp = std::move(handler);
}

TColorButton::TColorButton(QWidget* parent) : QPushButton(parent) {
    FColor = palette().color(QPalette::Button);
    // The glyph is a member of the button, so the captured this outlives the callback.
    FGlyph.OnChange = [this] { update(); };
    // In a dialog an auto-default button becomes the default when it gets the focus. Kind()
    // compares isDefault() with the stock row, so a focused Cancel button would then turn into
    // bkCustom.
    setAutoDefault(false);
    // Connected first, so Qt runs it before the handlers that are connected to the button later. A
    // result of 0 means the click does not end the dialog.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (FModalResult == 0) return;
        if (auto* dialog = qobject_cast<QDialog*>(window())) dialog->done(FModalResult);
    });
    // Follows focus changes in the whole application, because the focus of another button decides
    // whether the default button is drawn as active.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this] { updateActive(); });
}

TColorButton::~TColorButton() {
    disconnect(focusWatch_);
}

void TColorButton::setColor(const QColor& color) {
    if (color == FColor) return;
    FColor = color;
    // Works on a copy, as SetGlyph() assigns its argument to the very image Glyph() refers to.
    // FColor is already the new one, so a repaint builds in it.
    setGlyph(QImage(FGlyph.Glyph()));  // the state images are built again in the new colour
    update();
}

// Reading can change the button: after setKind(bkOK), a modal result of 5 no longer matches the
// stock 1, so the kind becomes bkCustom and stays so even if 1 is set again.
TColorButtonKind TColorButton::Kind() {
    if (FKind != bkCustom) {
        const Stock& stock = kStock[FKind];
        if (isDefault() != stock.isDefault || FCancel != stock.isCancel ||
            FModalResult != stock.modalResult || FModifiedGlyph)
            FKind = bkCustom;
    }
    return FKind;
}

void TColorButton::setKind(TColorButtonKind kind) {
    if (kind != bkCustom) {
        const Stock& stock = kStock[kind];
        setDefault(stock.isDefault);
        setCancel(stock.isCancel);
        setText(StockCaption(kind));
        FModalResult = stock.modalResult;
        // Goes to the glyph directly, because setGlyph() would mark the picture as set by hand and
        // Kind() would answer bkCustom.
        FGlyph.SetGlyph(StockGlyph(kind));
        FGlyph.SetNumGlyphs(2);
        FModifiedGlyph = false;
    }
    // bkCustom skips the block above: caption, glyph and result stay as they are, and just the
    // label changes.
    FKind = kind;
    update();
}

void TColorButton::setGlyph(const QImage& bitmap) {
    FGlyph.SetGlyph(bitmap);
    FModifiedGlyph = true;
    // The size hint depends on the glyph's width, so layouts have to ask for it again.
    updateGeometry();
    update();
}

void TColorButton::setNumGlyphs(int count) {
    // There are four states and four cached slots per glyph. Zero and negative counts pass this
    // line and are turned away by SetNumGlyphs().
    count = std::min(count, 4);
    if (count == FGlyph.NumGlyphs()) return;
    FGlyph.SetNumGlyphs(count);
    updateGeometry();
    update();
}

void TColorButton::setLayout(TButtonLayout layout) {
    if (layout == FLayout) return;
    FLayout = layout;
    updateGeometry();
    update();
}

void TColorButton::setMargin(int margin) {
    if (margin == FMargin || margin < -1) return;
    FMargin = margin;
    updateGeometry();
    update();
}

void TColorButton::setSpacing(int spacing) {
    if (spacing == FSpacing) return;
    FSpacing = spacing;
    updateGeometry();
    update();
}

void TColorButton::setButtonStyle(int style) {
    if (style == FStyle) return;
    FStyle = style;
    update();
}

void TColorButton::setCancel(bool cancel) {
    FCancel = cancel;
    // Creates the shortcut once, however often true is passed.
    if (cancel && !cancelShortcut_) {
        cancelShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        // Escape works wherever in the window the focus is. If two visible, enabled cancel buttons
        // share a window, Qt finds the key ambiguous and does not send activated().
        cancelShortcut_->setContext(Qt::WindowShortcut);
        connect(cancelShortcut_, &QShortcut::activated, this, [this] {
            // Click() rather than click(), so a Close or Help button does its own action on Escape
            // too.
            if (isEnabled() && isVisible()) Click();
        });
    } else if (!cancel && cancelShortcut_) {
        delete cancelShortcut_;
        cancelShortcut_ = nullptr;
    }
}

void TColorButton::SetButtonStyle(bool isDefault) {
    // Leaves early when nothing changes, since each focus change in the application ends up here
    // for each button.
    if (isDefault == FIsFocused) return;
    FIsFocused = isDefault;
    repaint();
}

void TColorButton::updateActive() {
    QWidget* focused = QApplication::focusWidget();
    // Focus in an edit field, or in another window, does not count, so the default button keeps
    // its frame while the user types.
    const bool otherButton = focused && focused != this && focused->window() == window() &&
                             qobject_cast<QPushButton*>(focused);
    SetButtonStyle(hasFocus() || (isDefault() && !otherButton));
}

bool TColorButton::kindClick() {
    // Asks Kind() instead of reading FKind, so a button changed since setKind() no longer acts as
    // Help or Close.
    switch (Kind()) {
        case bkHelp:
            // The search begins with the button itself and goes up through its parents; the first
            // context that is not 0 wins.
            for (QWidget* control = this; control; control = control->parentWidget()) {
                const int context = control->property(HelpContextProperty).toInt();
                if (context == 0) continue;
                // A context that was found uses up the click even if no handler is set. Without a
                // context, the ordinary click follows.
                if (applicationHelp) applicationHelp(control, context);
                return true;
            }
            return false;
        case bkClose:
            window()->close();
            return true;
        default:
            return false;
    }
}

void TColorButton::Click() {
    // click() sends clicked(), which leads to the modal result connection made in the constructor;
    // a kind's own action does not send it.
    if (!kindClick()) click();
}

QString TColorButton::StockCaption(TColorButtonKind kind) {
    return QString::fromLatin1(kStock[kind].caption);
}

QImage TColorButton::StockGlyph(TColorButtonKind kind) {
    // Made on first use and kept for the program's life.
    static std::array<QImage, 11> glyphs;
    if (kind == bkCustom) return {};
    QImage& glyph = glyphs[kind];
    if (glyph.isNull()) {
        glyph = QImage(36, 18, QImage::Format_RGB32);
        // The shapes leave the bottom-left pixel free, and SetGlyph() takes its colour as the
        // transparent one.
        glyph.fill(QColor(128, 128, 0));
        // Antialiasing is off by default. The white and grey of the second half therefore stay
        // exact, which replaceColor() needs to find them.
        QPainter p(&glyph);
        QPen pen(stockColor(kind), 2);
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        drawStockShape(p, kind);
        // The disabled picture: white one pixel right and down, then grey in place.
        p.translate(18 + 1, 1);
        pen.setColor(kWhite);
        p.setPen(pen);
        drawStockShape(p, kind);
        p.translate(-1, -1);
        pen.setColor(kGrey);
        p.setPen(pen);
        drawStockShape(p, kind);
    }
    return glyph;
}

QSize TColorButton::sizeHint() const {
    QSize hint = QPushButton::sizeHint();
    // The face lies 4 pixels in (frame and focus frame), the dotted focus rectangle 4 pixels in:
    // the caption and glyph keep 8 pixels from either edge, clear of both.
    constexpr int kEdge = 8;
    const QFontMetrics metrics = fontMetrics();
    const QString caption = text();
    const int textWidth = caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption);
    const QImage& bitmap = Glyph();
    const int glyphWidth = bitmap.isNull() ? 0 : bitmap.width() / std::max(1, NumGlyphs());
    // A spacing of -1 means automatic and asks for no room of its own.
    const int spacing = textWidth > 0 && glyphWidth > 0 ? std::max(0, FSpacing) : 0;
    const bool sideBySide = FLayout == blGlyphLeft || FLayout == blGlyphRight;
    // Caption 60, glyph 18, spacing 4 and margin -1 need 60 + 18 + 4 + 16 = 98 side by side. With
    // the glyph above or below, the wider of the two counts: 60 + 16 = 76.
    const int needed = sideBySide ? textWidth + glyphWidth + spacing + 2 * std::max(kEdge, FMargin)
                                  : std::max(textWidth, glyphWidth) + 2 * kEdge;
    hint.setWidth(std::max(hint.width(), needed));
    return hint;
}

void TColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    // Disabled goes before pressed. bsExclusive is not used for painting here.
    const TButtonState state = !isEnabled() ? bsDisabled : isDown() ? bsDown : bsUp;
    QRect r = rect();
    if (FIsFocused || hasFocus()) {
        p.setPen(pal.color(QPalette::Shadow));
        p.setBrush(Qt::NoBrush);
        // drawRect() with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, hence the -1 on the right and bottom.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }
    if (isDown()) {
        p.setPen(pal.color(QPalette::Dark));
        p.setBrush(FColor);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    } else {
        qDrawWinButton(&p, r, pal, false, nullptr);
        r.adjust(2, 2, -2, -2);
        p.fillRect(r, FColor);
        r.adjust(1, 1, -1, -1);
    }
    // Widens the area again for the active button. Centred content does not move: glyph 18,
    // caption 30 and spacing 4 in a width of 75 start at x 12 both from this area (1 + 11) and
    // from the inactive one (3 + 9).
    if (FIsFocused) r = rect().adjusted(1, 1, -1, -1);
    // Set before Draw(), which measures the caption with the painter's font.
    p.setFont(font());
    p.setPen(pal.color(QPalette::ButtonText));
    // Glyph and caption move one pixel right and down while the button is held.
    if (isDown()) r.translate(1, 1);
    // A glyph larger than the face stays inside the button's edge.
    p.save();
    p.setClipRect(rect().adjusted(2, 2, -2, -2));
    FGlyph.Draw(p, r, text(), FLayout, FMargin, FSpacing, state, FColor);
    p.restore();
    if (FIsFocused) {
        QPen dotted(pal.color(QPalette::ButtonText), 1, Qt::DotLine);
        p.setPen(dotted);
        p.setBrush(Qt::NoBrush);
        // The far sides need 5 because of the extra pixel of drawRect(): in a width of 75 the
        // lines run at x 4 and 70, four pixels in from either edge.
        p.drawRect(rect().adjusted(4, 4, -5, -5));
    }
}

void TColorButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click is a second press: two clicks, not one.
    mousePressEvent(event);
}

void TColorButton::mouseReleaseEvent(QMouseEvent* event) {
    // Qt's own handling would send clicked(). Help and Close take the release themselves, if the
    // button is still down and the pointer still on it; Click() then checks the kind again and
    // falls back to click().
    const bool ownClick = (FKind == bkHelp || FKind == bkClose) &&
                          event->button() == Qt::LeftButton && isDown() &&
                          hitButton(event->position().toPoint());
    if (!ownClick) {
        QPushButton::mouseReleaseEvent(event);
        return;
    }
    // Raised before the action, as closing the window or showing help may run for a while or hide
    // the button.
    setDown(false);
    event->accept();
    Click();
}

void TColorButton::keyReleaseEvent(QKeyEvent* event) {
    // The same for the space bar. The releases sent while the key repeats are left to Qt, so
    // holding it does not act again and again.
    const bool ownClick = (FKind == bkHelp || FKind == bkClose) && event->key() == Qt::Key_Space &&
                          !event->isAutoRepeat() && isDown();
    if (!ownClick) {
        QPushButton::keyReleaseEvent(event);
        return;
    }
    setDown(false);
    event->accept();
    Click();
}

void TColorButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange) update();
}

void TColorButton::showEvent(QShowEvent* event) {
    QPushButton::showEvent(event);
    // The image of the state the button first shows in.
    FGlyph.CreateButtonGlyph(isEnabled() ? bsUp : bsDisabled, FColor);
    // A default button may be shown without any focus change, so its frame is worked out here as
    // well.
    updateActive();
}
