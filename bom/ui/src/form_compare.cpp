/*
 * Shows the result of a BOM comparison as a filterable table and links it to the main window, the
 * details dialog and Excel. FormShow hands the shared result to CompareModel, which keeps a list
 * of indices of the rows to show. Painting, clicks and the Excel report all go through that list,
 * so the filter acts on all of them. The last column takes the width the others leave, and window
 * size and column widths go into the main form's settings once the window has been shown.
 */
#include "bom_ui/form_compare.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "bom/excel_sheets.h"
#include "bom/record.h"
#include "bom_ui/excel_export.h"
#include "bom_ui/form_main.h"
#include "bom_ui/pictures.h"
#include "colorbutton/colorbutton.h"
#include "form_parts.h"
#include "myfunctions/colors.h"
#include "myfunctions/messages.h"
#include "outlookbtn/outlookbtn.h"
#include "platform/desktop.h"
#include "platform/window_class.h"

namespace strukton {
namespace {

constexpr uint32_t kFormColor = 14408667;  // grey 219
constexpr uint32_t kGridColor = 16119796;
// Red sits in the lowest byte of these numbers: 8421376 is 128 * 65536 + 128 * 256, so blue and
// green are 128 and red is 0. Read in the order red, green, blue it would be olive.
constexpr uint32_t kTeal = 8421376;
constexpr int kIconColumnWidth = 20;
// Start widths of columns 0 to 2. Column 3 has none because FitCompareColumns computes it.
constexpr std::array<int, 3> kStartWidths = {kIconColumnWidth, 382, 101};

QLabel* sunkenText(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAutoFillBackground(true);
    return label;
}

}  // namespace

// ---- the model ----

void CompareModel::setResult(std::shared_ptr<const bom::CompareResult> result) {
    // The result and the index list must change within one model reset, since the indices fit only
    // the result they were built from. A null result leaves an empty table. The reset also drops
    // the view's current row.
    beginResetModel();
    result_ = std::move(result);
    refill();
    endResetModel();
}

void CompareModel::setFilter(bool differencesOnly) {
    // The list is rebuilt from the stored result, so switching the filter off brings the hidden
    // rows back without a new comparison. Before the first setResult this just leaves the list
    // empty.
    beginResetModel();
    filter_ = differencesOnly;
    refill();
    endResetModel();
}

void CompareModel::refill() {
    listed_.clear();
    if (!result_) return;
    const auto& rows = result_->rows;
    listed_.reserve(rows.size());
    // Rows before firstListedRow are left out with or without the filter. A difference is a row
    // whose mark starts with '['. Example: with five rows, a first listed row of 1 and such marks
    // in rows 2 and 4, the list is {1, 2, 3, 4} unfiltered and {2, 4} filtered.
    for (size_t r = result_->firstListedRow(); r < rows.size(); ++r)
        if (!filter_ || rows[r].mark.starts_with('[')) listed_.push_back(static_cast<uint32_t>(r));
}

// Translates a table row into a result row: with the list {2, 4}, row 1 gives rows[4]. An invalid
// QModelIndex has row -1 and yields null, so callers may pass currentIndex().row() unchecked.
// Without a result the list is empty, hence result_ is not dereferenced. The pointer belongs to
// the model's result and must not be kept beyond the next setResult.
const bom::CompareRow* CompareModel::rowAt(int row) const {
    if (row < 0 || row >= static_cast<int>(listed_.size())) return nullptr;
    return &result_->rows[listed_[row]];
}

int CompareModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent must report 0.
    return parent.isValid() ? 0 : static_cast<int>(listed_.size());
}

int CompareModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant CompareModel::data(const QModelIndex& index, int role) const {
    const bom::CompareRow* row = rowAt(index.row());
    if (!row) return {};
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case 1:
                return fromStd(row->name);
            case 2:
                return fromStd(row->quantities);
            case 3:
                return fromStd(row->materials);
            default:
                return {};
        }
    }
    // The icon leaves here as a QImage, and CompareCellPainter reads it back with value<QImage>().
    // Another type, such as a QPixmap, would have to be changed in both places.
    if (role == Qt::DecorationRole && index.column() == 0)
        return ComparePicture(QString::fromStdString(bom::markIcon(row->mark)));
    if (role == Qt::UserRole) return fromStd(row->mark);
    return {};
}

