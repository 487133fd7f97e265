/*
 * Draws the program's small pictures in code and converts pictures between QImage and the
 * platform's own image type. StruktonPicture looks a name up in a cache; on a miss make chooses
 * the drawing function, with buttonGlyph as the last resort, and the result is kept for later
 * calls. The canvases are opaque RGB32, so transparency exists only as a key colour: the row
 * buttons lie on one key, the dots and glyphs on another, and the rest have a plain background.
 * Code that shows a keyed picture has to mask that colour itself.
 */
#include "bom_ui/pictures.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace strukton {
namespace {

// The transparent colour of the button pictures (their bottom-left pixel).
const QColor kKey(255, 0, 255);
// Antialiased edges blend with this colour, so pixels along a rim are near the key but not equal
// to it.
const QColor kGlyphKey(128, 128, 0);

// A new QImage holds uninitialised memory, so the fill has to come before any painting. RGB32 has
// no alpha channel, which is why the callers pass a key colour where they need transparency.
QImage canvas(int width, int height, const QColor& fill) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// The four flat row buttons: 32 x 32, grey when plain, coloured when active.
QImage rowButton(const QString& what, bool active) {
    QImage image = canvas(32, 32, kKey);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = active ? QColor(20, 70, 160) : QColor(150, 150, 150);
    const QColor fill = active ? QColor(250, 230, 150) : QColor(225, 225, 225);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(fill);
    // A name outside the four branches would leave the bare key-coloured square; make passes only
    // these four.
    if (what == "img") {
        p.drawRect(QRectF(4, 7, 24, 18));
        p.setBrush(active ? QColor(60, 150, 60) : QColor(180, 180, 180));
        p.drawPolygon(QPolygonF({{6, 23}, {14, 13}, {20, 20}, {23, 16}, {26, 23}}));
        p.setBrush(ink);
        p.drawEllipse(QRectF(20, 9, 4, 4));
    } else if (what == "comment") {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3, 5, 26, 17), 4, 4);
        bubble.moveTo(9, 22);
        bubble.lineTo(8, 28);
        bubble.lineTo(15, 22);
        // The box ends at y 22, where the tail begins; simplified() joins the two into one outline
        // before the pen follows it.
        p.drawPath(bubble.simplified());
        for (int y : {10, 14, 18})
            p.drawLine(QPointF(8, y), QPointF(24, y));
    } else if (what == "2d") {
        p.drawRect(QRectF(5, 3, 22, 26));
        p.drawLine(QPointF(9, 22), QPointF(23, 22));
        p.drawRect(QRectF(10, 8, 12, 9));
        p.drawLine(QPointF(16, 8), QPointF(16, 17));
    } else if (what == "3d") {
        p.drawPolygon(QPolygonF({{16, 3}, {28, 9}, {16, 15}, {4, 9}}));
        // The top face keeps the plain fill. The left face is darkened by a factor of 1.15 and the
        // right one by 1.3, which gives the cube its shading in both the grey and the coloured
        // state.
        p.setBrush(fill.darker(115));
        p.drawPolygon(QPolygonF({{4, 9}, {16, 15}, {16, 29}, {4, 23}}));
        p.setBrush(fill.darker(130));
        p.drawPolygon(QPolygonF({{28, 9}, {16, 15}, {16, 29}, {28, 23}}));
    }
    return image;
}

// Qt counts arc angles in sixteenths of a degree, so 180 * 16 is the upper half of the ellipse.
// Locked, the arc ends at (6, 10) and (18, 10), and two short legs lead on to y 13. Open, the arc
// moves 6 to the right and 2 up, and the right leg is left out.
QImage lock(bool locked) {
    QImage image = canvas(24, 28, QColor(219, 219, 219));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 2.5));
    p.setBrush(Qt::NoBrush);
    if (locked)
        p.drawArc(QRectF(6, 2, 12, 16), 0, 180 * 16);
    else
        p.drawArc(QRectF(12, 0, 12, 16), 0, 180 * 16);
    p.drawLine(QPointF(6, 10), QPointF(6, 13));
    if (locked) p.drawLine(QPointF(18, 10), QPointF(18, 13));
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(locked ? QColor(200, 60, 40) : QColor(60, 160, 60));
    // The body starts at y 12 and is painted after the legs, so it covers their lower ends.
    p.drawRoundedRect(QRectF(2, 12, 20, 14), 2, 2);
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QRectF(10, 16, 4, 4));
    return image;
}

// The hidden mark, blended at 0.85: a pale sheet that lets the part show faintly, with a struck
// eye in its middle.
QImage partHidden() {
    QImage image = canvas(132, 100, QColor(235, 235, 235));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 3));
    QPainterPath eye;
    eye.moveTo(42, 50);
    // The control points lie at y 26 and 74, but a quadratic curve goes only half way to its
    // control point: the lids reach y 38 and 62, which leaves room for the pupil of radius 7
    // around y 50.
    eye.quadTo(66, 26, 90, 50);
    eye.quadTo(66, 74, 42, 50);
    p.drawPath(eye);
    p.setBrush(QColor(90, 90, 90));
    p.drawEllipse(QPointF(66, 50), 7, 7);
    p.drawLine(QPointF(44, 72), QPointF(88, 28));
    return image;
}

