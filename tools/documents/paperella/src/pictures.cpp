/*
 * Paints the forms' small pictures in code instead of loading them. picture picks the size by
 * name, fills the image with the transparent colour and lets cube, sheet, disk or a few direct
 * shapes paint over it.
 */
#include "pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace paperella {
namespace {

// The images have no alpha channel, so this colour marks the background; a shape painted in it
// would vanish as well.
const QColor kTransparent(255, 0, 255);

// Draws a cube within a square of side s from (x, y), its depth a third of s. For s = 12 the depth
// is 4 and the front an 8 by 8 square that starts 4 lower, with a lighter top and a darker right
// side.
void cube(QPainter& p, int x, int y, int s, const QColor& face) {
    const int d = s / 3;
    p.setPen(QColor(40, 40, 40));
    p.setBrush(face.lighter(130));
    p.drawPolygon(
        QPolygon({QPoint(x, y + d), QPoint(x + d, y), QPoint(x + s, y), QPoint(x + s - d, y + d)}));
    p.setBrush(face.darker(130));
    p.drawPolygon(QPolygon({QPoint(x + s - d, y + d), QPoint(x + s, y), QPoint(x + s, y + s - d),
                            QPoint(x + s - d, y + s)}));
    p.setBrush(face);
    p.drawRect(x, y + d, s - d, s - d);
}

void sheet(QPainter& p) {
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(2, 1, 11, 13);
    p.setPen(QColor(40, 90, 160));
    for (int y = 4; y <= 10; y += 3)
        p.drawLine(4, y, 11, y);
}

void disk(QPainter& p, bool active) {
    const QColor body = active ? QColor(30, 80, 170) : QColor(150, 150, 150);
    p.setPen(body.darker(150));
    p.setBrush(body);
    p.drawRect(1, 1, 13, 13);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
    p.setBrush(body.lighter(160));
    p.drawRect(4, 9, 7, 5);
}

}  // namespace

// An unknown name gives no error but a 16 by 16 image filled with the transparent colour.
QImage picture(const QString& name) {
    const bool large =
        name == "insert" || name == "remove" || name == "up" || name == "down" || name == "open";
    const int size = large ? 20 : 16;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(kTransparent);
    QPainter p(&image);
    if (name == "icon_part") {
        cube(p, 1, 2, 12, QColor(90, 150, 220));
    } else if (name == "icon_product") {
        cube(p, 0, 5, 9, QColor(230, 170, 60));
        // Painted second, so the blue cube covers part of the orange one where they overlap.
        cube(p, 6, 1, 9, QColor(90, 150, 220));
    } else if (name == "icon_drawing") {
        sheet(p);
    } else if (name == "icon_drawing_not_associated") {
        sheet(p);
        p.setPen(QPen(QColor(210, 30, 30), 2));
        p.drawLine(3, 13, 13, 3);
    } else if (name == "save_disk_small_active" || name == "save_disk_small") {
        disk(p, name == "save_disk_small_active");
    } else if (name == "insert" || name == "remove") {
        p.setPen(Qt::NoPen);
        p.setBrush(name == "insert" ? QColor(30, 150, 60) : QColor(200, 40, 40));
        p.drawRect(4, 9, 12, 3);
        if (name == "insert") p.drawRect(9, 4, 3, 12);
    } else if (name == "up" || name == "down") {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 90, 160));
        const bool up = name == "up";
        // The up arrow has its tip at y 3 and its base at 11, with the shaft below; the down arrow
        // has its tip at 17 and its base at 9, with the shaft above.
        p.drawPolygon(
            QPolygon({QPoint(10, up ? 3 : 17), QPoint(3, up ? 11 : 9), QPoint(17, up ? 11 : 9)}));
        p.drawRect(8, up ? 11 : 3, 5, 6);
    } else if (name == "open") {
        p.setPen(QColor(140, 100, 20));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(2, 6, 15, 10);
        p.drawRect(2, 4, 6, 2);
    }
    // The painter must let go of the image before a pixel is set directly and the image is
    // returned.
    p.end();
    // The bottom-left pixel names the transparent colour.
    image.setPixelColor(0, size - 1, kTransparent);
    return image;
}

}  // namespace paperella
