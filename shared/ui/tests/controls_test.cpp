/*
 * Runs the control helpers on real Qt widgets and images and compares the texts, geometry and
 * pixels that come out. The widget tests call testApplication() before they build anything, since
 * a QWidget cannot exist without a QApplication. The picture tests follow one path: a grid gets a
 * delegate for one column and an image as an item's decoration, is shown, has its columns fitted,
 * and is then grabbed so that its drawn pixels can be read. The recolouring test works on plain
 * images and relies on the bottom left pixel naming the colour to replace.
 */
#include "myfunctions/controls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QTableWidget>

#include "myfunctions/colors.h"
#include "qt_app.h"

using namespace MyFunctions;

namespace {

// Reads the rows from top to bottom, so that one comparison shows a wrong order as well as a lost
// or doubled entry.
QStringList entries(const QListWidget& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

}  // namespace

// Moving row 1 up turns a, b, c into b, a, c and the selection follows to row 0. A move past
// either end, or with no row selected (-1), must leave the list and the selection as they were.
TEST(Controls, ListBoxMoves) {
    testApplication();
    struct Case {
        int selected;
        bool up;
        QStringList expected;
        int selectedAfter;
    } cases[] = {
        {1, true, {"b", "a", "c"}, 0},   {0, true, {"a", "b", "c"}, 0},
        {1, false, {"a", "c", "b"}, 2},  {2, false, {"a", "b", "c"}, 2},
        {-1, true, {"a", "b", "c"}, -1}, {-1, false, {"a", "b", "c"}, -1},
    };
    for (const auto& c : cases) {
        QListWidget list;
        list.addItems({"a", "b", "c"});
        list.setCurrentRow(c.selected);
        c.up ? ListBoxMoveUp(&list) : ListBoxMoveDown(&list);
        EXPECT_EQ(entries(list), c.expected) << c.selected << c.up;
        EXPECT_EQ(list.currentRow(), c.selectedAfter) << c.selected << c.up;
        // With no selection there is no item to ask: item(-1) is null.
        if (c.selectedAfter >= 0) {
            EXPECT_TRUE(list.item(c.selectedAfter)->isSelected());
        }
    }
}

TEST(Controls, ClearStringGridKeepsItsSize) {
    testApplication();
    QTableWidget grid(3, 2);
    grid.setHorizontalHeaderLabels({"Nr", "Name"});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            grid.setItem(r, c, new QTableWidgetItem("x"));
    ClearStringGrid(&grid);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.columnCount(), 2);
    // The cells must still hold items, with empty texts: item() returns null for a cell whose item
    // was removed, and this loop dereferences it.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(grid.item(r, c)->text(), "");
    // The header texts are cleared along with the cells.
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), "");
}

TEST(Controls, InsertTextAtCaret) {
    testApplication();
    QLineEdit edit("Mller");
    edit.setCursorPosition(1);
    InsertTextAtCaret(&edit, "UE");
    EXPECT_EQ(edit.text(), "MUEller");
    EXPECT_EQ(edit.cursorPosition(), 3);
    // Position 7 is the end of "MUEller", so this covers appending; the two new characters take
    // the caret to 9.
    edit.setCursorPosition(7);
    InsertTextAtCaret(&edit, "SS");
    EXPECT_EQ(edit.text(), "MUEllerSS");
    EXPECT_EQ(edit.cursorPosition(), 9);
}

TEST(Controls, IsCursorOverFormCountsTheEdges) {
    testApplication();
    QWidget form;
    form.setGeometry(100, 100, 200, 100);
    form.show();
    QApplication::processEvents();
    // Read after the events have run, so that the frame around the shown window is counted where
    // there is one.
    const QRect r = form.frameGeometry();
    // QRect::right() is left + width - 1, so left + width already lies one pixel outside the
    // frame. That pixel still counts as over the form; the next one does not. On the left there is
    // no such extra pixel.
    struct Case {
        QPoint cursor;
        bool over;
    } cases[] = {
        {r.topLeft(), true},
        {QPoint(r.left() + r.width(), r.top() + r.height()), true},  // just right and below
        {QPoint(r.left() + r.width() + 1, r.top()), false},
        {QPoint(r.left() - 1, r.top()), false},
    };
    for (const auto& c : cases) {
        QCursor::setPos(c.cursor);
        // The window system may report the new cursor position late. Without this wait the check
        // could still see the previous case's position; after 50 rounds it goes on regardless.
        for (int i = 0; i < 50 && QCursor::pos() != c.cursor; ++i)
            QApplication::processEvents();
        EXPECT_EQ(IsCursorOverForm(&form), c.over) << c.cursor.x() << "," << c.cursor.y();
    }
}

