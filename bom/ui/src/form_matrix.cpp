/*
 * Shows a family of BOMs as five stacked tables in one window, with buttons to insert, open, save,
 * search and export. The data lives in `family`: the table models read its grids, MatrixPictures
 * turns its thumbnails into images on demand, and MatrixCellPainter draws cells from both. After a
 * change to the family, familyChanged has to run; it rebuilds the picture index, resets the models
 * and fits the window width, which ends with FormPaint placing the widgets. Work on containers and
 * the Excel export run inside whileBusy, and messages about the outcome follow once it has ended.
 * Closing the window brings the main form back.
 */
#include "bom_ui/form_matrix.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "bom/excel_sheets.h"
#include "bom_ui/excel_export.h"
#include "bom_ui/form_main.h"
#include "bom_ui/pictures.h"
#include "bom_ui/progress_panel.h"
#include "colorbutton/colorbutton.h"
#include "form_parts.h"
#include "myfunctions/colors.h"
#include "myfunctions/messages.h"
#include "outlookbtn/outlookbtn.h"
#include "platform/window_class.h"

namespace strukton {

namespace fs = std::filesystem;
using MyFunctions::ShowMessageAtCursor;
using MyFunctions::WindowsColor;

namespace {

// Windows colour values carry red in the lowest byte: 5329407 is 0x5151FF, so red is 255 and green
// and blue are 81 each.
constexpr uint32_t kFormColor = 14408667;
constexpr uint32_t kSearchNormal = 16119796;
constexpr uint32_t kSearchNotFound = 5329407;  // light red
// The sizes of the original design are those of the window with its frame: the client area is
// that much smaller.
constexpr int kFrameWidth = 18;
constexpr int kFrameHeight = 38;
constexpr int kShowWidth = bom::kFamilyWindowWidth;  // with the frame
// With the frame this is 645; the constructor takes the frame off again, so the client area starts
// 607 high.
constexpr int kShowHeight = 607 + kFrameHeight;
constexpr int kColumnWidth = bom::kMatrixColumnWidth;
constexpr int kNameColumnWidth = bom::kMatrixNameColumnWidth;
constexpr int kScrollBoxTop = 52;
constexpr int kScrollBoxLeft = 8;
constexpr int kScrollBarHeight = 16;
// Row heights of the stacked tables, top to bottom; the matrix's rows are as high as the pictures.
constexpr int kTitleRowHeight = 18;
constexpr int kPictureRowHeight = 100;
constexpr int kNumberRowHeight = 20;
constexpr int kAmountRowHeight = 20;
// 18 + 100 + 20 + 20 = 158. FormPaint stacks the upper four tables by their own heights but puts
// the matrix at this fixed offset, so a changed row height must enter this sum or the tables
// overlap or leave a gap.
constexpr int kMatrixTop =
    kTitleRowHeight + kPictureRowHeight + kNumberRowHeight + kAmountRowHeight;

// Returns an empty path when the user cancels; the button handlers take that as the sign to stop
// without a message.
fs::path chooseWithDialog(QWidget* owner, FamilyFileRequest request, const std::string& proposal) {
    QFileDialog dialog(owner);
    if (request == FamilyFileRequest::SaveFamily) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Adds the extension when the user types a name without one.
        dialog.setDefaultSuffix(bom::kFamilyExtension);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    dialog.setNameFilter(request == FamilyFileRequest::InsertBom ? "BOM Container (*.bom)"
                                                                 : "Family BOM Container (*.fom)");
    if (!proposal.empty()) dialog.selectFile(fromStd(proposal));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace

// ---- the tables ----

MatrixTableModel::MatrixTableModel(const bom::GridTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

// Has to run after each change to the grid. rowCount and data read the grid live, but productRows_
// gets its length only here, and data indexes it by row. The reset also makes the views drop their
// old idea of rows and columns.
void MatrixTableModel::refresh() {
    beginResetModel();
    productRows_.assign(table_.rows.size(), 0);
    // The marker is looked up once per row here, so painting only reads a flag. A row with fewer
    // than two cells has no name to search and counts as no product row.
    for (size_t r = 0; r < table_.rows.size(); ++r)
        productRows_[r] = table_.rows[r].size() > 1 &&
                          table_.rows[r][1].find(bom::kProductMarker) != std::string::npos;
    endResetModel();
}

int MatrixTableModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent gets 0, as Qt expects of flat models.
    return parent.isValid() ? 0 : static_cast<int>(table_.rowCount());
}

int MatrixTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.columnCount;
}

QVariant MatrixTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == ProductRowRole) return productRows_[static_cast<size_t>(index.row())] != 0;
    if (role != Qt::DisplayRole) return {};
    const auto& row = table_.rows[static_cast<size_t>(index.row())];
    const auto column = static_cast<size_t>(index.column());
    // Rows may hold fewer cells than columnCount; the cells beyond their end show as empty text.
    return column < row.size() ? fromStd(row[column]) : QString();
}

