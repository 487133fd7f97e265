/*
 * Draws the bar's pictures, glyphs and icons in code with QPainter, so no image files are loaded.
 * Each function paints a new image and returns it by value; they share only the constant colours
 * and blank. Flat glyphs mark their transparent area with a key colour, while the menu icons carry
 * a real alpha channel. The functions that draw text or build a QPixmap need a running
 * QGuiApplication.
 */
#include "bar_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tessa_app {

namespace {

// Glyphs of the flat buttons: the bottom-left pixel's colour is the transparent one, so the
// background is this colour and the bar shows through it.
const QColor GlyphKey(0xFF, 0x00, 0xFF);
// The ground of the grip, the end piece and the lock, which lets them join without a visible edge;
// it is also the ink of the menu icons that are not gray.
const QColor BarBlue(0x2B, 0x4C, 0x7E);
const QColor BarLight(0xE8, 0xEC, 0xF2);

// RGB32 has no alpha, so transparency in these pictures can only come from a key colour.
QImage blank(int width, int height, QColor fill) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(fill);
    return picture;
}

}  // namespace

QImage GripPicture(int width, int height) {
    QImage picture = blank(width, height, BarBlue);
    QPainter p(&picture);
    // Without a pen each rectangle fills exactly 2 by 2 pixels. The rows start at 24 and stop
    // before height - 22: a height of 60 gives rows at 24, 28, 32 and 36, and one of 46 or less
    // gives none.
    p.setPen(Qt::NoPen);
    // Two columns of dots between the lock sign and the slide button.
    for (int y = 24; y < height - 22; y += 4)
        for (int x : {4, 8}) {
            p.setBrush(QColor(0x8A, 0xA4, 0xC8));
            p.drawRect(x, y, 2, 2);
        }
    return picture;
}

QImage BackgroundPicture(int width, int height) {
    // Starts with undefined pixels, which is fine here because the gradient covers the whole
    // picture.
    QImage picture(width, height, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0.0, QColor(0xF4, 0xF6, 0xF9));
    gradient.setColorAt(1.0, QColor(0xD6, 0xDD, 0xE8));
    p.fillRect(picture.rect(), gradient);
    p.setPen(QColor(0xB0, 0xBB, 0xCC));
    p.drawLine(0, 0, width - 1, 0);
    p.drawLine(0, height - 1, width - 1, height - 1);
    return picture;
}

QImage EndPicture(int width, int height) {
    QImage picture = blank(width, height, BarBlue);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The product's sign: a small "T" in a ring under the close button.
    p.setPen(QPen(BarLight, 1.5));
    // Dividing by 2.0 keeps the half pixel of an odd width: 21 gives a left edge of 2.5. The ring
    // ends 11 pixels above the bottom.
    const QRectF ring(width / 2.0 - 8, height - 27, 16, 16);
    p.drawEllipse(ring);
    QFont font("DejaVu Sans");
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.drawText(ring, Qt::AlignCenter, "T");
    return picture;
}

QImage LockPicture() {
    QImage picture = blank(8, 11, BarBlue);
    QPainter p(&picture);
    p.setPen(QColor(0xF2, 0xC9, 0x4C));
    // Qt counts angles in sixteenths of a degree, so this is the upper half circle, the shackle.
    // The two short lines carry it down to the body, which starts at row 5.
    p.drawArc(QRect(1, 0, 5, 7), 0, 180 * 16);
    p.drawLine(1, 3, 1, 4);
    p.drawLine(6, 3, 6, 4);
    p.fillRect(QRect(0, 5, 8, 6), QColor(0xF2, 0xC9, 0x4C));
    p.fillRect(QRect(3, 7, 2, 2), BarBlue);
    return picture;
}

QImage SlideToTopGlyph() {
    QImage picture = blank(12, 11, GlyphKey);
    // Antialiasing stays off: blended edges would mix in the key colour and show as a pink fringe.
    // The bottom-left pixel must stay unpainted, as it defines the transparent colour.
    QPainter p(&picture);
    p.setPen(Qt::NoPen);
    p.setBrush(BarLight);
    p.drawRect(2, 1, 8, 1);
    QPainterPath arrow;
    arrow.moveTo(6, 3);
    arrow.lineTo(11, 8);
    arrow.lineTo(1, 8);
    arrow.closeSubpath();
    p.drawPath(arrow);
    return picture;
}

QImage CloseGlyph() {
    QImage picture = blank(11, 11, GlyphKey);
    QPainter p(&picture);
    p.setPen(QPen(BarLight, 1.6));
    p.drawLine(2, 2, 8, 8);
    p.drawLine(8, 2, 2, 8);
    return picture;
}

QIcon MenuPicture(const QString& name) {
    // The name picks the picture: the suffix chooses the ink, the prefix "settings" the gear, and
    // any other name gets the question mark.
    const bool gray = name.endsWith("_gray");
    const QColor ink = gray ? QColor(0xA0, 0xA0, 0xA0) : BarBlue;
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    if (name.startsWith("settings")) {
        p.setPen(QPen(ink, 2));
        for (int i = 0; i < 8; ++i) {
            // Each tooth starts from the untouched coordinate system; without save and restore the
            // shifts and turns would add up. The eight teeth stand 45 degrees apart and begin at
            // the rim of the circle, 4 from the centre.
            p.save();
            p.translate(8, 8);
            p.rotate(i * 45);
            p.drawLine(QPointF(0, 4), QPointF(0, 7));
            p.restore();
        }
        p.drawEllipse(QRectF(4, 4, 8, 8));
    } else {
        p.setPen(QPen(ink, 1.5));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        QFont font("DejaVu Sans");
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, "?");
    }
    // Painting has to be finished before the image is converted.
    p.end();
    return QIcon(QPixmap::fromImage(picture));
}

QImage IntroPicture(int width, int height) {
    QImage picture = blank(width, height, Qt::black);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, width, 0);
    band.setColorAt(0.0, BarBlue);
    band.setColorAt(1.0, QColor(0x0B, 0x14, 0x22));
    // The band is 80 high around the middle: a height of 200 puts it at 60 to 140, and the line of
    // text below starts at 148.
    p.fillRect(QRect(0, height / 2 - 40, width, 80), band);
    QFont title("DejaVu Sans");
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, height / 2 - 40, width, 80), Qt::AlignCenter, "Tessa");
    QFont line("DejaVu Sans");
    line.setPixelSize(13);
    p.setFont(line);
    p.setPen(QColor(0xB8, 0xC6, 0xDC));
    p.drawText(QRect(0, height / 2 + 48, width, 24), Qt::AlignCenter,
               "Tools for CATIA V5 designers");
    return picture;
}

QIcon TrayPicture() {
    QImage picture = blank(32, 32, BarBlue);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font("DejaVu Sans");
    font.setPixelSize(24);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(picture.rect(), Qt::AlignCenter, "T");
    p.end();
    return QIcon(QPixmap::fromImage(picture));
}

}  // namespace tessa_app