TEST(Controls, IconToBitmap) {
    testApplication();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    QImage bitmap;
    IconToBitmap(QIcon(pixmap), bitmap);
    EXPECT_EQ(bitmap.size(), QSize(16, 16));
    // QColor built from a QRgb ignores the alpha byte, so this compares red, green and blue alone.
    EXPECT_EQ(QColor(bitmap.pixel(8, 8)), QColor(Qt::red));
}

TEST(Controls, RecolorAndResizeChangesOnlyTheKeyColour) {
    testApplication();
    QImage icon(10, 10, QImage::Format_RGB32);
    icon.fill(Qt::white);
    for (int y = 3; y < 7; ++y)
        for (int x = 3; x < 7; ++x)
            icon.setPixel(x, y, qRgb(200, 0, 0));
    // The key colour is matched pixel by pixel, not as a connected background, so this enclosed
    // white pixel has to turn blue as well.
    icon.setPixel(5, 5, qRgb(255, 255, 255));  // inside the picture, in the key colour
    // The function overwrites its argument; the copy keeps the original for the comparison below.
    QImage same = icon;
    RecolorAndResize(same, 10, 10, QColor(0, 0, 255));
    EXPECT_EQ(same.format(), QImage::Format_RGB888);
    EXPECT_EQ(same.size(), QSize(10, 10));
    EXPECT_EQ(same.pixel(0, 9), qRgb(0, 0, 255));
    EXPECT_EQ(same.pixel(0, 0), qRgb(0, 0, 255));
    // At the same size the filter keeps every pixel: only the key colour has changed, inside the
    // picture too.
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const QRgb expected =
                icon.pixel(x, y) == qRgb(255, 255, 255) ? qRgb(0, 0, 255) : icon.pixel(x, y);
            ASSERT_EQ(same.pixel(x, y), expected) << x << "," << y;
        }
    }

    QImage resized = icon;
    // Scaling blends neighbouring pixels, so no exact colours are expected here, just the size.
    RecolorAndResize(resized, 32, 24, QColor(0, 128, 0));
    EXPECT_EQ(resized.size(), QSize(32, 24));

    // Key and replacement are the same colour, which leaves the resampling alone to be judged.
    // Shrinking 16 to 7 across and stretching 16 to 40 down must not shift a flat colour, even at
    // the borders.
    QImage uniform(16, 16, QImage::Format_RGB32);
    uniform.fill(qRgb(10, 200, 30));
    RecolorAndResize(uniform, 7, 40, QColor(10, 200, 30));
    for (int y = 0; y < uniform.height(); ++y)
        for (int x = 0; x < uniform.width(); ++x)
            ASSERT_EQ(uniform.pixel(x, y), qRgb(10, 200, 30)) << x << "," << y;

    QImage empty;
    RecolorAndResize(empty, 10, 10, Qt::blue);
    EXPECT_TRUE(empty.isNull());
    // A valid picture with a width of 0 ends as a null image, just like an empty source.
    QImage zero = icon;
    RecolorAndResize(zero, 0, 10, Qt::blue);
    EXPECT_TRUE(zero.isNull());
}

TEST(WindowsColor, RedIsTheLowByte) {
    // 0xF5F7F4 splits into blue F5, green F7 and red F4, the reverse of QColor's argument order.
    EXPECT_EQ(MyFunctions::WindowsColor(0xF5F7F4), QColor(0xF4, 0xF7, 0xF5));
    EXPECT_EQ(MyFunctions::WindowsColor(0x5151FF), QColor(0xFF, 0x51, 0x51));
    EXPECT_EQ(MyFunctions::WindowsColorNumber(QColor(0xF4, 0xF7, 0xF5)), 0xF5F7F4u);
}

