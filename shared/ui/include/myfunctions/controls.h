#pragma once
// Helpers for list boxes, grids, edit fields, forms and button pictures.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>
#include <QStyledItemDelegate>
#include <initializer_list>

class QComboBox;
class QLineEdit;
class QListWidget;
class QTableView;
class QTableWidget;
class QWidget;

namespace MyFunctions {

// Moves the selected entry one place up (down); it stays selected. Nothing happens for the first
// (last) entry or without a selection.
void ListBoxMoveUp(QListWidget* listBox);
void ListBoxMoveDown(QListWidget* listBox);

// Empties every cell, the header cells included; the numbers of rows and columns stay.
void ClearStringGrid(QTableWidget* grid);

// A table view set up as the forms' string grids are: whole rows selected (one, or a range with
// `range`), no editing, no row header, rows 22 pixels high, no horizontal scroll bar (the form
// fits the columns), and a context menu that the form shows itself.
void SetUpStringGrid(QTableView* grid, bool range = false);

// Column 0 takes the width that the other columns (given in order from column 1) leave in the
// grid's visible area; that area is narrower while the vertical scroll bar shows. The other
// columns take their widths as given, also below the header's usual smallest section.
void FitGridColumns(QTableView* grid, std::initializer_list<int> otherWidths);

// The width of a grid's text column: at least `least`, wider where its header or a cell's text
// needs more in the grid's font (a date in the system's long format, a long user name).
int TextColumnWidth(const QTableView* grid, int column, int least);

// A grid column that shows a picture in place of its text: the cell's QImage (decoration role)
// centred on the cell's background.
class PictureCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The width of a column that shows pictures of that width whole: its cells give up the
    // grid line.
    static int ColumnWidth(const QTableView* grid, int pictureWidth);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// The combo box's drop-down list at least as wide as its widest entry, now and whenever its
// entries change, so that the list shows every entry whole where the box itself is narrower.
void DropDownShowsEntriesWhole(QComboBox* box);

// Inserts Text at the caret and puts the caret right behind it.
void InsertTextAtCaret(QLineEdit* edit, const QString& text);

// True when the mouse cursor is over the form, its frame included; the pixel just right of or
// just below the form counts too.
bool IsCursorOverForm(const QWidget* form);

// Keeps the form above other programs' windows, or not. A form that has a native window keeps it
// (its id, place and contents): only the window system's stacking style changes.
void SetStayOnTop(QWidget* form, bool on);

// The bitmap becomes the icon's size and shows the icon drawn at 0, 0 on white.
void IconToBitmap(const QIcon& icon, QImage& bitmap);

// The desktop's icon for the file (null when the desktop has none).
QIcon GetFileIcon(const QString& path);

// Every pixel of the bottom-left pixel's colour gets Color (inner pixels of that colour too), then
// the bitmap is resampled to Width x Height with the Lanczos3 filter and becomes 24 bits per
// pixel. An empty bitmap or a size below 1 gives an empty bitmap.
void RecolorAndResize(QImage& bitmap, int width, int height, const QColor& color);

}  // namespace MyFunctions