// ---- the thumbnails ----

void MatrixPictures::refresh() {
    index_.clear();
    converted_.clear();
    const auto& names = family_.ListBoxImagePosAktuell;
    // Maps a picture name to its position in the list. Inserting a name again replaces the earlier
    // entry, so of two equal names the later position counts.
    for (size_t i = 0; i < names.size(); ++i)
        index_.insert(fromStd(names[i]), static_cast<int>(i));
}

// Converts a thumbnail at its first use and keeps the result until refresh. The returned pointer
// leads into converted_, so use it at once: refresh, or a call that converts another picture, may
// leave it dangling.
const QImage* MatrixPictures::named(const QString& name) const {
    const auto found = index_.constFind(name);
    if (found == index_.cend()) return nullptr;
    const int at = found.value();
    auto converted = converted_.find(at);
    if (converted == converted_.end()) {
        const auto& thumbnails = family_.ImageListAktuell;
        // The name list may be longer than the thumbnail list; such a name counts as having no
        // picture.
        if (at >= static_cast<int>(thumbnails.size())) return nullptr;
        converted = converted_.insert(at, toQImage(thumbnails[static_cast<size_t>(at)]));
    }
    return &converted.value();
}

// ---- painting ----

MatrixCellPainter::MatrixCellPainter(Table table, const MatrixPictures& pictures, QObject* parent)
    : QStyledItemDelegate(parent), table_(table), pictures_(pictures) {}

// Gives the left offset that centres a text within kColumnWidth, whatever the real width of the
// cell. Halves round to the even number under the default rounding mode: a text 5 wide takes off
// 2, one 7 wide takes off 4. Text wider than the column gives a negative offset, so it sticks out
// on both sides.
int MatrixCellPainter::centredLeft(int textWidth) {
    return kColumnWidth / 2 - static_cast<int>(std::nearbyint(textWidth / 2.0));
}