QVariant CompareModel::headerData(int section, Qt::Orientation orientation, int role) const {
    static const char* kTitles[] = {"", "Part/Product Name", "New/Old Quantity",
                                    "New/Old Material"};
    // The empty title of column 0 is returned on purpose: the base class would show the section
    // number there instead.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
        return QString(kTitles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- cells ----

void CompareCellPainter::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The cell is painted completely here, without the base delegate, so background, selection
    // colour and text position all have to be handled in this method.
    const QRect cell = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(cell, selected ? option.palette.highlight()
                                     : QBrush(MyFunctions::WindowsColor(kGridColor)));
    if (index.column() == 0) {
        // The 16 x 16 icon with 2 pixels left and 1 above, as copied from (-2, -1, 18, 17).
        const QImage icon = index.data(Qt::DecorationRole).value<QImage>();
        painter->drawImage(cell.topLeft() + QPoint(2, 1), icon);
        return;
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    int left = 8;
    if (index.column() == 2) {
        // Example: in a cell 101 wide, a text of 40 leaves 61, half is 30.5 and the text starts at
        // 30. A text of 38 leaves 63, half is 31.5 and the start is 32.
        const double free = (cell.width() - option.fontMetrics.horizontalAdvance(text)) / 2.0;
        left = static_cast<int>(std::nearbyint(free));  // a half goes to the even neighbour
    }
    painter->setPen(selected ? option.palette.highlightedText().color()
                             : option.palette.text().color());
    // The rectangle ends at the cell's right and bottom edges, and drawText clips to it, so a long
    // name is cut off there and does not run into the next column.
    painter->drawText(
        QRect(cell.left() + left, cell.top() + 2, cell.width() - left, cell.height() - 2),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

// ---- the window ----

TFormCompare::TFormCompare(TForm1& main)
    : QWidget(&main, Qt::Window | Qt::WindowStaysOnTopHint), main_(main) {
    platform::desktop::setFormClassName(this, "TFormCompare");
    setWindowTitle("Compare");
    setMinimumSize(729, 425);
    // Saved sizes below the minimum are raised to it: a saved width of 0 gives 729.
    resize(std::max(main.settings.compareWidth, 729), std::max(main.settings.compareHeight, 425));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, MyFunctions::WindowsColor(kFormColor));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(QFont("Tahoma", 8));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Label2 = new QLabel("Compare with: ", this);
    Label2->setStyleSheet(
        QString("color: %1; font-weight: bold;").arg(MyFunctions::WindowsColor(kTeal).name()));
    ModellName = sunkenText(this);
    ErstellDatum = sunkenText(this);
    top->addWidget(Label2);
    top->addWidget(ModellName, 1);
    top->addWidget(ErstellDatum);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    GroupBox1 = new QGroupBox(this);
    auto* legend = new QGridLayout(GroupBox1);
    const std::array<std::pair<const char*, const char*>, 8> kLegend = {{
        {"io", "No Changes Detected"},
        {"changed", "3D Changes Detected"},
        {"quantity", "Different Quantity"},
        {"deleted", "Part Removed"},
        {"added", "New Part"},
        {"material", "Material Change"},
        {"name", "Version/Name Change"},
        {"variant", "Version Missmatch"},
    }};
    // The legend fills downwards first, in two rows and four pairs of icon and text. Entry 5,
    // "material", lands in row 1 with its icon in column 4 and its text in column 5.
    for (int i = 0; i < 8; ++i) {
        auto* icon = new QLabel(GroupBox1);
        icon->setPixmap(QPixmap::fromImage(ComparePicture(kLegend[i].first)));
        auto* text = new QLabel(kLegend[i].second, GroupBox1);
        text->setStyleSheet(QString("color: %1;").arg(MyFunctions::WindowsColor(kTeal).name()));
        legend->addWidget(icon, i % 2, (i / 2) * 2);
        legend->addWidget(text, i % 2, (i / 2) * 2 + 1);
    }
    middle->addWidget(GroupBox1, 1);
    FilterHintsBtn = new TOutlookBtn(this);
    FilterHintsBtn->setToolTip("Filter Hints");
    FilterHintsBtn->setBitmap(ComparePicture("filter_differences"));
    FilterHintsBtn->setFixedSize(32, 32);
    SendToExcelBtn = new TOutlookBtn(this);
    SendToExcelBtn->setToolTip("Create Excel Spret Sheet");
    SendToExcelBtn->setBitmap(StruktonPicture("SendToExcel"));
    SendToExcelBtn->setFixedSize(32, 32);
    middle->addWidget(FilterHintsBtn);
    middle->addWidget(SendToExcelBtn);
    layout->addLayout(middle);

    model_ = new CompareModel(this);
    StringGrid1 = new QTableView(this);
    StringGrid1->setModel(model_);
    StringGrid1->setItemDelegate(new CompareCellPainter(StringGrid1));
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // 18 pixels hold the 16 pixel icon and the one pixel the painter leaves above it, with one
    // left for the grid line.
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setShowGrid(true);
    StringGrid1->setWordWrap(false);
    // Needed for customContextMenuRequested to be emitted, which opens the popup menu below.
    StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette gridPalette = StringGrid1->palette();
    gridPalette.setColor(QPalette::Base, MyFunctions::WindowsColor(kGridColor));
    StringGrid1->setPalette(gridPalette);
    // A saved width is taken only if the settings are marked as filled and the value is positive;
    // with a saved 0, column 1 stays at 382. Column 0 keeps its icon width in any case. The resize
    // signal is not connected yet, so these calls do not write to the settings.
    for (int column = 0; column < 3; ++column) {
        int width = kStartWidths[column];
        if (main.settings.compareDoColumnsWidth && column > 0 &&
            main.settings.compareColumns[column] > 0)
            width = main.settings.compareColumns[column];
        StringGrid1->setColumnWidth(column, width);
    }
    layout->addWidget(StringGrid1, 1);

    auto* bottom = new QHBoxLayout;
    Logo = new QLabel(this);
    Logo->setPixmap(QPixmap::fromImage(StruktonPicture("Logo")));
    CloseBtn = new TColorButton(this);
    CloseBtn->setText("Close");
    bottom->addWidget(Logo);
    bottom->addStretch(1);
    bottom->addWidget(CloseBtn);
    layout->addLayout(bottom);

    PopupMenu1 = new QMenu(this);
    Details1 = PopupMenu1->addAction("Details...");
    FormCompareDetails = new TFormCompareDetails(this);

    connect(FilterHintsBtn, &TOutlookBtn::clicked, this, &TFormCompare::FilterHintsBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TFormCompare::CloseBtnClick);
    connect(SendToExcelBtn, &TOutlookBtn::clicked, this, &TFormCompare::SendToExcelBtnClick);
    connect(StringGrid1, &QTableView::clicked, this, [this] { StringGrid1Click(); });
    connect(StringGrid1, &QTableView::doubleClicked, this, [this] { StringGrid1DblClick(); });
    connect(Details1, &QAction::triggered, this, &TFormCompare::StringGrid1DblClick);
    connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        // The row under the mouse becomes the current one, so that "Details..." acts on it.
        QModelIndex index = StringGrid1->indexAt(at);
        // A click below the last row has no valid index; the current row then stays as it was and
        // the menu still opens.
        if (index.isValid()) StringGrid1->setCurrentIndex(index);
        PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at));
    });
    // A change to columns 0 to 2 refits the last column. A change to column 3 is only recorded, as
    // it is itself the outcome of the fitting.
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column) {
                if (column < 3) FitCompareColumns();
                recordSizes();
            });
    // The viewport can change width while the window does not, for instance when the vertical
    // scroll bar appears. The form's resizeEvent does not see that, so eventFilter watches the
    // viewport.
    StringGrid1->viewport()->installEventFilter(this);
}