// The removed mark, blended at 0.5: a red cross over the part.
QImage partRemoved() {
    QImage image = canvas(132, 100, QColor(255, 255, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(220, 0, 0), 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(30, 14), QPointF(102, 86));
    p.drawLine(QPointF(102, 14), QPointF(30, 86));
    return image;
}

QImage imageNo() {
    QImage image = canvas(132, 100, QColor(255, 255, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(190, 190, 190), 2, Qt::DashLine));
    p.drawRect(QRectF(20, 14, 92, 72));
    // Text takes its colour from the pen, so the dashed frame pen must be replaced before
    // drawText. Frame and text use the same rectangle, which centres the words in the frame.
    p.setPen(QColor(150, 150, 150));
    QFont font("Tahoma", 8);
    p.setFont(font);
    p.drawText(QRectF(20, 14, 92, 72), Qt::AlignCenter, "no image");
    return image;
}

// The circle spans 3 to 13 in both directions, so a border of about 3 pixels of key colour stays
// around it. The rim is derived from the given colour, darkened by 1.6, so a new dot needs one
// colour only.
QImage dot(const QColor& color) {
    QImage image = canvas(16, 16, kGlyphKey);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color.darker(160), 1));
    p.setBrush(color);
    p.drawEllipse(QRectF(3, 3, 10, 10));
    return image;
}

QImage logo() {
    QImage image = canvas(110, 36, QColor(219, 219, 219));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 80, 150));
    p.drawRoundedRect(QRectF(2, 4, 28, 28), 6, 6);
    // The two strokes form a white T on the blue tile. The tile itself was drawn without a pen to
    // have no outline, so the pen has to be set again here, and once more for the text.
    p.setPen(QPen(QColor(255, 255, 255), 3));
    p.drawLine(QPointF(9, 12), QPointF(23, 12));
    p.drawLine(QPointF(16, 12), QPointF(16, 26));
    p.setPen(QColor(30, 80, 150));
    QFont font("Tahoma", 11, QFont::Bold);
    p.setFont(font);
    p.drawText(QRectF(34, 4, 76, 28), Qt::AlignVCenter | Qt::AlignLeft, "Tessarix");
    return image;
}

