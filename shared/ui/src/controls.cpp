#include "myfunctions/controls.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTableWidget>
#include <QWidget>
#include <QWindow>

namespace MyFunctions {
void SetStayOnTop(QWidget* form, bool on) {
    if (!form || form->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    QWindow* window = form->windowHandle();
    if (!window || !form->testAttribute(Qt::WA_WState_Created)) {
        form->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        return;
    }
    // QWidget::setWindowFlag would destroy the native window and make a new one: the form would
    // hide, show again placed by its frame instead of its client area, and lose what it had
    // drawn. The window system is told the new style of the window the form has.
    const Qt::WindowFlags flags = form->windowFlags().setFlag(Qt::WindowStaysOnTopHint, on);
    form->overrideWindowFlags(flags);
    window->setFlags(flags);
}

void ListBoxMoveUp(QListWidget* listBox) {
    if (!listBox) return;
    const int i = listBox->currentRow();
    if (i < 1 || !listBox->currentItem() || !listBox->currentItem()->isSelected()) return;
    QListWidgetItem* item = listBox->takeItem(i);
    listBox->insertItem(i - 1, item);
    listBox->setCurrentRow(i - 1);
}

void ListBoxMoveDown(QListWidget* listBox) {
    if (!listBox) return;
    const int i = listBox->currentRow();
    if (i < 0 || i + 1 >= listBox->count() || !listBox->currentItem()->isSelected()) return;
    QListWidgetItem* item = listBox->takeItem(i);
    listBox->insertItem(i + 1, item);
    listBox->setCurrentRow(i + 1);
}

void ClearStringGrid(QTableWidget* grid) {
    if (!grid) return;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QTableWidgetItem* item = grid->item(r, c)) item->setText(QString());
    for (int c = 0; c < grid->columnCount(); ++c)
        if (QTableWidgetItem* item = grid->horizontalHeaderItem(c)) item->setText(QString());
    for (int r = 0; r < grid->rowCount(); ++r)
        if (QTableWidgetItem* item = grid->verticalHeaderItem(r)) item->setText(QString());
}

void SetUpStringGrid(QTableView* grid, bool range) {
    if (!grid) return;
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(range ? QAbstractItemView::ContiguousSelection
                                 : QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
}

void FitGridColumns(QTableView* grid, std::initializer_list<int> otherWidths) {
    if (!grid) return;
    // The header would widen a narrow column to its smallest section and push the last columns
    // out of the visible area.
    QHeaderView* header = grid->horizontalHeader();
    for (int width : otherWidths)
        if (width > 0 && width < header->minimumSectionSize()) header->setMinimumSectionSize(width);
    int column = 1, fixed = 0;
    for (int width : otherWidths) {
        grid->setColumnWidth(column++, width);
        fixed += width;
    }
    grid->setColumnWidth(0, std::max(0, grid->viewport()->width() - fixed));
}

int TextColumnWidth(const QTableView* grid, int column, int least) {
    if (!grid || !grid->model()) return least;
    const QAbstractItemModel* model = grid->model();
    QStyle* style = grid->style();
    // The margins an item view keeps beside a cell's text, and the grid line the cell gives up.
    const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) +
                        (grid->showGrid() ? 1 : 0);
    const QFontMetrics metrics(grid->font());
    int width = least;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString text = model->index(row, column).data().toString();
        if (!text.isEmpty()) width = std::max(width, metrics.horizontalAdvance(text) + margins);
    }
    const QHeaderView* header = grid->horizontalHeader();
    const QString title = model->headerData(column, Qt::Horizontal).toString();
    if (header && !header->isHidden() && !title.isEmpty()) {
        QStyleOptionHeader option;
        option.initFrom(header);
        option.section = column;
        option.text = title;
        option.orientation = Qt::Horizontal;
        option.state |= QStyle::State_Horizontal;
        width = std::max(
            width, style->sizeFromContents(QStyle::CT_HeaderSection, &option, {}, header).width());
    }
    return width;
}

namespace {

// The width of a drop-down list that shows every entry of the box whole: the widest entry, the
// margins an item view keeps around its text, the list's frame and, when the list scrolls, its
// scroll bar.
int DropDownWidthFor(const QComboBox* box) {
    const QAbstractItemView* view = box->view();
    const QFontMetrics metrics(view->font());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i) {
        int width = metrics.horizontalAdvance(box->itemText(i));
        if (!box->itemIcon(i).isNull()) width += box->iconSize().width() + 4;
        widest = std::max(widest, width);
    }
    QStyle* style = view->style();
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    int width = widest + 2 * textMargin + 2 * view->frameWidth();
    if (box->count() > box->maxVisibleItems())
        width += style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    return width;
}

}  // namespace

void DropDownShowsEntriesWhole(QComboBox* box) {
    auto fit = [box] { box->view()->setMinimumWidth(DropDownWidthFor(box)); };
    fit();
    QAbstractItemModel* model = box->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, box, fit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, box, fit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, box, fit);
    QObject::connect(model, &QAbstractItemModel::modelReset, box, fit);
}

int PictureCellDelegate::ColumnWidth(const QTableView* grid, int pictureWidth) {
    return pictureWidth + (grid && grid->showGrid() ? 1 : 0);
}

void PictureCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // The cell's background and selection as the style draws them, without its text and
    // picture: Qt's delegate would lay the picture out a second time, at the cell's left edge.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    background.features &=
        ~(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    const QImage image = index.data(Qt::DecorationRole).value<QImage>();
    if (image.isNull()) return;
    // Centred, with any odd pixel of room on the right and at the bottom: a picture as large as
    // the cell fills it exactly.
    painter->drawImage(QPoint(option.rect.x() + (option.rect.width() - image.width()) / 2,
                              option.rect.y() + (option.rect.height() - image.height()) / 2),
                       image);
}

void InsertTextAtCaret(QLineEdit* edit, const QString& text) {
    if (!edit) return;
    const int p = edit->cursorPosition();
    const QString old = edit->text();
    edit->setText(old.left(p) + text + old.mid(p));
    edit->setCursorPosition(p + int(text.size()));
}

bool IsCursorOverForm(const QWidget* form) {
    if (!form) return false;
    const QPoint c = QCursor::pos();
    const QRect r = form->frameGeometry();
    return r.left() <= c.x() && c.x() <= r.left() + r.width() && r.top() <= c.y() &&
           c.y() <= r.top() + r.height();
}

void IconToBitmap(const QIcon& icon, QImage& bitmap) {
    QSize size =
        icon.availableSizes().isEmpty() ? QSize(32, 32) : icon.availableSizes().constLast();
    bitmap = QImage(size, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    icon.paint(&painter, QRect(QPoint(0, 0), size));
}

QIcon GetFileIcon(const QString& path) {
    QFileIconProvider provider;
    return provider.icon(QFileInfo(path));
}

}  // namespace MyFunctions