// Draws background, text and picture in that order, with the offsets of the table kind instead of
// the style's own layout. Selection shows in the matrix alone; the other kinds keep their plain
// background.
void MatrixCellPainter::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const QRect cell = option.rect;
    const bool selected = (option.state & QStyle::State_Selected) && table_ == Table::Matrix;
    painter->fillRect(cell, selected                  ? option.palette.highlight()
                            : table_ == Table::Titles ? option.palette.button()
                                                      : option.palette.base());
    const QString text = index.data(Qt::DisplayRole).toString();
    const int column = index.column();

    if (table_ == Table::TopPictures) {
        // The cell text is the picture's name without extension: "4711" looks for "4711.jpg".
        // Without a match the cell stays empty, because the text itself is not drawn in this
        // table.
        if (const QImage* picture = pictures_.named(text + ".jpg"))
            painter->drawImage(cell.topLeft(), *picture);
        return;
    }

    // Built at the first paint and then kept, so font metrics are not set up anew for every cell.
    // A later change of the table's font does not reach the cells.
    if (!fonts_) {
        QFont bold = option.font;
        bold.setBold(true);
        fonts_.reset(new Fonts{option.font, bold});
    }
    bool bold = false;
    int top = 0;
    int left = 2;
    switch (table_) {
        case Table::Titles:
            top = 2;
            break;
        case Table::TopPartNumbers:
            bold = true;
            top = 3;
            break;
        case Table::Amounts:
            break;
        case Table::Matrix:
            top = 41;
            bold = index.data(MatrixTableModel::ProductRowRole).toBool();
            break;
        case Table::TopPictures:
            break;
    }
    // Left-aligned are the names in matrix column 1 (5 pixels in), the titles, and the first cell
    // of the amounts (2 pixels in). The rest is centred, measured with the font it will be drawn
    // in, since bold text is wider.
    if (table_ == Table::Matrix && column == 1)
        left = 5;
    else if (table_ != Table::Titles && !(table_ == Table::Amounts && column == 0))
        left = centredLeft(
            (bold ? fonts_->boldMetrics : fonts_->plainMetrics).horizontalAdvance(text));
    if (!text.isEmpty()) {
        painter->setFont(bold ? fonts_->bold : fonts_->plain);
        painter->setPen(selected ? option.palette.highlightedText().color()
                                 : option.palette.text().color());
        painter->drawText(
            QRect(cell.left() + left, cell.top() + top, cell.width() - left, cell.height() - top),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    // The picture comes after the text and so lies over it; the part number is left to read where
    // no thumbnail is found. "4711" tries "4711.jpg" first and "4711_M.jpg" only if that is
    // missing.
    if (table_ == Table::Matrix && column == 0) {
        const QImage* picture = pictures_.named(text + ".jpg");
        if (!picture) picture = pictures_.named(text + "_M.jpg");
        if (picture) painter->drawImage(cell.topLeft(), *picture);
    }
}

// ---- the window ----

TFormMatrixBOM::TFormMatrixBOM(TForm1& main)
    : QWidget(&main, Qt::Window), main_(main), pictures_(family) {
    platform::desktop::setFormClassName(this, "TFormMatrixBOM");
    setWindowTitle("Matrix BOM");
    setFont(QFont("Tahoma", 8));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, WindowsColor(kFormColor));
    setPalette(pal);
    setAutoFillBackground(true);
    // The window is still hidden, so Qt holds the resize event back until it is shown. By then the
    // widgets that FormPaint places exist.
    resize(kShowWidth - kFrameWidth, kShowHeight - kFrameHeight);
    setMinimumHeight(400);
    // The handlers ask for files through this member, so assigning another function replaces the
    // dialogs. A replacement must also return an empty path for a cancelled choice.
    chooseFile = [this](FamilyFileRequest request, const std::string& proposal) {
        return chooseWithDialog(this, request, proposal);
    };

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setGeometry(kScrollBoxLeft, 2, 420, kScrollBoxTop - 6);
    auto speedButton = [this](const QString& picture, const QString& hint, int left) {
        auto* button = new TOutlookBtn(GroupBox1);
        button->setBitmap(StruktonPicture(picture));
        button->setToolTip(hint);
        button->setGeometry(left, 8, 32, 32);
        return button;
    };
    CompareBtn = speedButton("Compare", "Insert BOM", 6);
    OpenBtn = speedButton("Open", "Open BOM container", 40);
    SaveProjectBtn = speedButton("Save", "Save BOM container", 74);
    SendToExcelBtn = speedButton("SendToExcel", "Create Excel BOM", 108);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setGeometry(160, 13, 160, 22);
    Edit1->installEventFilter(this);
    setSearchColor(kSearchNormal);
    SearchBtn = colorButton("Search", GroupBox1);
    SearchBtn->setGlyph(StruktonPicture("Search"));
    SearchBtn->setGeometry(326, 11, 88, 26);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll box leaves the size of its content alone; FormPaint sets it from the table width
    // and heights.
    ScrollBox1->setWidgetResizable(false);
    auto* tables = new QWidget;
    ScrollBox1->setWidget(tables);

    // models_ keeps the order of these calls. Other methods reach the matrix through
    // models_.back(), so the model of StringGrid1 has to be made last.
    auto model = [this](const bom::GridTable& table) {
        models_.push_back(new MatrixTableModel(table, this));
        return models_.back();
    };
    using Kind = MatrixCellPainter::Table;
    StringGrid2 = makeTable(model(family.StringGrid2), Kind::Titles, kTitleRowHeight);
    StringGrid3 = makeTable(model(family.StringGrid3), Kind::TopPictures, kPictureRowHeight);
    StringGrid4 = makeTable(model(family.StringGrid4), Kind::TopPartNumbers, kNumberRowHeight);
    StringGrid5 = makeTable(model(family.StringGrid5), Kind::Amounts, kAmountRowHeight);
    StringGrid1 = makeTable(model(family.StringGrid1), Kind::Matrix, kPictureRowHeight);
    // The matrix's vertical scroll bar stands at the right edge of what the scroll box shows, so
    // that it stays in reach however far the tables are scrolled sideways. It follows the
    // matrix's own bar, which stays hidden.
    MatrixScrollBar = new QScrollBar(Qt::Vertical, this);
    // It paints all of itself: moving it need not repaint the matrix behind it.
    MatrixScrollBar->setAttribute(Qt::WA_OpaquePaintEvent);
    MatrixScrollBar->hide();
    QScrollBar* own = StringGrid1->verticalScrollBar();
    // The matrix's own bar still keeps range and steps while hidden by policy, and the outer bar
    // copies them. It disappears when all rows fit, that is when maximum equals minimum.
    connect(own, &QScrollBar::rangeChanged, this, [this, own](int minimum, int maximum) {
        MatrixScrollBar->setRange(minimum, maximum);
        MatrixScrollBar->setPageStep(own->pageStep());
        MatrixScrollBar->setSingleStep(own->singleStep());
        MatrixScrollBar->setVisible(maximum > minimum);
    });
    // The two connections do not chase each other: setValue emits valueChanged only when the value
    // differs, so the echo ends after one round.
    connect(own, &QScrollBar::valueChanged, MatrixScrollBar, &QScrollBar::setValue);
    connect(MatrixScrollBar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setFocusPolicy(Qt::StrongFocus);
    // The press is watched on the viewport because mouse events of a table go there and not to the
    // table widget.
    StringGrid1->viewport()->installEventFilter(this);

    Logo = new QLabel(this);
    Logo->setObjectName("Logo");
    Logo->setPixmap(QPixmap::fromImage(StruktonPicture("Logo")));
    Logo->adjustSize();
    CloseBtn = colorButton("Close", this);

    Progressbar = new ProgressPanel(this);
    Progressbar->resize(420, 64);

    connect(CompareBtn, &TOutlookBtn::clicked, this, &TFormMatrixBOM::CompareBtnClick);
    connect(OpenBtn, &TOutlookBtn::clicked, this, &TFormMatrixBOM::OpenBtnClick);
    connect(SaveProjectBtn, &TOutlookBtn::clicked, this, &TFormMatrixBOM::SaveProjectBtnClick);
    connect(SendToExcelBtn, &TOutlookBtn::clicked, this, &TFormMatrixBOM::SendToExcelBtnClick);
    connect(SearchBtn, &QPushButton::clicked, this, &TFormMatrixBOM::SearchBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TFormMatrixBOM::CloseBtnClick);
    // Catches changes that arrive without a key press in the field, such as pasting from the
    // context menu.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { setSearchColor(kSearchNormal); });
    connect(StringGrid1, &QTableView::clicked, this, &TFormMatrixBOM::StringGrid1Click);

    // Comes last because it lays out the widgets made above and reads the models.
    familyChanged();
}

TFormMatrixBOM::~TFormMatrixBOM() = default;

// Makes a table without headers, scroll bars, selection or focus; the constructor turns selection
// and focus back on for the matrix alone. All tables draw from the same pictures_, so a thumbnail
// shown in two of them is converted once.
QTableView* TFormMatrixBOM::makeTable(MatrixTableModel* model, MatrixCellPainter::Table kind,
                                      int rowHeight) {
    auto* table = new QTableView(ScrollBox1->widget());
    table->setModel(model);
    table->setItemDelegate(new MatrixCellPainter(kind, pictures_, table));
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFocusPolicy(Qt::NoFocus);
    table->setFrameShape(QFrame::NoFrame);
    table->setWordWrap(false);
    // The model may change the column count: column 1 keeps its width.
    connect(model, &QAbstractItemModel::modelReset, table,
            [table] { table->setColumnWidth(1, kNameColumnWidth); });
    table->setColumnWidth(1, kNameColumnWidth);
    table->resize(table->width(),
                  rowHeight);  // one row; the matrix gets its height from the layout
    return table;
}

void TFormMatrixBOM::setSearchColor(uint32_t windowsColor) {
    QPalette pal = Edit1->palette();
    pal.setColor(QPalette::Base, WindowsColor(windowsColor));
    Edit1->setPalette(pal);
}

// Shows the messages one after the other in their order and returns whether the operation
// succeeded. An icon other than information or warning appears as an error, and an empty title
// becomes "Strukton".
bool reportFamilyOutcome(const bom::FamilyOutcome& outcome) {
    for (const bom::FamilyMessage& message : outcome.messages) {
        const MyFunctions::TMsgDlgType type =
            message.icon == bom::MessageIcon::Information ? MyFunctions::mtInformation
            : message.icon == bom::MessageIcon::Warning   ? MyFunctions::mtWarning
                                                          : MyFunctions::mtError;
        ShowMessageAtCursor(fromStd(message.text),
                            message.title.empty() ? QString("Strukton") : fromStd(message.title),
                            type, MyFunctions::mbOK);
    }
    return outcome.ok;
}

// The standard file access, with progress reported to this window's panel.
bom::FamilyIo TFormMatrixBOM::familyIo() {
    bom::FamilyIo io = bom::FamilyIo::standard();
    io.progress = Progressbar->containerProgress();
    return io;
}

// Runs the work with buttons and search field disabled and the wait cursor on. A nested call
// returns without running its work, so handlers test busy_ themselves before they ask for a file;
// otherwise they would go on to report an outcome that was never filled.
void TFormMatrixBOM::whileBusy(const std::function<void()>& work) {
    if (busy_) return;
    busy_ = true;
    GroupBox1->setEnabled(false);
    CloseBtn->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    work();
    QApplication::restoreOverrideCursor();
    GroupBox1->setEnabled(true);
    CloseBtn->setEnabled(true);
    busy_ = false;
}

// ---- showing and layout ----

void TFormMatrixBOM::showInPlaceOfMain() {
    // The titles stand also over an empty family (the open that follows may be cancelled).
    family.StringGrid2.cell(0, 0) = bom::kPartImageTitle;
    family.StringGrid2.cell(1, 0) = bom::kPartNumberTitle;
    family.StringGrid2.cell(2, 0) = bom::kMemberTitle;
    family.StringGrid2.cell(2, 0) += "1";
    family.StringGrid5.cell(0, 0) = bom::kAmountTitle;
    StringGrid1->setCurrentIndex(family.StringGrid1.rowCount() > 0 ? models_.back()->index(0, 1)
                                                                   : QModelIndex());
    for (QTableView* table : {StringGrid3, StringGrid4, StringGrid5})
        table->clearSelection();
    familyChanged();
    const QRect frame = main_.frameGeometry();
    // Centred over the main form. This needs the final width, so it follows familyChanged, which
    // may resize the window.
    move(frame.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
    activateWindow();
}

// The pictures go first, so that the index already matches the new family when the reset models
// are painted.
void TFormMatrixBOM::familyChanged() {
    pictures_.refresh();
    for (MatrixTableModel* model : models_)
        model->refresh();
    fitWidth();
}

// Takes the table width from the family and limits the window to the width the family asks for,
// but not below kShowWidth. A wider family can thus be shown whole, while dragging the window
// wider than that is not possible.
void TFormMatrixBOM::fitWidth() {
    tableWidth_ = family.StringGrid1.width;
    const int maximum = std::max(family.windowWidth, kShowWidth) - kFrameWidth;
    setMinimumWidth(kShowWidth - kFrameWidth);
    setMaximumWidth(maximum);
    // Never wider than the screen: the scroll box scrolls what does not fit.
    int width = maximum;
    const QScreen* screen = this->screen();
    if (screen) width = std::min(width, screen->availableGeometry().width() - kFrameWidth);
    resize(std::max(width, minimumWidth()), height());
    // Widened on the screen, it moves left as far as its right edge would leave the free part.
    if (screen && isVisible()) {
        const QRect area = screen->availableGeometry();
        // With the window's right edge at 1990 and the screen's at 1919, over is 71 and the window
        // moves 71 pixels left, though not past the left edge of the free area.
        const int over = frameGeometry().right() - area.right();
        if (over > 0) move(std::max(area.left(), x() - over), y());
    }
    // Called directly because resize sends no event when the size stays the same, and the table
    // width may have changed all the same.
    FormPaint();
}

void TFormMatrixBOM::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormPaint();
}

// Places everything from the current window size and tableWidth_. The fixed numbers count from the
// height with the frame, hence the added kFrameHeight. At a client height of 607, windowHeight is
// 645, the scroll box runs from 52 to 565 and the close button stands at 577.
void TFormMatrixBOM::FormPaint() {
    const int windowHeight = height() + kFrameHeight;
    // The band below the scroll box holds the logo whole, centred on the close button's row.
    const int boxBottom = kScrollBoxTop + windowHeight - 132;
    CloseBtn->move(width() - CloseBtn->width() - kScrollBoxLeft, windowHeight - 68);
    const int row = CloseBtn->y() + CloseBtn->height() / 2;
    // boxBottom works out as height() - 42, so the logo may be at most 42 pixels high: std::clamp
    // requires a lower bound that does not exceed the upper one.
    Logo->move(kScrollBoxLeft,
               std::clamp(row - Logo->height() / 2, boxBottom, height() - Logo->height()));
    Progressbar->move((width() - Progressbar->width()) / 2, (height() - Progressbar->height()) / 2);
    const int boxHeight = windowHeight - 132;
    ScrollBox1->setGeometry(kScrollBoxLeft, kScrollBoxTop, width() - 2 * kScrollBoxLeft + 1,
                            boxHeight);
    // Set by hand, since the height of the matrix below must already allow for the horizontal bar.
    const bool scrolls = ScrollBox1->width() < tableWidth_;
    ScrollBox1->setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn
                                                     : Qt::ScrollBarAlwaysOff);
    int top = 0;
    for (QTableView* table : {StringGrid2, StringGrid3, StringGrid4, StringGrid5}) {
        // The heights are those makeTable gave, one row each; only position and width change here.
        table->setGeometry(0, top, tableWidth_, table->height());
        top += table->height();
    }
    // 290 is the 132 outside the scroll box plus the 158 of the upper tables. At windowHeight 645
    // the matrix gets 355, which fills the box of 513 exactly; with the horizontal bar it gets
    // 339, so no vertical scrolling of the box is needed.
    const int gridHeight = windowHeight - 290 - (scrolls ? kScrollBarHeight : 0);
    StringGrid1->setGeometry(0, kMatrixTop, tableWidth_, std::max(gridHeight, 0));
    ScrollBox1->widget()->resize(tableWidth_, kMatrixTop + StringGrid1->height());
    const int barWidth = MatrixScrollBar->sizeHint().width();
    // When the tables are narrower than the box, the bar stands at their right edge and not at
    // that of the box.
    const int shownWidth = std::min(ScrollBox1->width(), tableWidth_);
    MatrixScrollBar->setGeometry(ScrollBox1->x() + shownWidth - barWidth,
                                 ScrollBox1->y() + kMatrixTop, barWidth, StringGrid1->height());
    MatrixScrollBar->raise();
}

