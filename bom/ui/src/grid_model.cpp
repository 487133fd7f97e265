/*
 * Presents the session's grid to a Qt table view and paints its cells. The model keeps no cell
 * texts of its own: data() reads them from the grid at each call and takes color and font from the
 * row's tag tail, and the delegate asks for them by role. A rebuild belongs between beginBuild()
 * and endBuild(), which hide the rows meanwhile and then convert the thumbnails for painting.
 * Edits go through the model's methods so that a repaint follows.
 */
#include "bom_ui/grid_model.h"

#include <QPainter>

#include "bom_ui/pictures.h"
#include "myfunctions/colors.h"

namespace strukton {
namespace {

// Both pictures are loaded at the first call and kept, so repainting marked rows does not load
// them again. A name other than PartHidden gives the removed picture.
const platform::image::Image& overlay(const char* name) {
    static const platform::image::Image hidden = toImage(StruktonPicture("PartHidden"));
    static const platform::image::Image removed = toImage(StruktonPicture("PartRemoved"));
    return std::string_view(name) == "PartHidden" ? hidden : removed;
}

}  // namespace

BomGridModel::BomGridModel(bom::BomSession& session, const bom::ThumbnailList& thumbnails,
                           QObject* parent)
    : QAbstractTableModel(parent), session_(session), thumbnails_(thumbnails) {}

// The table is flat, so a valid parent has no rows. While frozen_ is set there are none either,
// which keeps the view away from a grid being rebuilt.
int BomGridModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || frozen_) return 0;
    return static_cast<int>(session_.grid.rowCount());
}

int BomGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : bom::kCellCount;
}

QVariant BomGridModel::data(const QModelIndex& index, int role) const {
    // An index from before the grid shrank is turned away here, before it can reach past the last
    // row.
    if (!index.isValid() || frozen_ || index.row() >= rowCount()) return {};
    const bom::BomGrid& grid = session_.grid;
    const std::string_view tail = grid.cell(index.row(), bom::kTagTailCell);
    switch (role) {
        case Qt::DisplayRole: {
            // This cell holds the key that cellPicture() looks up, not a text to show.
            if (index.column() == bom::FieldImage) return {};
            const std::string_view text = grid.cell(index.row(), index.column());
            return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        }
        case PictureRole:
            if (index.column() != bom::FieldImage || !drawPictures_) return {};
            return cellPicture(index.row());
        case BoldRole:
            return bom::contains(tail, "*P");
        case StrikeOutRole:
            return bom::contains(tail, bom::kRemovedTag);
        case Qt::ForegroundRole:
            return cellColor(index.row());
        default:
            return {};
    }
}

// The last test that matches wins, so their order is their rank. A row with a shown hidden mark
// and the removed tag turns silver first and ends up red.
QColor BomGridModel::cellColor(int row) const {
    const std::string_view tail = session_.grid.cell(row, bom::kTagTailCell);
    uint32_t color = 0;  // black
    if (bom::contains(tail, "*P") && needWeightRefresh_) color = kRed;
    if (bom::contains(tail, bom::kHiddenTag) && session_.index.showsHiddenMark(tail))
        color = kSilver;
    if (bom::contains(tail, bom::kNeedRefreshTag)) color = kRed;
    if (bom::contains(tail, bom::kRemovedTag)) color = kRed;
    return MyFunctions::WindowsColor(color);
}

QImage BomGridModel::cellPicture(int row) const {
    const bom::BomGrid& grid = session_.grid;
    const int picture = thumbnails_.pictureIndex(std::string(grid.cell(row, bom::FieldImage)),
                                                 std::string(grid.cell(row, bom::FieldMirror)));
    const std::string_view tail = grid.cell(row, bom::kTagTailCell);
    const bool hidden = session_.index.showsHiddenMark(tail);
    const bool removed = bom::contains(tail, bom::kRemovedTag);
    // With 12 thumbnails, 0 to 11 are known, while -1 or 12 falls back to ImageNo. The test also
    // guards the access to thumbnails() below, so both lists must match in length, as endBuild()
    // leaves them.
    const bool known = picture >= 0 && picture < static_cast<int>(thumbImages_.size());
    // Unmarked rows take the image converted in advance; marked ones are composed anew at each
    // request.
    if (!hidden && !removed) return known ? thumbImages_[picture] : StruktonPicture("ImageNo");
    const platform::image::Image base =
        known ? thumbnails_.thumbnails()[picture] : toImage(StruktonPicture("ImageNo"));
    return toQImage(
        bom::cellPicture(base, hidden, removed, overlay("PartHidden"), overlay("PartRemoved")));
}