TFormCompare::~TFormCompare() = default;

void TFormCompare::FormShow(std::shared_ptr<const bom::CompareResult> result,
                            const std::string& modellName, const std::string& erstellDatum) {
    oldContainerName_ = modellName;
    ModellName->setText(fromStd(modellName));
    ErstellDatum->setText(fromStd(erstellDatum));
    // Flag, button picture and model filter are reset together so that they agree. The model's
    // filter is cleared before the new result arrives, which is then listed in full.
    FilterDifferences = false;
    FilterHintsBtn->setBitmap(ComparePicture("filter_differences"));
    model_->setFilter(false);
    model_->setResult(std::move(result));
    if (!shownOnce_) {
        // Centred on the main window the first time.
        QRect frame = main_.frameGeometry();
        // Example: with the main window's centre at (960, 540) and a size of 729 x 425, the window
        // goes to (596, 328). On later calls it stays where the user left it.
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
    // Set after show(), because recordSizes does nothing until then: the resize events of the
    // first showing cannot overwrite the saved sizes. The fitting below is the first step that may
    // record.
    shownOnce_ = true;
    FitCompareColumns();
}

void TFormCompare::FilterHintsBtnClick() {
    FilterDifferences = !FilterDifferences;
    FilterHintsBtn->setBitmap(
        ComparePicture(FilterDifferences ? "filter_differences_active" : "filter_differences"));
    FilterHintsBtn->update();
    DoFilter();
}

void TFormCompare::DoFilter() {
    model_->setFilter(FilterDifferences);
    // Fewer or more rows can hide or show the vertical scroll bar, which changes the width left
    // for the last column.
    FitCompareColumns();
}

// Selects the matching part in the main window. The link is the row key: the first grid row whose
// tag cell contains it wins, and without a match nothing happens. The main form's click handler is
// then called so that it reacts as to a click of the user.
void TFormCompare::StringGrid1Click() {
    const bom::CompareRow* row = model_->rowAt(StringGrid1->currentIndex().row());
    if (!row || !bom::contains(row->rowKey, "ID")) return;  // deleted rows select nothing
    const auto& grid = main_.session.grid;
    for (size_t r = 0; r < grid.rowCount(); ++r) {
        if (bom::contains(grid.cell(r, bom::kTagTailCell), row->rowKey)) {
            main_.selectRow(static_cast<int>(r));
            main_.StringGrid1Click();
            return;
        }
    }
}

// Serves both the double click and the "Details..." menu entry. It works on the current row and
// returns quietly if there is none.
void TFormCompare::StringGrid1DblClick() {
    const bom::CompareResult* result = model_->result();
    const bom::CompareRow* row = model_->rowAt(StringGrid1->currentIndex().row());
    if (!result || !row) return;
    if (bom::contains(row->mark, bom::kMarkVariant)) {
        MyFunctions::ShowMessageAtCursor(
            "Since there is a version conflict, the detail window is not available for this item.",
            "Strukton - Strukton Compare", MyFunctions::mtWarning, MyFunctions::mbOK);
        return;
    }
    // A removed part gets no new side and an added part no old side; that Side object stays as
    // constructed. Both sides are looked up by the same row name, but the new one takes its files
    // from the loaded BOM's folder and the old one from CompContainerPfad.
    TFormCompareDetails::Side now, before;
    if (!bom::contains(row->mark, bom::kMarkDeleted)) {
        now.bomName = " " + main_.session.container.filename().string();
        now.details = bom::detailsSide(result->newLine(row->name), main_.session.folder);
    }
    if (!bom::contains(row->mark, bom::kMarkAdded)) {
        before.bomName = oldContainerName_;
        before.details = bom::detailsSide(result->oldLine(row->name), main_.CompContainerPfad);
    }
    FormCompareDetails->fill(row->mark, now, before, main_.session.folder);
    FormCompareDetails->exec();
}

void TFormCompare::FitCompareColumns() {
    static bool fitting = false;  // resizing column 3 reports a section resize of its own
    if (fitting) return;
    fitting = true;
    StringGrid1->setColumnWidth(0, kIconColumnWidth);
    // Example: a viewport of 700 less 20, 382 and 101 leaves 197 for column 3. If the first three
    // take 690, the remaining 10 is raised to 20. Resetting column 0 above can emit
    // sectionResized, whose handler calls this method again; the flag ends that nested call.
    int rest = StringGrid1->viewport()->width();
    for (int column = 0; column < 3; ++column)
        rest -= StringGrid1->columnWidth(column);
    StringGrid1->setColumnWidth(3, std::max(rest, 20));
    fitting = false;
}

void TFormCompare::SendToExcelBtnClick() {
    bom::CompareReportInput input;
    input.bomTitle = withoutLineEnds(main_.session.header.title);
    input.creationDate = withoutLineEnds(main_.session.header.creationDate);
    input.comparedName = ModellName->text().toStdString();
    input.comparedDate = ErstellDatum->text().toStdString();
    // Only listed rows are exported, so an active filter limits the report to the differences.
    // Each r is below rowCount, so rowAt does not return null here.
    for (int r = 0; r < model_->rowCount(); ++r) {
        const bom::CompareRow* row = model_->rowAt(r);
        input.rows.push_back({row->name, row->quantities, row->materials, row->mark});
    }
    TForm1::BusyScope busy(main_);
    // The result is not needed, since writeAndHandOver has already shown its message on a failure.
    writeAndHandOver(
        [&input](platform::excel::Application& excel) { bom::writeCompareReport(excel, input); },
        true);
}

void TFormCompare::CloseBtnClick() {
    close();
}

void TFormCompare::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitCompareColumns();
    // Recorded after the fitting, so that the settings get the new width of the last column.
    recordSizes();
}

bool TFormCompare::eventFilter(QObject* watched, QEvent* event) {
    // The filter only observes: the event is passed on and the viewport still handles its resize.
    if (watched == StringGrid1->viewport() && event->type() == QEvent::Resize) FitCompareColumns();
    return QWidget::eventFilter(watched, event);
}

void TFormCompare::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

// The model keeps its filter here; the next FormShow clears it before it loads a result.
void TFormCompare::FormClose() {
    FilterDifferences = false;
    FilterHintsBtn->setBitmap(ComparePicture("filter_differences"));
    recordSizes();
}

void TFormCompare::recordSizes() {
    // Until the first showing is complete, sizes are not final and must not replace the saved
    // ones.
    if (!shownOnce_) return;
    auto& settings = main_.settings;
    settings.compareWidth = width();
    settings.compareHeight = height();
    for (int column = 0; column < 4; ++column)
        settings.compareColumns[column] = StringGrid1->columnWidth(column);
    // Marks the stored widths as usable, which the constructor checks before it applies columns 1
    // and 2.
    settings.compareDoColumnsWidth = true;
}

}  // namespace strukton
