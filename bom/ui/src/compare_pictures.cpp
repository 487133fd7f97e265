// The compare windows' icons, drawn here once: a coloured tile per change mark, tiles split into
// stripes for combined marks, grey forms for the details window's inactive marks.
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <cstring>

#include "bom_ui/form_compare.h"

namespace strukton {
namespace {

struct MarkStyle {
    const char* name;
    QColor color;
    const char* letter;
};

// The names are the keys that styleOf looks up, and letter case counts. A mark whose name is also
// used in combinations must be listed in make as well.
const MarkStyle kMarks[] = {
    {"quantity", QColor(40, 90, 200), "Q"}, {"material", QColor(190, 120, 30), "M"},
    {"changed", QColor(140, 60, 170), "3"}, {"name", QColor(0, 128, 128), "N"},
    {"added", QColor(30, 150, 50), "+"},    {"deleted", QColor(200, 40, 40), "-"},
    {"variant", QColor(230, 140, 0), "!"},  {"io", QColor(110, 170, 110), ""},
};

// Stacks one horizontal stripe per part inside a rounded frame. A letter is drawn only when there
// is a single part, as stripes leave no room for one.
QImage tile(const std::vector<const MarkStyle*>& parts) {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setClipPath(frame);
    const int n = static_cast<int>(parts.size());
    for (int i = 0; i < n; ++i) {
        // Each stripe ends where the next begins, so rounding leaves no gap: three parts give 0 to
        // 5, 5 to 10 and 10 to 16, the last being one pixel taller.
        int top = 16 * i / n, bottom = 16 * (i + 1) / n;
        p.fillRect(QRect(0, top, 16, bottom - top), parts[i]->color);
    }
    // The outline's pen is centred on the clip path, so with clipping still on its outer half
    // would be cut away.
    p.setClipping(false);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.drawPath(frame);
    p.setPen(Qt::white);
    // This mark has an empty letter; two lines form a tick instead.
    if (n == 1 && std::string_view(parts[0]->name) == "io") {
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(4, 8.5), QPointF(7, 11.5));
        p.drawLine(QPointF(7, 11.5), QPointF(12, 4.5));
    } else if (n == 1) {
        QFont font("Tahoma");
        font.setPixelSize(12);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, parts[0]->letter);
    }
    return image;
}

QImage grayed(QImage image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QColor c = image.pixelColor(x, y);
            // Maps brightness into a pale band: black becomes 150 and white 150 + 85 = 235. Alpha
            // is kept, so the rounded corners stay transparent.
            int g = 150 + qGray(c.rgb()) / 3;
            image.setPixelColor(x, y, QColor(g, g, g, c.alpha()));
        }
    return image;
}

QImage filterButton(bool active) {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath funnel;
    funnel.moveTo(3, 4);
    funnel.lineTo(21, 4);
    funnel.lineTo(14, 12);
    funnel.lineTo(14, 20);
    funnel.lineTo(10, 18);
    funnel.lineTo(10, 12);
    funnel.closeSubpath();
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(active ? QColor(230, 140, 0) : QColor(200, 200, 200));
    p.drawPath(funnel);
    return image;
}

QImage placeholder() {
    QImage image(130, 88, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(QColor(200, 200, 200), 2));
    p.drawLine(45, 24, 85, 64);
    p.drawLine(85, 24, 45, 64);
    p.setPen(QColor(150, 150, 150));
    QFont font("Tahoma");
    font.setPixelSize(10);
    p.setFont(font);
    p.drawText(QRect(0, 66, 130, 20), Qt::AlignCenter, "no picture");
    return image;
}

const MarkStyle* styleOf(const QString& name) {
    for (const auto& mark : kMarks)
        if (name == QLatin1String(mark.name)) return &mark;
    return nullptr;
}

// Tries the fixed names first, then the "_gray" ending, a single mark and finally a combination. A
// name that fits none gives a null image.
QImage make(const QString& name) {
    if (name == "filter_differences") return filterButton(false);
    if (name == "filter_differences_active") return filterButton(true);
    if (name == "part_does_not_exist") return placeholder();
    if (name.endsWith("_gray")) {
        const MarkStyle* single = styleOf(name.chopped(5));
        return single ? grayed(tile({single})) : QImage();
    }
    if (const MarkStyle* single = styleOf(name)) return tile({single});
    // A combination of the four change marks in their fixed order.
    std::vector<const MarkStyle*> parts;
    // Each change is taken from the front at most once, in this order. "quantitymaterial" gives
    // two stripes, while "materialquantity" leaves "quantity" over and gives a null image.
    QStringView rest(name);
    for (const char* change : {"quantity", "material", "changed", "name"})
        if (rest.startsWith(QLatin1String(change))) {
            parts.push_back(styleOf(QString(change)));
            rest = rest.mid(static_cast<qsizetype>(std::strlen(change)));
        }
    // Asking for more than one part also turns away the empty name, which leaves nothing over but
    // has no parts.
    return rest.isEmpty() && parts.size() > 1 ? tile(parts) : QImage();
}

}  // namespace

QImage ComparePicture(const QString& name) {
    static QHash<QString, QImage> made;
    auto found = made.find(name);
    // Null images are kept too, so an unknown name is worked out only once.
    if (found == made.end()) found = made.insert(name, make(name));
    return *found;
}

}  // namespace strukton
