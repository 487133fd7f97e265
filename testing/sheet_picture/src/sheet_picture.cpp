/*
 * Paints a worksheet into an image while the object is constructed and lets tests ask about its
 * pixels afterwards. cellRect() and pictureRect() turn the sheet's points into pixels for the
 * painting and for the tests alike, so the area a test asks about is the area that was drawn.
 * Later layers cover earlier ones: grid, fills, texts, borders, pictures, filter buttons, frozen
 * edges. The sheet is held by reference, so it has to outlive the picture, and changing its row or
 * column sizes later would move the rectangles away from what was drawn.
 */
#include "testing/sheet_picture.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {

namespace x = platform::excel;

namespace {

constexpr int kMaxRows = 80, kMaxColumns = 30;
constexpr int kGutterLeft = 36, kGutterTop = 20;  // row numbers, column letters
// 96 pixels to the inch over 72 points to the inch: a row of 15 points is 20 pixels high.
constexpr double kPixelsPerPoint = 4.0 / 3.0;
const QColor kGridLine(0xD4, 0xD4, 0xD4);
const QColor kHeader(0xE6, 0xE6, 0xE6);

// Drawing text needs a Qt application for its fonts; tests without a window have none.
void ensureApplication() {
    // An existing GUI application is used as it is. A plain QCoreApplication cannot serve fonts,
    // and Qt allows just one application object, so that case is an error instead of a second
    // application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (QCoreApplication::instance())
        throw std::runtime_error("sheet pictures need a QGuiApplication, not a QCoreApplication");
    // QGuiApplication keeps referring to argc and argv, so they are static to live as long as it
    // does. The closing null pointer is not counted in argc.
    static int argc = 3;
    static char name[] = "sheet_picture", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    // Left to the end of the process on purpose: it must outlive every picture drawn.
    new QGuiApplication(argc, argv);
}

// An index for which paletteColour() has no colour gives `otherwise`, black for texts and borders.
QColor paletteOr(int colorIndex, QColor otherwise) {
    if (auto rgb = x::paletteColour(colorIndex)) return QColor::fromRgb(*rgb);
    return otherwise;
}

QPen borderPen(const x::Border& border) {
    QPen pen(paletteOr(border.colorIndex, Qt::black));
    // Flat ends keep a wide line from running past the corners of its cell.
    pen.setCapStyle(Qt::FlatCap);
    // Medium is 2 pixels wide, thick 3 and any other weight 1. A double border gets no style here;
    // the constructor draws its second line.
    pen.setWidth(border.weight == x::xlMedium ? 2 : border.weight == x::xlThick ? 3 : 1);
    if (border.lineStyle == x::xlDash) pen.setStyle(Qt::DashLine);
    if (border.lineStyle == x::xlDot) pen.setStyle(Qt::DotLine);
    return pen;
}

}  // namespace