// ---- members and containers ----

void TFormMatrixBOM::ResetListsClick() {
    family.reset();
    familyChanged();
}

// Adds a chosen BOM container to the family as a member. The tables are refreshed whatever the
// outcome, so they match the family after a failure too.
void TFormMatrixBOM::CompareBtnClick() {
    if (busy_) return;
    const fs::path container = chooseFile(FamilyFileRequest::InsertBom, "");
    if (container.empty()) return;
    bom::FamilyOutcome outcome;
    whileBusy([&] {
        // The panel shows with the text it had.
        Progressbar->start(Progressbar->text()->text(), 100);
        outcome = family.addMemberContainer(container, familyIo());
        Progressbar->finish();
        familyChanged();
    });
    // Outside whileBusy, so the wait cursor is gone and the buttons work again when a message
    // appears.
    reportFamilyOutcome(outcome);
}

void TFormMatrixBOM::OpenBtnClick() {
    if (busy_) return;
    const fs::path file = chooseFile(FamilyFileRequest::OpenFamily, "");
    if (file.empty()) return;
    FamilyBOMContainerPfad = file;
    LoadFOMBtnClick();
}

// Loads the file in FamilyBOMContainerPfad, which OpenBtnClick sets beforehand along with the
// check of busy_.
void TFormMatrixBOM::LoadFOMBtnClick() {
    bom::FamilyOutcome outcome;
    whileBusy([&] {
        Progressbar->start(bom::kDecompressingText, 100);
        outcome = family.load(FamilyBOMContainerPfad, main_.session.header.customerId, familyIo());
        Progressbar->finish();
        familyChanged();
        // Must follow familyChanged: resetting the model clears the current index. An empty family
        // gets an invalid index, as it has no row 0.
        StringGrid1->setCurrentIndex(family.StringGrid1.rowCount() > 0 ? models_.back()->index(0, 1)
                                                                       : QModelIndex());
    });
    // The part-number rules of the family are those it was saved with.
    if (outcome.customerId) main_.session.header.customerId = *outcome.customerId;
    reportFamilyOutcome(outcome);
}

