#pragma once
// The compare windows: TFormCompare lists the result of a comparison (one row per part with its
// mark icon, name, new/old quantities and materials) with a legend and a filter that keeps the
// changed rows; TFormCompareDetails shows both sides of one part with its pictures, drawing, 3D
// data and comment.

#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QWidget>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bom/compare.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTableView;
class TColorButton;
class TOutlookBtn;

namespace strukton {

class TForm1;
class TFormCompareDetails;

// The compare icons by name: the marks ("io", "quantity", ..., "quantitymaterialchangedname",
// "added", "deleted", "variant"), their inactive forms ("io_gray", ..., "variant_gray"), the
// filter button ("filter_differences", "filter_differences_active") and the picture box's
// placeholder "part_does_not_exist". A null image for other names.
QImage ComparePicture(const QString& name);

// The result rows of a comparison as the grid lists them, with or without the filter that keeps
// only marked rows. Setting the result or the filter is one model reset.
class CompareModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setResult(std::shared_ptr<const bom::CompareResult> result);
    const bom::CompareResult* result() const { return result_.get(); }
    void setFilter(bool differencesOnly);
    bool filter() const { return filter_; }

    // The result row behind a grid row; nullptr when there is none.
    const bom::CompareRow* rowAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void refill();
    std::shared_ptr<const bom::CompareResult> result_;
    std::vector<uint32_t> listed_;  // result rows shown, in order
    bool filter_ = false;
};

// Paints the grid's cells: the mark icon in column 0, text 8 pixels in and 2 down, the quantities
// centred.
class CompareCellPainter : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

class TFormCompare : public QWidget {
    Q_OBJECT
public:
    explicit TFormCompare(TForm1& main);
    ~TFormCompare() override;

    // The show step after a comparison: the result, the old container's name (with its leading
    // blank) and the old BOM's date text.
    void FormShow(std::shared_ptr<const bom::CompareResult> result, const std::string& modellName,
                  const std::string& erstellDatum);

    void FilterHintsBtnClick();
    void DoFilter();
    void StringGrid1Click();
    void StringGrid1DblClick();
    void FitCompareColumns();
    void CloseBtnClick();
    // The compare report: the rows as the grid lists them (the filter applied) into a new
    // workbook handed to the spreadsheet program.
    void SendToExcelBtnClick();

    CompareModel* model() const { return model_; }
    bool FilterDifferences = false;

    QLabel* Label2 = nullptr;
    QLabel* ModellName = nullptr;
    QLabel* ErstellDatum = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    TOutlookBtn* FilterHintsBtn = nullptr;
    TOutlookBtn* SendToExcelBtn = nullptr;
    QTableView* StringGrid1 = nullptr;
    TColorButton* CloseBtn = nullptr;
    QLabel* Logo = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Details1 = nullptr;
    TFormCompareDetails* FormCompareDetails = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormClose();
    // The window's size and the grid's column widths into the main window's settings.
    void recordSizes();

    TForm1& main_;
    CompareModel* model_ = nullptr;
    std::string oldContainerName_;
    bool shownOnce_ = false;
};

class TFormCompareDetails : public QDialog {
    Q_OBJECT
public:
    explicit TFormCompareDetails(QWidget* parent = nullptr);

    // The two sides of a result row; each side's files lie in its BOM folder, the viewers in the
    // loaded BOM's folder (`viewerFolder`).
    struct Side {
        std::string bomName;  // with its leading blank
        bom::DetailsSide details;
    };
    void fill(const std::string& mark, const Side& newSide, const Side& oldSide,
              const std::filesystem::path& viewerFolder);

    void EnlargeImageNewClick(QPushButton* pressed);
    void Btn2DNewClick(QPushButton* pressed);
    void Btn3DNewClick(QPushButton* pressed);
    void BtnCommentNewClick(QPushButton* pressed);

    // Fits a picture file into the 130 x 88 box; the placeholder when it cannot be loaded.
    static QImage fittedPicture(const std::filesystem::path& file);

    struct SideControls {
        QLabel* BOMName = nullptr;
        QLineEdit* EditPartName = nullptr;
        QLineEdit* EditAnzahl = nullptr;
        QLineEdit* EditWeight = nullptr;
        QLineEdit* EditMaterial = nullptr;
        QLabel* Image = nullptr;
        QLabel* ImagePfad = nullptr;  // hidden: the side's file stem
        QPushButton* EnlargeImage = nullptr;
        QPushButton* Btn2D = nullptr;
        QPushButton* Btn3D = nullptr;
        QPushButton* BtnComment = nullptr;
    };
    SideControls New, Old;
    std::array<QLabel*, 8> markIcons{};  // Image3 to Image10
    TColorButton* CloseBtn = nullptr;

protected:
    void done(int result) override;

private:
    QWidget* makeSide(const QString& title, SideControls& side, const QString& suffix);
    void fillSide(SideControls& side, const Side& from);
    void reset();
    const SideControls& sideOf(QPushButton* pressed) const;

    std::filesystem::path viewerFolder_;
};

}  // namespace strukton