SheetPicture::SheetPicture(const x::Worksheet& sheet) : sheet_(sheet) {
    ensureApplication();
    auto [lastRow, lastColumn] = sheet.lastCell();
    // A picture can reach beyond the last cell, so the cell under its lower right corner widens
    // the range: with the last cell in row 5 and a picture ending in row 12, 12 rows are drawn.
    for (const x::Picture& picture : sheet.pictures()) {
        const x::Worksheet::Rect rect = sheet.pictureRect(picture);
        const x::Anchor end = sheet.anchorAt(rect.left + rect.width, rect.top + rect.height);
        lastRow = std::max(lastRow, end.row);
        lastColumn = std::max(lastColumn, end.column);
    }
    // At least 1, so that an empty sheet still gives an image; a sheet of 200 rows is cut to 80.
    rows_ = std::clamp(lastRow, 1, kMaxRows);
    columns_ = std::clamp(lastColumn, 1, kMaxColumns);
    // QRect::right() is the last pixel inside the cell, so adding 2 leaves one pixel beyond it,
    // where the last cell's right and bottom borders are drawn.
    const QRect last = cellRect(rows_, columns_);
    image_ = QImage(last.right() + 2, last.bottom() + 2, QImage::Format_RGB32);
    image_.fill(Qt::white);

    QPainter painter(&image_);
    // The headers and the grid.
    painter.fillRect(0, 0, image_.width(), kGutterTop, kHeader);
    painter.fillRect(0, 0, kGutterLeft, image_.height(), kHeader);
    QFont headerFont("Liberation Sans");
    headerFont.setPixelSize(11);
    painter.setFont(headerFont);
    for (int c = 1; c <= columns_; ++c) {
        const QRect cell = cellRect(1, c);
        painter.setPen(kGridLine);
        painter.drawLine(cell.left(), 0, cell.left(), image_.height());
        painter.setPen(Qt::darkGray);
        painter.drawText(QRect(cell.left(), 0, cell.width(), kGutterTop), Qt::AlignCenter,
                         QString::fromStdString(x::columnName(c)));
    }
    for (int r = 1; r <= rows_; ++r) {
        const QRect cell = cellRect(r, 1);
        painter.setPen(kGridLine);
        painter.drawLine(0, cell.top(), image_.width(), cell.top());
        painter.setPen(Qt::darkGray);
        painter.drawText(QRect(0, cell.top(), kGutterLeft, cell.height()), Qt::AlignCenter,
                         QString::number(r));
    }

    // The loops below walk over the sheet's own rows, which may go on past the caps, so each cell
    // is tested first.
    auto visible = [this](int row, int column) { return row <= rows_ && column <= columns_; };
    // Fills, then texts (a left-aligned text runs on over empty cells to its right), then
    // borders over both.
    for (const auto& [row, line] : sheet.cellRows())
        for (const auto& [column, cell] : line)
            if (visible(row, column) && x::paletteColour(cell.style.interiorColorIndex))
                painter.fillRect(cellRect(row, column).adjusted(0, 0, 1, 1),
                                 paletteOr(cell.style.interiorColorIndex, Qt::white));
    for (const auto& [row, line] : sheet.cellRows())
        for (const auto& [column, cell] : line) {
            if (!visible(row, column) || cell.value.empty()) continue;
            const x::Style& s = cell.style;
            QString text = QString::fromStdString(x::shownText(cell));
            // The text then stays on one line, and the width measured below is that of this line.
            if (!s.wrapText) text.replace('\n', ' ');
            // For a size of 11 points the line below gives 11 * 4/3 * 0.9 = 13.2, so 13 pixels.
            // The lower limit of 1 is there because Qt takes no pixel size of 0.
            QFont font("Liberation Sans");
            // Calibri, the sheets' font, runs about a tenth narrower than the font drawn here.
            font.setPixelSize(
                std::max(1, static_cast<int>(std::lround(s.fontSize * kPixelsPerPoint * 0.9))));
            font.setBold(s.bold);
            font.setItalic(s.italic);
            painter.setFont(font);
            painter.setPen(paletteOr(s.fontColorIndex, Qt::black));
            int flags = s.wrapText ? Qt::TextWordWrap : Qt::TextSingleLine;
            // General alignment depends on the value: a number goes to the right, anything else to
            // the left.
            const bool number = cell.value.kind == x::CellValue::Kind::Number;
            const int horizontal = s.horizontalAlignment;
            flags |= horizontal == x::xlCenter ? Qt::AlignHCenter
                     : horizontal == x::xlRight || (horizontal == x::xlGeneral && number)
                         ? Qt::AlignRight
                         : Qt::AlignLeft;
            flags |= s.verticalAlignment == x::xlTop      ? Qt::AlignTop
                     : s.verticalAlignment == x::xlCenter ? Qt::AlignVCenter
                                                          : Qt::AlignBottom;
            QRect room = cellRect(row, column);
            // Room is added cell by cell until the text fits, a cell with a value stands in the
            // way or the drawn columns end; a cell that has only a style counts as empty. The 4
            // pixels are the margins taken off when drawing. A text 96 wide wants 100, so a cell
            // of 64 takes in one empty neighbour of 64 and stops at 128.
            if ((flags & Qt::AlignLeft) && !s.wrapText) {
                const int wanted = painter.fontMetrics().horizontalAdvance(text) + 4;
                for (int next = column + 1; room.width() < wanted && next <= columns_; ++next) {
                    const x::Cell* neighbour = sheet.cell(row, next);
                    if (neighbour && !neighbour->value.empty()) break;
                    room.setRight(cellRect(row, next).right());
                }
            }
            // The clip cuts off a text that does not fit instead of letting it run over a filled
            // neighbour; restore() lifts it again for the next cell.
            painter.save();
            painter.setClipRect(room);
            painter.drawText(room.adjusted(2, 1, -2, -1), flags, text);
            painter.restore();
        }
    for (const auto& [row, line] : sheet.cellRows())
        for (const auto& [column, cell] : line) {
            if (!visible(row, column)) continue;
            // One pixel larger, so the right and bottom edges fall, up to rounding, on the left
            // and top edges of the next cells, and borders between neighbours share a line.
            const QRect r = cellRect(row, column).adjusted(0, 0, 1, 1);
            const struct {
                const x::Border& border;
                QLine line;
            } edges[] = {{cell.style.left, {r.topLeft(), r.bottomLeft()}},
                         {cell.style.top, {r.topLeft(), r.topRight()}},
                         {cell.style.bottom, {r.bottomLeft(), r.bottomRight()}},
                         {cell.style.right, {r.topRight(), r.bottomRight()}}};
            for (const auto& edge : edges) {
                if (!edge.border.visible()) continue;
                painter.setPen(borderPen(edge.border));
                painter.drawLine(edge.line);
                // dx() is not 0 for a horizontal edge, whose second line goes 2 pixels down; that
                // of a vertical edge goes 2 pixels to the right.
                if (edge.border.lineStyle == x::xlDouble)
                    painter.drawLine(
                        edge.line.translated(edge.line.dx() ? QPoint(0, 2) : QPoint(2, 0)));
            }
        }

    // Qt finds the image format from the bytes and scales the picture to its rectangle. A picture
    // that cannot be decoded ends the construction with an exception, so no image with a silent
    // gap reaches a test.
    for (const x::Picture& picture : sheet.pictures()) {
        QImage shown;
        if (!shown.loadFromData(reinterpret_cast<const uchar*>(picture.bytes.data()),
                                static_cast<int>(picture.bytes.size())))
            throw std::runtime_error("cannot decode picture \"" + picture.name + "\"");
        painter.drawImage(pictureRect(picture), shown);
    }

    // Only the row needs the test, as column 1 is always drawn; the loop itself stops at the last
    // drawn column.
    if (const auto& filter = sheet.autoFilter(); filter && visible(filter->top, 1))
        for (int c = filter->left; c <= std::min(filter->right, columns_); ++c) {
            const QRect cell = cellRect(filter->top, c);
            const QRect button(cell.right() - 14, cell.bottom() - 14, 13, 13);
            painter.fillRect(button, QColor(0xF0, 0xF0, 0xF0));
            painter.setPen(Qt::gray);
            painter.drawRect(button);
            painter.setBrush(Qt::darkGray);
            // The arrow points down: its tip lies 2 pixels below the centre and its base 1 pixel
            // above it.
            const QPoint tip = button.center() + QPoint(0, 2);
            const QPoint arrow[] = {tip + QPoint(-3, -3), tip + QPoint(3, -3), tip};
            painter.drawPolygon(arrow, 3);
            painter.setBrush(Qt::NoBrush);
        }
    // The frozen panes' edges.
    painter.setPen(QPen(Qt::darkGray, 1));
    // The line goes along the top of the first row that scrolls, so that row must be drawn too:
    // with 1 frozen row it is the top of row 2. Columns follow the same rule.
    if (sheet.frozenRows() > 0 && sheet.frozenRows() < rows_) {
        const int y = cellRect(sheet.frozenRows() + 1, 1).top();
        painter.drawLine(kGutterLeft, y, image_.width(), y);
    }
    if (sheet.frozenColumns() > 0 && sheet.frozenColumns() < columns_) {
        const int left = cellRect(1, sheet.frozenColumns() + 1).left();
        painter.drawLine(left, kGutterTop, left, image_.height());
    }
}