void TFormMatrixBOM::SaveProjectBtnClick() {
    if (busy_) return;
    const fs::path file = chooseFile(FamilyFileRequest::SaveFamily, family.proposedFileName());
    if (file.empty()) return;
    bom::FamilyOutcome outcome;
    whileBusy([&] {
        Progressbar->start(bom::kCompressingText, 100);
        outcome = family.save(file, main_.session.header.customerId, familyIo());
        Progressbar->finish();
    });
    reportFamilyOutcome(outcome);
}

// Thumbnails are encoded as PNG when the export asks for one by its index, not all up front.
void TFormMatrixBOM::SendToExcelBtnClick() {
    if (busy_) return;
    whileBusy([&] {
        const auto& thumbnails = family.ImageListAktuell;
        bom::SheetPictures pictures(
            family.ListBoxImagePosAktuell,
            [&thumbnails](int index) {
                return pngBytes(toQImage(thumbnails[static_cast<size_t>(index)]));
            },
            pngBytes(StruktonPicture("ImageNo")));
        bom::PartMatrixInput input = bom::partMatrixInput(family);
        // input keeps just a pointer, so pictures has to live until writeAndHandOver returns; both
        // are locals of this block.
        input.pictures = &pictures;
        writeAndHandOver(
            [&](platform::excel::Application& excel) { bom::writePartMatrix(excel, input); });
    });
}