// The flag changes inside the reset, so the view drops its old indexes and finds no rows until
// endBuild() is called.
void BomGridModel::beginBuild() {
    beginResetModel();
    frozen_ = true;
    endResetModel();
}

void BomGridModel::endBuild() {
    beginResetModel();
    frozen_ = false;
    // Converted in the order of thumbnails(), so that one index fits both lists. A thumbnail added
    // later stays unknown to cellPicture() until the next build.
    thumbImages_.clear();
    thumbImages_.reserve(thumbnails_.thumbnails().size());
    for (const auto& thumb : thumbnails_.thumbnails())
        thumbImages_.push_back(toQImage(thumb));
    endResetModel();
}

void BomGridModel::setDrawPictures(bool draw) {
    if (draw == drawPictures_) return;
    drawPictures_ = draw;
    repaintAll();
}

void BomGridModel::setNeedWeightRefresh(bool need) {
    if (need == needWeightRefresh_) return;
    needWeightRefresh_ = need;
    repaintAll();
}

// With no rows, as during a build, nothing is emitted, since the last row would be -1. For 40 rows
// the notice runs to row 39.
void BomGridModel::repaintAll() {
    // One notice for the whole grid: the view repaints what it shows, whatever the row count.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void BomGridModel::replaceRecord(size_t line, std::string text) {
    session_.replaceRecord(line, std::move(text));
    repaintAll();
}

void BomGridModel::insertRecord(size_t line, std::string text) {
    session_.insertRecord(line, std::move(text));
    repaintAll();
}

void BomGridModel::removeRecord(size_t line) {
    session_.removeRecord(line);
    repaintAll();
}

// A cell out of range is ignored without notice, and during a build that applies to each row.
void BomGridModel::setCell(int row, int column, std::string text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= bom::kCellCount) return;
    session_.grid.setCell(row, column, text);
    // A tag tail decides how the whole row is drawn.
    const int first = column == bom::kTagTailCell ? 0 : column;
    const int last = column == bom::kTagTailCell ? columnCount() - 1 : column;
    emit dataChanged(index(row, first), index(row, last));
}

void BomGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const QRect cell = option.rect;
    painter->save();
    // Keeps a long text from running into the next cell; restore() lifts the clip again.
    painter->setClipRect(cell);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->fillRect(cell, selected ? option.palette.color(QPalette::Highlight)
                                     : MyFunctions::WindowsColor(kGridBackground));
    if (index.column() == bom::FieldImage) {
        const QImage picture = index.data(BomGridModel::PictureRole).value<QImage>();
        if (!picture.isNull()) painter->drawImage(cell, picture);  // stretched to the cell
    } else {
        QFont font = option.font;
        font.setBold(index.data(BomGridModel::BoldRole).toBool());
        font.setStrikeOut(index.data(BomGridModel::StrikeOutRole).toBool());
        painter->setFont(font);
        QColor color = index.data(Qt::ForegroundRole).value<QColor>();
        // Only black gives way to the highlight text color, so red and silver still show on a
        // selected row.
        if (selected && color == Qt::black) color = option.palette.color(QPalette::HighlightedText);
        painter->setPen(color);
        // In a cell at (100, 200) of 120 x 60 pixels the text starts at (108, 241), with 112 x 19
        // left for it. In a row 41 pixels high or less the clip hides it.
        painter->drawText(cell.adjusted(8, 41, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                          index.data(Qt::DisplayRole).toString());
    }
    painter->restore();
}

}  // namespace strukton