// Column widths are not in points and go through columnWidthToPoints() first. A row that starts at
// 30 points and is 15 high begins at pixel 20 + 40 = 60 and is 20 high. Cells past the caps get a
// rectangle too, outside the image.
QRect SheetPicture::cellRect(int row, int column) const {
    const double left = sheet_.columnLeft(column) * kPixelsPerPoint;
    const double top = sheet_.rowTop(row) * kPixelsPerPoint;
    const double width = x::columnWidthToPoints(sheet_.columnWidth(column)) * kPixelsPerPoint;
    const double height = sheet_.rowHeight(row) * kPixelsPerPoint;
    return QRect(kGutterLeft + static_cast<int>(std::lround(left)),
                 kGutterTop + static_cast<int>(std::lround(top)),
                 static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
}

QRect SheetPicture::pictureRect(const x::Picture& picture) const {
    const x::Worksheet::Rect rect = sheet_.pictureRect(picture);
    return QRect(kGutterLeft + static_cast<int>(std::lround(rect.left * kPixelsPerPoint)),
                 kGutterTop + static_cast<int>(std::lround(rect.top * kPixelsPerPoint)),
                 static_cast<int>(std::lround(rect.width * kPixelsPerPoint)),
                 static_cast<int>(std::lround(rect.height * kPixelsPerPoint)));
}

// The tolerance holds for each channel by itself: with 40 around 0xFF0000, a pixel of 220, 30, 30
// matches and one of 200, 0, 0 does not.
bool SheetPicture::shows(const QRect& area, uint32_t rgb, int tolerance) const {
    const QColor wanted = QColor::fromRgb(rgb);
    // Keeps the loops on pixels that exist. An area wholly outside the image becomes empty, and
    // the answer is false.
    const QRect inside = area.intersected(image_.rect());
    // In the inner loop x is the pixel's column and hides the namespace alias x.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor seen = image_.pixelColor(x, y);
            if (std::abs(seen.red() - wanted.red()) <= tolerance &&
                std::abs(seen.green() - wanted.green()) <= tolerance &&
                std::abs(seen.blue() - wanted.blue()) <= tolerance)
                return true;
        }
    return false;
}

// The name alone decides the file, so a second picture saved under the same name in the same
// folder replaces the first.
std::filesystem::path SheetPicture::save(const std::string& name) const {
    const std::filesystem::path file = artefactFolder() / (name + ".png");
    if (!image_.save(QString::fromStdString(file.string()), "PNG"))
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

}  // namespace testing_support
