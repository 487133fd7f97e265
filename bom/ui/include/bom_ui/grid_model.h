#pragma once
// The BOM grid on screen: a table model over the session's grid (one row per built row, the 13
// fields and the hidden tag tail), and the delegate that paints a cell as the grid draws it:
// the thumbnail with its marks in column 0, the text 8 pixels right of and 41 pixels below the
// cell's corner, bold for products, silver for hidden parts, red for rows to rebuild, red and
// struck out for removed rows.
//
// Record edits of other windows go through this model, so the record index and the painted rows
// stay current: replaceRecord, insertRecord, removeRecord, setCell.

#include <QAbstractTableModel>
#include <QImage>
#include <QStyledItemDelegate>
#include <vector>

#include "bom/build.h"
#include "bom/thumbnails.h"

namespace strukton {

class BomGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        PictureRole = Qt::UserRole + 1,  // QImage of column 0 (null while pictures are off)
        BoldRole,                        // bool
        StrikeOutRole,                   // bool
    };

    BomGridModel(bom::BomSession& session, const bom::ThumbnailList& thumbnails,
                 QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // While the build runs the grid shows no rows; afterwards the rows of the new build.
    void beginBuild();
    void endBuild();
    bool building() const { return frozen_; }

    // `DoImageFlag`: thumbnails are drawn only while it is set.
    void setDrawPictures(bool draw);
    bool drawPictures() const { return drawPictures_; }
    // `NeedWeightRefresh`: product rows turn red until the next Update BOM.
    void setNeedWeightRefresh(bool need);
    bool needWeightRefresh() const { return needWeightRefresh_; }

    // Record edits between builds (line numbers from 1). Rows are repainted.
    void replaceRecord(size_t line, std::string text);
    void insertRecord(size_t line, std::string text);
    void removeRecord(size_t line);
    // A grid cell changed (the grid of the last build).
    void setCell(int row, int column, std::string text);

    // The picture of a row's image cell: its thumbnail (or the no-image picture) with the hidden
    // and removed marks.
    QImage cellPicture(int row) const;
    // The text colour of a row's cells other than column 0.
    QColor cellColor(int row) const;

    bom::BomSession& session() { return session_; }

    // Repaints every row, after edits made on the session directly (the edits of bom/edits.h).
    void repaintAll();

private:
    bom::BomSession& session_;
    const bom::ThumbnailList& thumbnails_;
    std::vector<QImage> thumbImages_;  // the thumbnails as pictures, converted once per build
    bool frozen_ = false;
    bool drawPictures_ = false;
    bool needWeightRefresh_ = false;
};

// Paints the cells of the BOM grid (`StringGrid1DrawCell`).
class BomGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// Windows colour numbers of the grid.
inline constexpr uint32_t kGridBackground = 16119796;  // near white
inline constexpr uint32_t kSilver = 12632256;
inline constexpr uint32_t kRed = 255;

}  // namespace strukton