// Column 0 takes what the others leave of the visible area, also after the scroll bar comes.
TEST(Controls, FitGridColumnsAndPictureCells) {
    testApplication();
    QTableWidget grid(3, 4);
    grid.resize(400, 120);
    grid.setItemDelegateForColumn(2, new PictureCellDelegate(&grid));
    QImage red(6, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    auto* item = new QTableWidgetItem("hidden text");
    item->setData(Qt::DecorationRole, red);
    grid.setItem(1, 2, item);
    grid.show();
    // The widths belong to columns 1, 2 and 3. Column 0 gets the rest, hence the 70 = 50 + 20 + 0
    // below.
    FitGridColumns(&grid, {50, 20, 0});
    EXPECT_EQ(grid.columnWidth(0) + 70, grid.viewport()->width());
    EXPECT_EQ(grid.columnWidth(1), 50);
    EXPECT_EQ(grid.columnWidth(3), 0);
    const int withoutBar = grid.viewport()->width();
    grid.setRowCount(40);
    // Forcing the bar makes the viewport narrower for certain, so the second fit has to shrink
    // column 0.
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QApplication::processEvents();
    FitGridColumns(&grid, {50, 20, 0});
    EXPECT_LT(grid.viewport()->width(), withoutBar);
    EXPECT_EQ(grid.columnWidth(0) + 70, grid.viewport()->width());

    const QImage shown = grid.viewport()->grab().toImage();
    // visualRect() gives viewport coordinates, which match the grabbed image because the viewport
    // itself was grabbed.
    const QRect cell = grid.visualRect(grid.model()->index(1, 2));
    EXPECT_EQ(QColor(shown.pixel(cell.center())), QColor(Qt::red));
}

// A picture column of a string grid shows its whole picture, and the columns after it stay in
// the visible area.
TEST(Controls, PictureColumnShowsTheWholePicture) {
    testApplication();
    QTableWidget grid(2, 4);
    SetUpStringGrid(&grid);
    grid.resize(300, 100);
    grid.setItemDelegateForColumn(2, new PictureCellDelegate(&grid));
    QImage picture(20, 20, QImage::Format_RGB32);  // a blue frame around red
    picture.fill(Qt::blue);
    for (int y = 1; y < 19; ++y)
        for (int x = 1; x < 19; ++x)
            picture.setPixelColor(x, y, Qt::red);
    auto* item = new QTableWidgetItem;
    item->setData(Qt::DecorationRole, picture);
    grid.setItem(1, 2, item);
    grid.show();
    const int pictureColumn = PictureCellDelegate::ColumnWidth(&grid, 20);
    FitGridColumns(&grid, {50, pictureColumn, 0});
    QApplication::processEvents();
    EXPECT_EQ(grid.columnWidth(2), pictureColumn);
    EXPECT_EQ(grid.columnWidth(0) + 50 + pictureColumn, grid.viewport()->width());

    const QImage shown = grid.viewport()->grab().toImage();
    // Blue is counted over the whole viewport, so a cut edge lowers the number and a second copy
    // raises it.
    int frame = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            frame += QColor(shown.pixel(x, y)) == QColor(Qt::blue);
    // The outline of a 20 by 20 square has 4 * 20 - 4 = 76 pixels, as each corner belongs to two
    // sides.
    EXPECT_EQ(frame, 4 * 19);
}

// A picture with transparent parts (a round status icon) shows once, centred on the cell's
// background: nothing of the cell's picture is drawn a second time beside it.
TEST(Controls, PictureCellShowsItsPictureOnce) {
    testApplication();
    QTableWidget grid(2, 3);
    SetUpStringGrid(&grid);
    grid.resize(300, 100);
    grid.setItemDelegateForColumn(1, new PictureCellDelegate(&grid));
    QImage picture(20, 20, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // A disc of radius 6 around (10, 10) covers 4 to 16 in both directions, leaving a transparent
    // margin on all sides.
    for (int y = 3; y < 17; ++y)
        for (int x = 3; x < 17; ++x)
            if ((x - 10) * (x - 10) + (y - 10) * (y - 10) <= 36)
                picture.setPixelColor(x, y, Qt::blue);
    auto* item = new QTableWidgetItem("new-yes");
    item->setData(Qt::DecorationRole, picture);
    grid.setItem(1, 1, item);
    grid.show();
    FitGridColumns(&grid, {PictureCellDelegate::ColumnWidth(&grid, 20), 0});
    QApplication::processEvents();

    const QImage shown = grid.viewport()->grab().toImage();
    const QRect cell = grid.visualRect(grid.model()->index(1, 1));
    // Equal widths let the loop use the cell's x as the picture's x. The cell may be higher, which
    // the top offset makes up for.
    ASSERT_EQ(cell.width(), picture.width());
    ASSERT_GE(cell.height(), picture.height());
    // The picture is transparent at its corners, so the cell's corner shows the plain background.
    const QColor background = shown.pixelColor(cell.topLeft());
    const int top = (cell.height() - picture.height()) / 2;
    int wrong = 0;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) {
            // The row test comes first, so pixelColor() is not asked for a row outside the
            // picture.
            const bool inPicture = y >= top && y < top + picture.height() &&
                                   picture.pixelColor(x, y - top).alpha() > 0;
            wrong += shown.pixelColor(cell.left() + x, cell.top() + y) !=
                     (inPicture ? QColor(Qt::blue) : background);
        }
    EXPECT_EQ(wrong, 0);
}
