#pragma once
// TFormMatrixBOM, the matrix window: a family of saved BOMs side by side. Five stacked tables
// that scroll sideways together: the column titles, each member's top-product picture and part
// number, the amounts, and the matrix itself (thumbnail, name, one quantity per member, total).
// It adds members, saves and opens family containers, searches the names and writes the part
// matrix to the spreadsheet. It stands in place of the main window while it shows.

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QStyledItemDelegate>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bom/family.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QScrollBar;
class QTableView;
class TColorButton;
class TOutlookBtn;

namespace strukton {

class TForm1;
class ProgressPanel;

// The files the matrix window asks for: a member's container, a family container to open or to
// save.
enum class FamilyFileRequest { InsertBom, OpenFamily, SaveFamily };

// Shows the messages of a family operation in order, at the cursor; true when it succeeded.
bool reportFamilyOutcome(const bom::FamilyOutcome& outcome);

// One of the family's string tables as a view shows it: the cell texts, nothing else.
class MatrixTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    MatrixTableModel(const bom::GridTable& table, QObject* parent);

    // True for a row whose name (column 1) marks a product: it is drawn bold.
    static constexpr int ProductRowRole = Qt::UserRole;

    // After the family changed: one model reset.
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const bom::GridTable& table_;
    std::vector<char> productRows_;
};

// The family's thumbnails by picture name, turned into screen pictures once each, when first
// painted.
class MatrixPictures {
public:
    explicit MatrixPictures(const bom::FamilyBom& family) : family_(family) {}
    // After the family changed.
    void refresh();
    // The thumbnail of that name ("<key>.jpg"); null when there is none.
    const QImage* named(const QString& name) const;

private:
    const bom::FamilyBom& family_;
    QHash<QString, int> index_;
    mutable QHash<int, QImage> converted_;
};

// Paints the cells of one of the five tables.
class MatrixCellPainter : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Table { Titles, TopPictures, TopPartNumbers, Amounts, Matrix };
    MatrixCellPainter(Table table, const MatrixPictures& pictures, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Left offset of a text centred on a 132-pixel column: a half goes to the even neighbour.
    static int centredLeft(int textWidth);

private:
    Table table_;
    const MatrixPictures& pictures_;
    // The view's font, plain and bold, with their metrics: made at the first paint.
    struct Fonts {
        QFont plain, bold;
        QFontMetrics plainMetrics{plain}, boldMetrics{bold};
    };
    mutable std::unique_ptr<Fonts> fonts_;
};

class TFormMatrixBOM : public QWidget {
    Q_OBJECT
public:
    explicit TFormMatrixBOM(TForm1& main);
    ~TFormMatrixBOM() override;

    // The family the window shows.
    bom::FamilyBom family;
    std::filesystem::path FamilyBOMContainerPfad;  // the family container to load
    // Files the user picks (the file dialogs by default); empty: cancelled.
    std::function<std::filesystem::path(FamilyFileRequest, const std::string& proposal)> chooseFile;

    // Shows the window in place of the main window, centred on it (`FormShow`).
    void showInPlaceOfMain();
    // After the family changed: tables, pictures and the window's width follow it.
    void familyChanged();

    // ---- commands ----
    void CompareBtnClick();  // "Insert BOM"
    void OpenBtnClick();
    void LoadFOMBtnClick();
    void SaveProjectBtnClick();
    void SendToExcelBtnClick();
    void SearchBtnClick();
    void StringGrid1Click();
    void ResetListsClick();
    void CloseBtnClick();

    // The matrix row that is current (-1 for none).
    int currentRow() const;

    // ---- controls ----
    QGroupBox* GroupBox1 = nullptr;
    TOutlookBtn* CompareBtn = nullptr;
    TOutlookBtn* OpenBtn = nullptr;
    TOutlookBtn* SaveProjectBtn = nullptr;
    TOutlookBtn* SendToExcelBtn = nullptr;
    TColorButton* SearchBtn = nullptr;
    QLineEdit* Edit1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QTableView* StringGrid2 = nullptr;      // column titles
    QTableView* StringGrid3 = nullptr;      // top-product pictures
    QTableView* StringGrid4 = nullptr;      // top-product part numbers
    QTableView* StringGrid5 = nullptr;      // amounts
    QTableView* StringGrid1 = nullptr;      // the matrix
    QScrollBar* MatrixScrollBar = nullptr;  // the matrix's vertical scroll bar
    TColorButton* CloseBtn = nullptr;
    QLabel* Logo = nullptr;
    ProgressPanel* Progressbar = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* makeTable(MatrixTableModel* model, MatrixCellPainter::Table kind, int rowHeight);
    // `FormPaint`: the places that follow the window's height and the tables' width.
    void FormPaint();
    // The tables' width from the family, and the window as wide as the tables allow.
    void fitWidth();
    void setSearchColor(uint32_t windowsColor);
    void FormClose();
    // The zip work's settings with the progress panel.
    bom::FamilyIo familyIo();
    // Runs `work` with the window's commands disabled.
    void whileBusy(const std::function<void()>& work);

    TForm1& main_;
    MatrixPictures pictures_;
    std::vector<MatrixTableModel*> models_;
    int tableWidth_ = 0;
    bool busy_ = false;
};

}  // namespace strukton