// ---- search ----

int TFormMatrixBOM::currentRow() const {
    if (family.StringGrid1.rowCount() == 0) return -1;
    return StringGrid1->currentIndex().row();
}

// Hands the current row to the search as its start, or row 0 if there is none. A hit becomes the
// current row and so the start of the next search; any other result only colours the field.
void TFormMatrixBOM::SearchBtnClick() {
    const bom::FamilySearch found =
        family.search(Edit1->text().toStdString(), static_cast<size_t>(std::max(0, currentRow())));
    if (found.result != bom::SearchResult::Found) {
        setSearchColor(kSearchNotFound);
        return;
    }
    const int row = static_cast<int>(found.row);
    StringGrid1->setCurrentIndex(models_.back()->index(row, 1));
    StringGrid1->selectRow(row);
}

// Takes back the not-found colour. It runs both on a press in the viewport and on clicked, which
// Qt emits only over a cell; the press also covers the free area below the last row.
void TFormMatrixBOM::StringGrid1Click() {
    setSearchColor(kSearchNormal);
}

bool TFormMatrixBOM::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter searches and goes no further.
            SearchBtnClick();
            return true;
        }
        // Any other key clears the colour, even one that leaves the text as it is, such as an
        // arrow key. The key still reaches the field.
        setSearchColor(kSearchNormal);
    } else if (StringGrid1 && watched == StringGrid1->viewport() &&
               event->type() == QEvent::MouseButtonPress) {
        StringGrid1Click();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- close ----

void TFormMatrixBOM::CloseBtnClick() {
    close();
}

// The close button and the window frame both end up here, so the main form returns either way.
void TFormMatrixBOM::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}

// Sets the main form's view box to match its current view, 0 for single level and 1 for the rest,
// before showing it.
void TFormMatrixBOM::FormClose() {
    Progressbar->finish();
    main_.CBViewMode->setCurrentIndex(main_.view() == bom::View::SingleLevel ? 0 : 1);
    main_.show();
    main_.raise();
    main_.activateWindow();
}

}  // namespace strukton