// Glyphs of the main window's buttons: 24 x 24 on the glyph transparent colour.
QImage buttonGlyph(const QString& name) {
    QImage image = canvas(24, 24, kGlyphKey);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(30, 80, 150), green(30, 140, 60), red(200, 40, 30), paper(250, 250, 245);
    p.setPen(QPen(blue, 2));
    if (name == "refresh") {
        // The arc starts at 40 degrees and runs 290 counter-clockwise, to 330. The gap of 70
        // degrees is on the right, and the arrow head sits on the upper end.
        p.drawArc(QRectF(4, 4, 16, 16), 40 * 16, 290 * 16);
        p.setBrush(blue);
        p.drawPolygon(QPolygonF({{15, 2}, {21, 6}, {14, 9}}));
    } else if (name == "open") {
        p.setBrush(QColor(240, 200, 90));
        p.setPen(QPen(QColor(150, 110, 20), 1.5));
        p.drawPolygon(QPolygonF({{2, 6}, {9, 6}, {11, 8}, {20, 8}, {20, 20}, {2, 20}}));
        p.setBrush(QColor(250, 220, 120));
        // The front flap is painted over the back of the folder, so the order of the two polygons
        // matters.
        p.drawPolygon(QPolygonF({{5, 11}, {23, 11}, {20, 20}, {2, 20}}));
    } else if (name == "compare") {
        p.setBrush(paper);
        p.drawRect(QRectF(2, 3, 11, 15));
        // The second sheet overlaps the first from x 11 to 13 and lies on top because it is drawn
        // later.
        p.drawRect(QRectF(11, 7, 11, 15));
        p.setPen(QPen(red, 2));
        p.drawLine(QPointF(14, 12), QPointF(19, 12));
        p.drawLine(QPointF(14, 16), QPointF(19, 16));
    } else if (name == "save") {
        p.setBrush(blue);
        p.drawRect(QRectF(3, 3, 18, 18));
        p.setBrush(paper);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(7, 4, 10, 7));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(7, 14, 10, 7));
    } else if (name == "excelconfig" || name == "sendtoexcel") {
        p.setBrush(QColor(30, 120, 60));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(3, 3, 18, 18));
        p.setPen(QPen(paper, 2));
        p.drawLine(QPointF(8, 8), QPointF(16, 16));
        p.drawLine(QPointF(16, 8), QPointF(8, 16));
        // Both spreadsheet glyphs share the green sheet with the cross; the configuration one gets
        // a grey disc over its lower right corner.
        if (name == "excelconfig") {
            p.setPen(QPen(QColor(60, 60, 60), 1));
            p.setBrush(QColor(200, 200, 200));
            p.drawEllipse(QRectF(14, 14, 9, 9));
        }
    } else if (name == "assemblychart") {
        p.setBrush(paper);
        p.drawRect(QRectF(8, 2, 8, 6));
        p.drawRect(QRectF(2, 15, 8, 6));
        p.drawRect(QRectF(14, 15, 8, 6));
        p.drawLine(QPointF(12, 8), QPointF(12, 12));
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        p.drawLine(QPointF(6, 12), QPointF(6, 15));
        p.drawLine(QPointF(18, 12), QPointF(18, 15));
    } else if (name == "mirror") {
        p.setBrush(QColor(120, 160, 220));
        p.drawPolygon(QPolygonF({{10, 4}, {10, 20}, {2, 20}}));
        p.setBrush(paper);
        p.drawPolygon(QPolygonF({{14, 4}, {14, 20}, {22, 20}}));
        p.setPen(QPen(red, 1, Qt::DashLine));
        p.drawLine(QPointF(12, 1), QPointF(12, 23));
    } else if (name == "hidenonevolumes" || name == "deletenonevolumes") {
        p.setBrush(paper);
        p.setPen(QPen(QColor(120, 120, 120), 1.5, Qt::DashLine));
        p.drawRect(QRectF(3, 5, 14, 14));
        p.setPen(QPen(name == "hidenonevolumes" ? blue : red, 2.5));
        if (name == "hidenonevolumes") {
            p.drawEllipse(QRectF(11, 11, 10, 7));
            p.drawLine(QPointF(10, 21), QPointF(22, 9));
        } else {
            p.drawLine(QPointF(12, 10), QPointF(21, 19));
            p.drawLine(QPointF(21, 10), QPointF(12, 19));
        }
    } else if (name == "search") {
        p.setPen(QPen(QColor(60, 60, 60), 2.5));
        p.drawEllipse(QRectF(3, 3, 12, 12));
        p.drawLine(QPointF(14, 14), QPointF(21, 21));
    } else {
        // make sends every name it does not know here, so an unknown name ends as a null image,
        // and StruktonPicture caches that as well.
        return {};
    }
    return image;
}

// The name arrives as the caller wrote it, so it is lowered here too. "View_Img_Active" becomes
// "view_img_active", matches the base "view_img" plus "_active" and gives rowButton("img", true).
QImage make(const QString& name) {
    const QString n = name.toLower();
    for (const char* what : {"img", "comment", "2d", "3d"}) {
        const QString base = QString("view_") + what;
        if (n == base) return rowButton(what, false);
        if (n == base + "_active") return rowButton(what, true);
    }
    if (n == "bomlocked") return lock(true);
    if (n == "bomunlocked") return lock(false);
    if (n == "parthidden") return partHidden();
    if (n == "partremoved") return partRemoved();
    if (n == "imageno") return imageNo();
    if (n == "gruenpunkt") return dot(QColor(40, 170, 60));
    if (n == "rotpunkt") return dot(QColor(210, 40, 30));
    if (n == "logo") return logo();
    return buttonGlyph(n);
}

}  // namespace

// The source keeps its rows without gaps, so row y starts at y * width: with a width of 3, row 2
// starts at pixel 6. The target address comes from scanLine, which knows the row layout of QImage.
// An empty image becomes a null QImage.
QImage toQImage(const platform::image::Image& image) {
    if (image.empty()) return {};
    QImage picture(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.data() + static_cast<size_t>(y) * image.width, image.width,
                    reinterpret_cast<uint32_t*>(picture.scanLine(y)));
    return picture;
}

platform::image::Image toImage(const QImage& picture) {
    // The conversion makes each pixel one 32-bit value whatever format came in; the cast in the
    // loop below depends on it.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    platform::image::Image image;
    image.width = rgb.width();
    image.height = rgb.height();
    // The cast comes before the multiplication, so the product is formed in size_t and not in int.
    // A null picture gives 0 x 0 and no pixels.
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        std::copy_n(reinterpret_cast<const uint32_t*>(rgb.constScanLine(y)), image.width,
                    image.pixels.data() + static_cast<size_t>(y) * image.width);
    return image;
}

// The cache lives until the program ends and has no lock, so calls must come from one thread at a
// time. Names differing only in case share one entry. The returned QImage shares its data with the
// cache until someone paints on it, when Qt makes a separate copy.
QImage StruktonPicture(const QString& name) {
    static QHash<QString, QImage> made;
    const QString key = name.toLower();
    auto found = made.find(key);
    if (found == made.end()) found = made.insert(key, make(name));
    return *found;
}

}  // namespace strukton
