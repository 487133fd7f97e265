/*
 * Shows a material list file as a grid and hands its path or a chosen part to CATIA in a generated
 * macro. HandshakePfad names the file in use, and DoHandShakeFileClick turns it into list_ and the
 * grid; the hint filter, the open dialog and readToolOptions all go through that method. Grid row
 * r and list_.rows[r] are the same part, which search, copy and open rely on, so the two must be
 * refilled together. Both macro actions fill a template and pass it to handOver, which writes the
 * macro file before CATIA is asked to run it.
 */
#include "substrofan_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "myfunctions/colors.h"
#include "myfunctions/hand_back.h"
#include "myfunctions/messages.h"
#include "platform/catia.h"
#include "platform/message_text.h"
#include "platform/temp_folder.h"

namespace substrofan {
namespace {

// Reads a macro template from the program's Qt resources. A resource that can't be opened gives an
// empty text, which the macro builder pads with empty lines instead of failing.
QString templateText(const char* name) {
    QFile file(QString(":/substrofan/templates/") + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A plain message box (not at the cursor), found by other programs as a message form.
int plainMessage(QWidget* owner, const QString& text, const QString& title,
                 QMessageBox::StandardButtons buttons) {
    return MyFunctions::ShowMessageOnOwner(owner, text, title, QMessageBox::Information, buttons);
}

}  // namespace

Form1::Form1(const QStringList& arguments) : ToolDialog(substrofan::parameters(), arguments) {
    HandshakePfad = MyFunctions::HandBackPath();  // empty without a temporary folder: no list

    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu("File");
    QAction* openItem = file->addAction("Open material list...");
    QAction* saveItem = file->addAction("Save as text file...");
    QMenu* view = menu->addMenu("View");
    FilterHintsItem = view->addAction("Filter Hints");
    FilterHintsItem->setCheckable(true);
    menu->addMenu("Help");
    setMainMenuBGColor(menu);
    // The bar goes into the base dialog's own layout, so it stays above the content area that
    // holds the other widgets.
    static_cast<QVBoxLayout*>(layout())->setMenuBar(menu);

    QWidget* area = contentArea();
    auto* loadBtn = new QToolButton(area);
    loadBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    loadBtn->setToolTip("Load material list from text file");
    auto* saveBtn = new QToolButton(area);
    saveBtn->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    saveBtn->setToolTip("Save material list to text file");
    FilterBtn = new QToolButton(area);
    FilterBtn->setObjectName("FilterBtn");
    FilterBtn->setIcon(QIcon(":/substrofan/pictures/filter_hints.png"));
    FilterBtn->setToolTip("Filter Hints");
    for (QToolButton* b : {loadBtn, saveBtn, FilterBtn}) {
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
    }

    auto* search = new QGroupBox(" Search ", area);
    SearchEdit = new QLineEdit(search);
    SearchEdit->setObjectName("SearchEdit");
    // The form sees the field's key presses first, which lets eventFilter turn Enter into a
    // search.
    SearchEdit->installEventFilter(this);
    SearchBtn = new QPushButton("Execute search", search);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->addWidget(SearchEdit, 1);
    searchRow->addWidget(SearchBtn);

    auto* tools = new QHBoxLayout;
    tools->addWidget(loadBtn);
    tools->addWidget(saveBtn);
    tools->addWidget(FilterBtn);
    tools->addSpacing(12);
    tools->addWidget(search, 1);

    ProductLabel = new QLabel(area);
    ProductLabel->setObjectName("ProductLabel");
    HintsCaption = new QLabel("Hints: ", area);
    HintsCounter = new QLabel("000", area);
    HintsCounter->setObjectName("HintsCounter");
    // A label doesn't paint its palette's Window colour by itself; without this the background
    // that DoHandShakeFileClick sets for the count would not show.
    HintsCounter->setAutoFillBackground(true);
    HintsCounter->setMargin(2);
    auto* info = new QHBoxLayout;
    info->addWidget(new QLabel("Product: ", area));
    info->addWidget(ProductLabel, 1);
    info->addWidget(HintsCaption);
    info->addWidget(HintsCounter);

    Grid = new QTableWidget(0, 4, area);
    Grid->setObjectName("Grid");
    Grid->setHorizontalHeaderLabels({"Part Number/Name/Version", "Material", "Density", "Hint"});
    for (int c = 0; c < 4; ++c)
        Grid->setColumnWidth(c, kColumnWidths[c]);
    // Column 4 takes the rest of the grid's width.
    Grid->horizontalHeader()->setStretchLastSection(true);
    // The viewport is watched, not the grid, because its width is what the columns share;
    // eventFilter refits the first column on each resize.
    Grid->viewport()->installEventFilter(this);
    Grid->verticalHeader()->setDefaultSectionSize(18);
    Grid->verticalHeader()->hide();
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With no horizontal scroll bar the columns have to fit the viewport, which is why
    // fitFirstColumn narrows the first one when room is short.
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    GridMenu = new QMenu(Grid);
    QAction* openInNew = GridMenu->addAction("Open in New Window");
    GridMenu->addSeparator();
    QAction* copy = GridMenu->addAction("Copy Part Number to Clipboard");

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(tools);
    layout->addLayout(info);
    layout->addWidget(Grid, 1);

    // "Close" and "Apply Material": the base's buttons, the second with its own click. Apply
    // Material keeps the window open and leaves the abort flag as it is.
    if (auto* close = findChild<QPushButton*>("CancelBtn")) close->setText("Close");
    ApplyMaterialBtn = applyButton();
    ApplyMaterialBtn->setText("Apply Material");
    // Drops every receiver of the button's click, the base's included. It has to come before the
    // connect below, or the form's own handler would be removed as well.
    QObject::disconnect(ApplyMaterialBtn, &QPushButton::clicked, nullptr, nullptr);
    connect(ApplyMaterialBtn, &QPushButton::clicked, this, [this] { ApplyMaterialClick(); });

    setMinimumSize(817, 450);
    resize(817, 450);
    // Follows resize so that width and height are the new ones: at 817 by 450 the window goes to
    // (-817, -450), wholly left of and above the origin.
    move(-width(), -height());

    connect(openItem, &QAction::triggered, this, [this] { OpenMaterialListClick(); });
    connect(loadBtn, &QToolButton::clicked, this, [this] { OpenMaterialListClick(); });
    connect(saveItem, &QAction::triggered, this, [this] { SaveAsTextFileClick(); });
    connect(saveBtn, &QToolButton::clicked, this, [this] { SaveAsTextFileClick(); });
    // Qt has already toggled a checkable action when triggered arrives, and FilterHintsClick
    // toggles it again. Undoing Qt's change first leaves one net change: unchecked becomes checked
    // by the click, unchecked here and checked in the handler. The tool button below has no state
    // of its own and calls the handler directly.
    connect(FilterHintsItem, &QAction::triggered, this, [this] {
        FilterHintsItem->setChecked(!FilterHintsItem->isChecked());  // toggled by the handler
        FilterHintsClick();
    });
    connect(FilterBtn, &QToolButton::clicked, this, [this] { FilterHintsClick(); });
    connect(SearchBtn, &QPushButton::clicked, this, [this] { ExecuteSearchClick(); });
    connect(openInNew, &QAction::triggered, this, [this] { OpenInNewWindowClick(); });
    connect(copy, &QAction::triggered, this, [this] { CopyPartNumberClick(); });
    // The menu's actions work on the current or the selected row, so the row under the mouse must
    // be chosen before the menu opens. A click below the last row has no valid index; the menu
    // still opens and the earlier choice stays.
    connect(Grid, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right click makes the cell under the mouse current.
        const QModelIndex cell = Grid->indexAt(at);
        if (cell.isValid()) Grid->setCurrentCell(cell.row(), cell.column());
        GridMenu->popup(Grid->viewport()->mapToGlobal(at));
    });
}

void Form1::setMainMenuBGColor(QMenuBar* menu) {
    const QColor background = MyFunctions::WindowsColor(0xE3F4FD);
    menu->setStyleSheet(QString("QMenuBar { background-color: %1; }").arg(background.name()));
}

// The constructor only records the path; the list is first read here, when the base asks for the
// options.
void Form1::readToolOptions() {
    DoHandShakeFileClick();
}

// Reads the list file anew and rebuilds list_, the grid, the product name and the hint count from
// it. If the file can't be read, everything shown stays as it was. An empty file is not a failure:
// it gives no rows, an empty product name and a count of 0.
void Form1::DoHandShakeFileClick() {
    const std::optional<std::vector<std::string>> lines = readListFile(HandshakePfad);
    if (!lines) return;  // no list file: nothing happens
    // The filter is applied while the list is built, so list_ holds just the rows on show, and a
    // grid row can be used directly as an index into it.
    list_ = buildList(*lines, FilterHintsItem->isChecked());

    // The old items are deleted before the row count changes; the loop below then sets a new item
    // in every cell, and the grid takes ownership of each.
    Grid->clearContents();
    Grid->setRowCount(int(list_.rows.size()));
    ProductLabel->setText(" " + q(list_.productName));
    for (int r = 0; r < int(list_.rows.size()); ++r) {
        const PartRow& row = list_.rows[r];
        const std::string cells[] = {row.partNumber, row.material, row.density, row.hint};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(q(cells[c]));
            item->setToolTip(item->text());  // whole where the column cuts it
            Grid->setItem(r, c, item);
        }
    }
    if (Grid->rowCount() > 0) Grid->setCurrentCell(0, 0);  // the first row is current

    // Without hints the count is muted text on white; with at least one, the count is white on a
    // signal colour and its caption takes that same colour.
    const bool none = list_.hints == 0;
    QPalette counter = HintsCounter->palette();
    counter.setColor(QPalette::Window,
                     none ? QColor(Qt::white) : MyFunctions::WindowsColor(0x0000FF));
    counter.setColor(QPalette::WindowText,
                     none ? MyFunctions::WindowsColor(0x808080) : QColor(Qt::white));
    HintsCounter->setPalette(counter);
    QPalette caption = HintsCaption->palette();
    caption.setColor(QPalette::WindowText, none ? MyFunctions::WindowsColor(0x808080)
                                                : MyFunctions::WindowsColor(0x0000FF));
    HintsCaption->setPalette(caption);
    HintsCounter->setText(QString::number(list_.hints));
    ApplyMaterialBtn->setEnabled(true);
}

// Flips the check mark, which is the single store of the filter state, then matches the button's
// picture to it and reloads. The file must be read again because a filtered list_ no longer holds
// the rows that were dropped, so they could not be brought back from memory.
void Form1::FilterHintsClick() {
    FilterHintsItem->setChecked(!FilterHintsItem->isChecked());
    FilterBtn->setIcon(QIcon(FilterHintsItem->isChecked()
                                 ? ":/substrofan/pictures/filter_hints_active.png"
                                 : ":/substrofan/pictures/filter_hints.png"));
    DoHandShakeFileClick();
}

// Moves the current row to the next part whose number holds the search text. The other three
// columns are not searched.
void Form1::ExecuteSearchClick() {
    if (SearchEdit->text().isEmpty()) {
        plainMessage(this, "Enter search string first!", "Search...", QMessageBox::Ok);
        return;
    }
    // Taken from list_.rows in order and without gaps, so the index that searchRows returns is
    // also the grid row.
    std::vector<std::string> texts;
    for (const PartRow& row : list_.rows)
        texts.push_back(row.partNumber);
    if (auto found = searchRows(texts, Grid->currentRow(), SearchEdit->text().toStdString())) {
        Grid->setCurrentCell(*found, 0);
        return;
    }
    // Yes just makes the first row current; the next search has to be started by the user. The row
    // count is tested because an empty grid has no cell to make current.
    if (plainMessage(this, "Start from the beginning?", "End of list!",
                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes &&
        Grid->rowCount() > 0)
        Grid->setCurrentCell(0, 0);
}

// Copies the short form of the current row's part number. When cutPartNumber finds no usable '+'
// it returns an empty text, and the clipboard is set to that. The range test covers a current row
// of -1, which the grid reports when no cell is current.
void Form1::CopyPartNumberClick() {
    const int row = Grid->currentRow();
    if (row < 0 || row >= int(list_.rows.size())) return;
    QApplication::clipboard()->setText(q(cutPartNumber(list_.rows[row].partNumber)));
}

// Saves what is on show: with the hint filter on, the file gets the filtered rows, not the whole
// list. The product name is offered as the file name, and the suffix is added when the user types
// none.
void Form1::SaveAsTextFileClick() {
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("mat");
    dialog.setNameFilter("Material file (*.mat)");
    dialog.selectFile(q(list_.productName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    std::string error;
    const std::filesystem::path file = dialog.selectedFiles().front().toStdString();
    if (!saveListFile(file, list_.productName, list_.rows, &error))
        showMessage("The material list could not be saved as " +
                        q(platform::quotedForMessage(file.string())) + ".",
                    "Substrofan", MessageKind::Error);
}

void Form1::OpenMaterialListClick() {
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("mat");
    dialog.setNameFilter("Material file (*.mat)");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    loadListFile(dialog.selectedFiles().front().toStdString());
}

// The path must be set before the read, since DoHandShakeFileClick takes it from HandshakePfad.
// Later filter changes and Apply Material then use this file too.
void Form1::loadListFile(const std::filesystem::path& file) {
    HandshakePfad = file;
    DoHandShakeFileClick();
}

// The macro gets the path of the list file, not the rows, so the hint filter has no effect on what
// is handed over.
void Form1::ApplyMaterialClick() {
    handOver(materialMatchMacro(templateText("MaterialMatch.CATScript").toStdString(),
                                HandshakePfad.string()),
             "The path of the material list");
}

// Opens one part, the topmost selected one: with rows 5 to 6 and row 2 selected, first ends as 2.
// It starts at the row count, one past the last row, so an empty selection leaves it there and the
// size test returns. The whole part number text is passed, not the short form used for the
// clipboard.
void Form1::OpenInNewWindowClick() {
    const QList<QTableWidgetSelectionRange> selected = Grid->selectedRanges();
    int first = Grid->rowCount();
    for (const QTableWidgetSelectionRange& range : selected)
        first = std::min(first, range.topRow());
    if (first >= int(list_.rows.size())) return;  // no part chosen: nothing to open
    handOver(openDocumentMacro(templateText("OpenDocument.CATScript").toStdString(),
                               list_.rows[first].partNumber),
             "The part number");
}

// Takes a macro through three steps: check its value, write it to the temporary folder, hand the
// file to CATIA. Each failure shows its own message and nothing later is tried. The argument what
// begins the first message, so it has to read as the subject of a sentence.
void Form1::handOver(const GeneratedMacro& macro, const char* what) {
    if (!macro.ok()) {
        // A value that could break out of its string in the macro never reaches CATIA.
        showMessage(QString(what) +
                        " holds a line break, another control character or a character "
                        "outside the Windows character set; no macro was handed to CATIA.",
                    "Substrofan", MessageKind::Error);
        return;
    }
    std::string error;
    const std::filesystem::path folder = platform::tempFolder(&error);
    std::optional<std::filesystem::path> file;
    // With no temporary folder nothing is written, file stays empty, and the message below shows
    // the error that tempFolder set.
    if (!folder.empty()) file = writeGeneratedMacro(folder, macro.text, &error);
    if (!file) {
        showMessage("The macro for CATIA could not be written: " + q(error), "Substrofan",
                    MessageKind::Error);
        return;
    }
    if (!platform::catia::runMacro(*file, &error))
        showMessage("The macro could not be handed to CATIA: " + q(error), "Substrofan",
                    MessageKind::Error);
}

void Form1::fitFirstColumn() {
    // The designed width where the grid has room; on a narrow screen the part numbers give way,
    // so that the last column keeps room for its title.
    QFont bold = Grid->horizontalHeader()->font();
    bold.setBold(true);
    // Room for the last column's title, measured in bold, the wider case, plus four header
    // margins.
    const int hint = QFontMetrics(bold).horizontalAdvance(Grid->horizontalHeaderItem(3)->text()) +
                     4 * style()->pixelMetric(QStyle::PM_HeaderMargin);
    const int room = Grid->viewport()->width() - Grid->columnWidth(1) - Grid->columnWidth(2) - hint;
    // With a hint of 60 and the other columns at 220 and 48, a viewport of 700 leaves 372, which
    // is used; one of 780 leaves 452, which is cut to the designed 377. The lower bound keeps a
    // very small or negative room from giving an unusable width.
    const int width =
        std::clamp(room, Grid->horizontalHeader()->minimumSectionSize(), kColumnWidths[0]);
    if (width != Grid->columnWidth(0)) Grid->setColumnWidth(0, width);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // The viewport already has its new width when the resize event arrives, so the fit can use it
    // at once. The event then goes on to the base and is not consumed.
    if (watched == Grid->viewport() && event->type() == QEvent::Resize) fitFirstColumn();
    if (watched == SearchEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ExecuteSearchClick();
            return true;  // consumed: Enter searches and does nothing else
        }
    }
    return ToolDialog::eventFilter(watched, event);
}

}  // namespace substrofan
