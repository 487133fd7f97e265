// The material list window, the list-path window and the list-item dialog.

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "form_helpers.h"
#include "material_excel.h"
#include "material_name.h"
#include "myfunctions/colors.h"
#include "myfunctions/files.h"
#include "myfunctions/form_place.h"
#include "myfunctions/key_rule_field.h"
#include "myfunctions/settings.h"
#include "myfunctions/text_lines.h"
#include "platform/desktop.h"
#include "platform/screens.h"
#include "platform/window_class.h"
#include "substro_forms.h"
#include "substro_numbers.h"
#include "substro_settings.h"

namespace substro {

namespace desktop = platform::desktop;

namespace {

constexpr const char* kAllGroups = "- in all groups -";

// Copies the desktop's monitor rectangles into the type placeListWindow takes, in the order the
// desktop gives them.
std::vector<tooldialog::ScreenRect> screens() {
    std::vector<tooldialog::ScreenRect> result;
    for (const desktop::Rect& r : desktop::formMonitors())
        result.push_back({r.left, r.top, r.width, r.height});
    return result;
}

// An integer value of the key; nullopt when none is stored.
std::optional<int> storedInteger(const std::string& key, const char* name) {
    // Read twice with different defaults: a missing value comes back as 0 and then as 1, which
    // differ, while a stored 5 comes back as 5 both times. That way a stored 0 is told apart from
    // no value at all.
    const int a = MyFunctions::ReadRegInteger(key, name, 0);
    const int b = MyFunctions::ReadRegInteger(key, name, 1);
    return a == b ? std::optional<int>(a) : std::nullopt;
}

void noWritePermission(const std::string& folder) {
    atCursor(
        "No write permission to:\n\n" + folder + "\n\nPlease contact your local administrator!",
        kMaterialManagement, MyFunctions::mtWarning);
}

// A list file that was not written, and why: a folder the user may not write to, or what the
// system said (a full disk, say).
void notWritten(const std::string& file, const std::string& error) {
    // The folder is tested here after the write has failed, just to pick the message that fits.
    // The import writes without testing first, so for it this is where a missing permission shows.
    const std::string folder = std::filesystem::path(file).parent_path().string();
    if (!MyFunctions::IsDirectoryWritable(folder)) {
        noWritePermission(folder);
        return;
    }
    atCursor("The material list could not be saved.\n\n" + error, kMaterialManagement,
             MyFunctions::mtError);
}

// The width the free part of the primary screen holds of a window, its frame left out.
int roomAcross(const QWidget* window) {
    // The constructor asks for this before the window has been shown, so the frame is the expected
    // one and not a measured one.
    const QMargins frame = platform::desktop::expectedFrame(window);
    return platform::desktop::formWorkArea().width - frame.left() - frame.right();
}

QPushButton* button(const char* caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // A push button in a QDialog is auto-default unless told otherwise, and with the focus it
    // would take Enter over from the dialog's default button. Switched off, Enter stays with Apply
    // in the material list window.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Material list window

FormMatList::FormMatList(SubstroState& state, QWidget* owner) : QDialog(owner), state_(state) {
    setWindowTitle("Material List");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    platform::desktop::setFormClassName(this, "TFormMatList");
    styleForm(this);

    auto* filter = new QGroupBox(" Filter ", this);
    ComboBoxFilter = new QComboBox(filter);
    ComboBoxFilter->setObjectName("ComboBoxFilter");
    ComboBoxFilter->setMinimumWidth(180);
    EditFilter = new QLineEdit(filter);
    EditFilter->setObjectName("EditFilter");
    EditFilter->installEventFilter(this);
    auto* applyFilter = button("Apply filter", "ApplyFilterBtn", filter);
    auto* removeFilter = button("Remove filter", "RemoveFilterBtn", filter);
    auto* filterRow = new QHBoxLayout(filter);
    filterRow->addWidget(ComboBoxFilter);
    filterRow->addWidget(new QLabel("+", filter));
    filterRow->addWidget(EditFilter, 1);
    filterRow->addWidget(applyFilter);
    filterRow->addWidget(removeFilter);

    MatListGroup = new QGroupBox(" Material List ", this);
    CBMatFiles = new QComboBox(MatListGroup);
    CBMatFiles->setObjectName("CBMatFiles");
    CBMatFiles->setMinimumWidth(200);
    auto* open = button("Open", "OpenBtn", MatListGroup);
    auto* chooserRow = new QHBoxLayout(MatListGroup);
    chooserRow->addWidget(CBMatFiles, 1);
    chooserRow->addWidget(open);

    auto* edit = new QGroupBox(" Edit Material List", this);
    SaveBtn = button("Save material list", "SaveBtn", edit);
    SaveAsBtn = button("Save as...", "SaveAsBtn", edit);
    UndoBtn = button("Undo last modification", "UndoBtn", edit);
    AddBtn = button("Add a new material to the list ", "AddBtn", edit);
    ModifyBtn = button("Modify selected material", "ModifyBtn", edit);
    RemoveBtn = button("Remove selected material from the list", "RemoveBtn", edit);
    UpBtn = button("\u25B2", "UpBtn", edit);
    DownBtn = button("\u25BC", "DownBtn", edit);
    UpBtn->setToolTip("Remove selected material from the list");
    DownBtn->setToolTip("Remove selected material from the list");
    // Each button as wide as its caption, in one row where the screen is wide enough, else in
    // as many rows as it takes.
    const int room = roomAcross(this) - 60;  // the window's and the group's margins
    auto* editRows = new QVBoxLayout(edit);
    QHBoxLayout* editRow = nullptr;
    int used = 0;
    for (QPushButton* b :
         {SaveBtn, SaveAsBtn, UndoBtn, AddBtn, ModifyBtn, RemoveBtn, UpBtn, DownBtn}) {
        const int width = b->sizeHint().width() + 6;
        // Buttons fill a row in order until the next one would pass the room. With a room of 500
        // and widths of 200, 200 and 150, the third makes 550 and opens a second row, where the
        // count starts again at 150. The first button opens a row whatever its width, so editRow
        // is set when the loop ends.
        if (!editRow || used + width > room) {
            if (editRow) editRow->addStretch();
            editRow = new QHBoxLayout;
            editRows->addLayout(editRow);
            used = 0;
        }
        editRow->addWidget(b);
        used += width;
    }
    editRow->addStretch();

    Grid = new QTableWidget(1, kListColumns, this);
    Grid->setObjectName("Grid");
    setUpGrid(Grid);
    Grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The first three columns can be dragged wide, but the grid does not scroll sideways;
    // fitLastColumn gives the fourth column what is left of the visible width.
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridMenu = new QMenu(Grid);
    QAction* applyItem = GridMenu->addAction("Apply material");
    GridMenu->addSeparator();
    SearchForItem = GridMenu->addAction("Search for...");  // shows the clicked text; no action

    ApplyBtn = new QPushButton("Apply", this);
    ApplyBtn->setObjectName("ApplyBtn");
    ApplyBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    CancelBtn->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(CancelBtn);

    // The filter and the list side by side, or one above the other where the screen is narrow.
    auto* top = new QBoxLayout(filter->minimumSizeHint().width() +
                                           MatListGroup->minimumSizeHint().width() + 40 <=
                                       room + 60
                                   ? QBoxLayout::LeftToRight
                                   : QBoxLayout::TopToBottom);
    top->addWidget(filter, 3);
    top->addWidget(MatListGroup, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(edit);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);

    // The outer size is at least 1024 by 300: the designed client width with any frame around it;
    // wider where the captions need it in the desktop's fonts.
    setMinimumSize(MyFunctions::SizeForTexts(this, QSize(1022, 300)));
    resize(MyFunctions::SizeForTexts(this, QSize(1022, 557)));
    // The last column follows the grid's visible width as it finally is: after the window has its
    // size, at every resize, and when the vertical scroll bar comes or goes.
    Grid->viewport()->installEventFilter(this);
    // No list is shown yet. From the first load on, updateEditButtons and rowClicked decide which
    // buttons can be pressed.
    UndoBtn->setEnabled(false);
    SaveBtn->setEnabled(false);
    UpBtn->setEnabled(false);

    // The activated signal comes from the user's pick alone. Code that sets the index of this box
    // or of CBMatFiles starts no search and loads no list, and has to call DoFilterSearchClick or
    // CBMatFilesChange itself.
    connect(ComboBoxFilter, &QComboBox::activated, this, [this] { DoFilterSearchClick(); });
    connect(applyFilter, &QPushButton::clicked, this, [this] { DoFilterSearchClick(); });
    connect(removeFilter, &QPushButton::clicked, this, [this] { RemoveFilterClick(); });
    connect(CBMatFiles, &QComboBox::activated, this, [this] { chooserPicked(); });
    connect(open, &QPushButton::clicked, this, [this] { OpenClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(SaveAsBtn, &QPushButton::clicked, this, [this] { SaveAsClick(); });
    connect(UndoBtn, &QPushButton::clicked, this, [this] { UndoClick(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(ModifyBtn, &QPushButton::clicked, this, [this] { ModifyClick(); });
    connect(RemoveBtn, &QPushButton::clicked, this, [this] { RemoveClick(); });
    connect(UpBtn, &QPushButton::clicked, this, [this] { MoveClick(true); });
    connect(DownBtn, &QPushButton::clicked, this, [this] { MoveClick(false); });
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyMaterialClick(); });
    connect(applyItem, &QAction::triggered, this, [this] { ApplyMaterialClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { ApplyMaterialClick(); });
    // Runs when the selection moves by mouse, keyboard or code. The methods that rebuild the rows
    // block the grid's signals meanwhile and call rowClicked themselves, directly or through
    // updateEditButtons.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] { rowClicked(); });
    connect(Grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
        // fitLastColumn resizes column 3 itself, which sends this signal again. Reacting to
        // columns 0 to 2 alone keeps the two from calling each other.
        if (section < 3) fitLastColumn();
    });
    connect(Grid, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex cell = Grid->indexAt(at);
        // The clicked cell becomes the current one before the menu opens, because "Apply material"
        // works on the current row. A click below the last row leaves the selection alone and
        // gives the search item an empty text.
        if (cell.isValid()) Grid->setCurrentCell(cell.row(), cell.column());
        const QTableWidgetItem* item =
            cell.isValid() ? Grid->item(cell.row(), cell.column()) : nullptr;
        SearchForItem->setText(q(searchForCaption(item ? s(item->text()) : "")));
        GridMenu->popup(Grid->viewport()->mapToGlobal(at));
    });
}

// Keeps pointers to the secondary windows. The functions that change the registered lists test
// paths_ before using it, but Apply, Add, Modify and Open use their pointers without a test, so
// this has to run before the window is shown.
void FormMatList::setDialogs(FormModify* modify, FormMatListePfad* paths, FormAddMat* addMat) {
    modify_ = modify;
    paths_ = paths;
    addMat_ = addMat;
}

// registered_ and the entries of CBMatFiles run in parallel: the same index means the same list in
// both, and chosenList hands that index out. Whatever adds or removes a list has to change both
// and then refresh the path window.
void FormMatList::setRegisteredLists(const std::vector<std::string>& paths) {
    registered_ = paths;
    CBMatFiles->clear();
    for (const std::string& path : registered_)
        CBMatFiles->addItem(q(listName(path)));
    // Adding the first entry to an empty combo box selects it. The selection is taken back, since
    // no list has been loaded yet.
    CBMatFiles->setCurrentIndex(-1);
    if (paths_) paths_->refresh();
}

void FormMatList::addRegisteredList(const std::string& path) {
    registered_.push_back(path);
    CBMatFiles->addItem(q(listName(path)));
    if (paths_) paths_->refresh();
}

// Takes the list out of the selection, while its file stays on the disk. Later lists move down by
// one in both places: with three lists, removing index 1 turns the old 2 into 1. An index out of
// range, such as -1 for no selection, changes nothing.
void FormMatList::removeRegisteredList(int index) {
    if (index < 0 || index >= int(registered_.size())) return;
    registered_.erase(registered_.begin() + index);
    CBMatFiles->removeItem(index);
    if (paths_) paths_->refresh();
}

int FormMatList::chosenList() const {
    return CBMatFiles->currentIndex();
}

// A width of 0 or less stands for a hidden column, matching the 0 that columnWidths returns for
// one. The widths of the fourth column and those after it do not last, because fitLastColumn sets
// them anew. kListColumns must not exceed the nine places of the array.
void FormMatList::setColumnWidths(const std::array<int, 9>& widths) {
    for (int c = 0; c < kListColumns; ++c) {
        Grid->setColumnHidden(c, widths[c] <= 0);
        if (widths[c] > 0) Grid->setColumnWidth(c, widths[c]);
    }
    fitLastColumn();
}

std::array<int, 9> FormMatList::columnWidths() const {
    std::array<int, 9> widths{};
    for (int c = 0; c < kListColumns; ++c)
        widths[c] = Grid->isColumnHidden(c) ? 0 : Grid->columnWidth(c);
    return widths;
}

void FormMatList::fitLastColumn() {
    // Column 4 takes the rest of the width; columns 5 to 9 are never seen.
    int used = 0;
    for (int c = 0; c < 3; ++c)
        used += Grid->isColumnHidden(c) ? 0 : Grid->columnWidth(c);
    // With a viewport of 1000 pixels and columns of 200, 300 and 100, the fourth column gets 400.
    // If the first three take 990, the 10 left over are raised to 20, so that the column does not
    // vanish, though part of it lies beyond the edge.
    const int rest = Grid->viewport()->width() - used;
    Grid->setColumnHidden(3, false);
    Grid->setColumnWidth(3, std::max(rest, 20));
    for (int c = 4; c < kListColumns; ++c)
        Grid->setColumnHidden(c, true);
}

void FormMatList::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // MoveClick needs this row count to decide how far to scroll after a move, so it is brought up
    // to date with each change of size.
    visRows_ = visibleRows(frameGeometry().height());
}

bool FormMatList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid->viewport() && event->type() == QEvent::Resize) fitLastColumn();
    // Enter in the filter box filters, and does nothing else.
    if (watched == EditFilter && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DoFilterSearchClick();
            // The key is used up here. Passed on, it would reach the dialog and press Apply, its
            // default button, and close the window in the middle of filtering.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Shows the window once and returns whether a material was applied; chosenLine_ then holds its
// line. chosen_ is cleared first and set by ApplyMaterialClick alone, so a result from an earlier
// call cannot carry over. The list is loaded before the window appears.
bool FormMatList::choose() {
    chosen_ = false;
    for (int c = 0; c < 7; ++c)
        Grid->setHorizontalHeaderItem(c, new QTableWidgetItem(" "));
    const int last = MyFunctions::ReadRegInteger(state_.toolKey, "LastUsedMatList", 0);
    // The stored value is an index into the chooser and may be out of date: 5 with only three
    // lists left counts as no choice, and CBMatFilesChange then turns to the sample list.
    CBMatFiles->setCurrentIndex(last >= 0 && last < CBMatFiles->count() ? last : -1);
    std::optional<int> top, left;
    // Once the window has been closed in this run of the program, the place it had then counts,
    // and the stored one is not read again. Either stored coordinate may be missing, and
    // placeListWindow takes them as optional.
    if (lastPlace_) {
        top = lastPlace_->y();
        left = lastPlace_->x();
    } else {
        top = storedInteger(state_.toolKey, "TopMatList");
        left = storedInteger(state_.toolKey, "LeftMatList");
    }
    const auto place =
        placeListWindow(screens(), frameGeometry().width(), frameGeometry().height(), top, left);
    // setGeometry takes the corner of the client area, the same corner that done keeps in
    // lastPlace_. move would put the frame there instead, and the window would wander down by the
    // height of its title bar each time it opens.
    setGeometry(QRect(QPoint(place.left, place.top), size()));
    MatListGroup->setVisible(state_.customerId != kZephornEdition);
    CBMatFilesChange();
    Grid->setFocus();
    runModal(this);
    return chosen_;
}

// Loads the list that the settings or the chooser point to. One edition has a single fixed path in
// the settings and no chooser. Otherwise a chosen index names a registered list, and no choice
// means the sample list in the data folder. It asks nothing about unsaved edits, so callers have
// to settle those first.
void FormMatList::CBMatFilesChange() {
    if (state_.customerId == kZephornEdition) {
        const std::string path = MyFunctions::ReadRegString("Tessa", "PathMatList", "");
        if (materialListExists(path)) {
            LoadMatListClick(path);
            return;
        }
        forgetList();
        atCursor("Could not found \"" + path + "\"", "Tessa Material List", MyFunctions::mtError);
        // Closed through the message loop, so that no material is chosen.
        QMetaObject::invokeMethod(this, "reject", Qt::QueuedConnection);
        return;
    }
    const int index = CBMatFiles->currentIndex();
    std::string path;
    if (index < 0) {
        const std::string data = MyFunctions::ReadRegString("Tessa", "CurrentDataPath", "");
        if (!data.empty()) path = (std::filesystem::path(data) / kSampleListName).string();
    } else {
        path = registered_.at(size_t(index));
    }
    if (materialListExists(path)) {
        LoadMatListClick(path);
        return;
    }
    // The old list goes before the message shows, so that its lines do not stand under another
    // list's name. A missing sample list gets no message, since the user did not choose it.
    forgetList();
    if (index >= 0) {
        atCursor(
            "Selected Material list does not exist and will be removed out of the selection "
            "list.",
            "Tessa", MyFunctions::mtInformation);
        removeRegisteredList(index);
        // Removing the current entry can make the combo box select a neighbour. Set back to -1,
        // the chooser does not name a list that was not loaded.
        CBMatFiles->setCurrentIndex(-1);
    }
}

void FormMatList::chooserPicked() {
    // The combo box has already moved to the new entry when this runs. If the user cancels, or the
    // save does not go through, the old list stays in the grid and the chooser has to be moved
    // back to it.
    if (!editsMayGo()) {
        showChooserOnShownList();
        return;
    }
    CBMatFilesChange();
}

void FormMatList::showChooserOnShownList() {
    // Looks the shown path up among the registered ones: with A, B and C registered and B shown,
    // the index is 1. A list that is not registered, such as the sample list, gives -1.
    const auto shown = std::find(registered_.begin(), registered_.end(), state_.matListPfad);
    CBMatFiles->setCurrentIndex(state_.matListPfad.empty() || shown == registered_.end()
                                    ? -1
                                    : int(shown - registered_.begin()));
}

void FormMatList::LoadMatListClick(const std::string& path) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<std::string> lines;
    ListStamp stamp;
    const ListFile read = readMaterialList(path, lines, &stamp);
    // The wait cursor goes before any message can appear; otherwise it would stay over the message
    // box while the user is expected to click there.
    QGuiApplication::restoreOverrideCursor();
    if (read != ListFile::Read) {
        forgetList();
        atCursor(unreadableListMessage(path), kTitle, MyFunctions::mtError);
        return;
    }
    // The lines are checked while they are still local, and list_ takes them over only after they
    // pass. The stamp belongs to exactly these lines and travels with them to showList.
    const ListCheck check = checkMaterialList(lines);
    if (check != ListCheck::Ok) {
        // A rejected list is not shown, and no save may write another list's lines into it.
        forgetList();
        const std::string data = MyFunctions::ReadRegString("Tessa", "CurrentDataPath", "");
        const std::string sample = data.empty()
                                       ? std::string("../Tessa/Data/") + kSampleListName
                                       : (std::filesystem::path(data) / kSampleListName).string();
        atCursor(listCheckMessage(check, path, sample), kTitle, MyFunctions::mtError);
        return;
    }
    showList(std::move(lines), path, stamp);
}

// Makes a list the shown one by setting its lines, path and stamp together. Saving relies on the
// three belonging to one another: the path says where to write, and the stamp says whether the
// file has changed since.
void FormMatList::showList(std::vector<std::string> lines, const std::string& path,
                           const ListStamp& stamp) {
    list_.load(std::move(lines));
    state_.matListPfad = path;
    shownStamp_ = stamp;
    ComboBoxFilter->setCurrentIndex(0);  // all groups; a text in the filter box stays
    DoFilterSearchClick();
    // The group choices are collected from the rows in the grid, so the rows have to be filled
    // first. A text left in the filter box therefore narrows the groups on offer as well.
    FilterFillClick();
    // The first columns hold their titles whole; a width the user gave stays where it is wider.
    fitTitles(Grid, 3);
    if (Grid->rowCount() > 0) Grid->setCurrentCell(0, 0);
    updateEditButtons();
}

void FormMatList::forgetList() {
    list_.clear();
    // The empty path is the sign that no list is shown: updateEditButtons switches the edit and
    // save buttons off because of it, and saveShownList refuses to write.
    state_.matListPfad.clear();
    DoFilterSearchClick();
    FilterFillClick();
    updateEditButtons();
}

void FormMatList::DoFilterSearchClick() {
    // Entry 0 is "- in all groups -" and stands for no group filter, as does -1. The index is
    // tested and not the text, so a group that happened to have the same name would still filter.
    const std::optional<std::string> group = ComboBoxFilter->currentIndex() > 0
                                                 ? std::optional(s(ComboBoxFilter->currentText()))
                                                 : std::nullopt;
    const std::vector<size_t> shown = list_.shownLines(group, s(EditFilter->text()));
    const std::vector<std::string> titles = columnTitles(list_.lines());
    for (int c = 0; c < kListColumns; ++c)
        Grid->setHorizontalHeaderItem(c, new QTableWidgetItem(q(titles[size_t(c)])));
    // The row number stays current, as far as the rows reach: emptying the grid would leave no
    // row current, and the edits and Apply would have nothing to work on.
    const int current = std::max(Grid->currentRow(), 0);
    // Clearing and refilling would send currentCellChanged while rowLines_ and the rows do not
    // match yet. The signals stay blocked to the end of the method, which is why rowClicked is
    // called by hand below.
    QSignalBlocker quiet(Grid);
    Grid->clearContents();
    Grid->setRowCount(std::max<int>(1, int(shown.size())));
    rowLines_.assign(size_t(Grid->rowCount()), std::nullopt);
    for (size_t r = 0; r < shown.size(); ++r) {
        rowLines_[r] = shown[r];
        const std::vector<std::string> cells = rowCells(list_.lines()[shown[r]]);
        for (int c = 0; c < kListColumns; ++c)
            Grid->setItem(int(r), c, new QTableWidgetItem(q(cells[size_t(c)])));
    }
    // The row number is kept, not the material: row 9 of a longer list becomes row 3 when only
    // four rows are left. Callers that want a certain line follow up with selectLine.
    Grid->setCurrentCell(std::min(current, Grid->rowCount() - 1), 0);
    fitLastColumn();
    rowClicked();
}

// Offers the groups of the rows now in the grid, not those of the whole list, which materialGroups
// returns.
void FormMatList::FilterFillClick() {
    std::vector<size_t> shown;
    for (const std::optional<size_t>& line : rowLines_)
        if (line) shown.push_back(*line);
    QSignalBlocker quiet(ComboBoxFilter);
    ComboBoxFilter->clear();
    ComboBoxFilter->addItem(kAllGroups);
    for (const std::string& group : list_.groups(shown))
        ComboBoxFilter->addItem(q(group));
    ComboBoxFilter->setCurrentIndex(0);
}

void FormMatList::RemoveFilterClick() {
    ComboBoxFilter->setCurrentIndex(0);
    EditFilter->clear();
    DoFilterSearchClick();
}

std::optional<size_t> FormMatList::currentLine() const {
    const int row = Grid->currentRow();
    if (row < 0 || row >= int(rowLines_.size())) return std::nullopt;
    return rowLines_[size_t(row)];
}

std::string FormMatList::currentLineText() const {
    const std::optional<size_t> line = currentLine();
    return line ? list_.lines().at(*line) : std::string();
}

QString FormMatList::designationTitle() const {
    const QTableWidgetItem* title = Grid->horizontalHeaderItem(1);
    return title ? title->text() : QString();
}

std::vector<std::string> FormMatList::materialGroups() const {
    std::vector<size_t> all;
    for (size_t i = 1; i < list_.lines().size(); ++i)
        all.push_back(i);
    return list_.groups(all);
}

void FormMatList::rowClicked() {
    const std::optional<size_t> line = currentLine();
    UpBtn->setEnabled(line && list_.canMoveUp(*line));
    DownBtn->setEnabled(line && list_.canMoveDown(*line));
}

// Has to run after every change to list_ or to the shown path. The state of SaveBtn is more than
// looks: editsMayGo and showImported read it as the sign of unsaved edits, so a call left out here
// could lose edits without a question.
void FormMatList::updateEditButtons() {
    SaveBtn->setEnabled(list_.modified());
    UndoBtn->setEnabled(list_.undoAvailable());
    // Without a list shown there is nothing to edit and no file to save it to.
    const bool shown = !state_.matListPfad.empty();
    for (QPushButton* b : {SaveAsBtn, AddBtn, ModifyBtn, RemoveBtn})
        b->setEnabled(shown);
    if (!shown) SaveBtn->setEnabled(false);
    rowClicked();
}

void FormMatList::selectLine(size_t line) {
    for (size_t r = 0; r < rowLines_.size(); ++r) {
        if (rowLines_[r] == line) {
            Grid->setCurrentCell(int(r), 0);
            return;
        }
    }
}

void FormMatList::refill() {
    DoFilterSearchClick();
    FilterFillClick();
}

void FormMatList::ApplyMaterialClick() {
    // The model type follows from the name of the chosen list and is stored before compose runs,
    // so it is written even if compose then refuses.
    if (const auto type = modelTypeOf(s(CBMatFiles->currentText())))
        MyFunctions::WriteRegString(state_.toolKey, "ModelType", *type);
    const int row = Grid->currentRow();
    const QTableWidgetItem* designation = row >= 0 ? Grid->item(row, 1) : nullptr;
    // When compose returns false, the window stays open with nothing chosen, and the user can pick
    // another row.
    if (!modify_->compose(designation ? s(designation->text()) : std::string())) return;
    chosenLine_ = currentLineText();
    // Set before accept, because accept goes through done, which may keep the window open over
    // unsaved edits. If the user then cancels the window, done clears the flag again.
    chosen_ = true;
    accept();
}

void FormMatList::AddClick() {
    if (!addMat_->edit(std::nullopt)) return;
    // The current line is handed over for the position, and is nullopt when the blank row is
    // selected. add returns the index of the new line, which is needed because the refill numbers
    // the rows anew.
    const size_t line = list_.add(currentLine(), addMat_->line());
    refill();
    selectLine(line);
    updateEditButtons();
}

void FormMatList::ModifyClick() {
    const std::optional<size_t> line = currentLine();
    if (!line) return;
    const int row = Grid->currentRow();
    std::vector<std::string> cells;
    // The first four columns are group, designation, density and remark, in the order in which
    // edit spreads them over its fields. A cell without an item counts as empty.
    for (int c = 0; c < 4; ++c)
        cells.push_back(Grid->item(row, c) ? s(Grid->item(row, c)->text()) : std::string());
    if (!addMat_->edit(cells)) return;
    list_.modify(*line, addMat_->line());
    refill();
    // The row number was taken before the refill. If the changed material no longer passes the
    // filter, its row is gone, and the limit keeps the selection inside the grid.
    Grid->setCurrentCell(std::min(row, Grid->rowCount() - 1), 0);
    updateEditButtons();
}

void FormMatList::RemoveClick() {
    const std::optional<size_t> line = currentLine();
    if (!line) return;
    const int row = Grid->currentRow();
    list_.remove(*line);
    // The row goes in place; the rows below show the lines after it.
    rowLines_.erase(rowLines_.begin() + row);
    for (std::optional<size_t>& shown : rowLines_)
        if (shown && *shown > *line) --*shown;
    {
        QSignalBlocker quiet(Grid);
        Grid->removeRow(row);
        // Removing the last visible row leaves a blank one behind, as an empty search does, with
        // nullopt as its line, so that grid and rowLines_ keep the same length.
        if (Grid->rowCount() == 0) {
            Grid->setRowCount(1);
            rowLines_.assign(1, std::nullopt);
        }
    }
    Grid->setCurrentCell(std::min(row, Grid->rowCount() - 1), 0);
    updateEditButtons();
}

void FormMatList::MoveClick(bool up) {
    const std::optional<size_t> line = currentLine();
    if (!line) return;
    // The grid scrolls by items, so this value is the number of the top row. It is taken before
    // the refill, which may scroll, and topRowAfterMove works out from it where the view should
    // stand.
    const int top = Grid->verticalScrollBar()->value();
    const std::optional<size_t> moved = up ? list_.moveUp(*line) : list_.moveDown(*line);
    if (!moved) return;
    refill();
    selectLine(*moved);
    Grid->verticalScrollBar()->setValue(topRowAfterMove(up, Grid->currentRow(), top, visRows_));
    updateEditButtons();
}

void FormMatList::UndoClick() {
    const int row = Grid->currentRow();
    const int top = Grid->verticalScrollBar()->value();
    if (!list_.undo()) return;
    refill();
    // The same row number is selected again where it still exists; otherwise the row picked by the
    // refill stays.
    if (row >= 0 && row < Grid->rowCount()) Grid->setCurrentCell(row, 0);
    Grid->verticalScrollBar()->setValue(top);
    updateEditButtons();
}

// Writes the lines of list_ to a file and reports a failure itself, so callers need no message of
// their own. It does not touch the shown path, the shown stamp or the unsaved state, which lets it
// serve for copies too.
bool FormMatList::save(const std::string& file, ListStamp* stamp) {
    const std::string folder = std::filesystem::path(file).parent_path().string();
    if (!MyFunctions::IsDirectoryWritable(folder)) {
        noWritePermission(folder);
        return false;
    }
    std::string error;
    if (!writeMaterialList(file, list_.lines(), &error, stamp)) {
        notWritten(file, error);
        return false;
    }
    return true;
}

// Writes the edits back to the file they came from and returns true only when that file has been
// written. Callers take false as a sign to keep the window and its edits.
bool FormMatList::saveShownList() {
    const std::string file = state_.matListPfad;
    if (file.empty()) return false;
    // Someone else saved the file since it was read here (a list shared by several users): their
    // save is not replaced without asking, and kept unless the user says otherwise.
    const std::optional<ListStamp> now = materialListStamp(file);
    // The stamp on the disk is compared with the one from the last read or save. Where no stamp
    // can be had, there is nothing to compare, and the save goes on without the question.
    if (now && *now != shownStamp_) {
        const std::string name = std::filesystem::path(file).filename().string();
        const auto answer =
            atCursor("\"" + name +
                         "\" was saved by someone else after it was opened here.\n\n"
                         "Replace it with this list? What they saved would be lost.\n\n"
                         "No keeps their file and lets you save this list under another name.",
                     kMaterialManagement, MyFunctions::mtWarning,
                     MyFunctions::mbYes | MyFunctions::mbNo, MyFunctions::mbNo);
        if (answer != MyFunctions::mrYes) {
            SaveAsClick();
            // Even after a successful save under another name the result is false: the edits are
            // still not in the shown file, so the list counts as unsaved and the window stays as
            // it is.
            return false;
        }
    }
    ListStamp written;
    if (!save(file, &written)) return false;  // the list stays unsaved
    // The stamp of this save becomes the known one. With the old stamp, the next save would take
    // the user's own change for someone else's.
    shownStamp_ = written;
    list_.markSaved();
    updateEditButtons();
    return true;
}

// Asked before the shown list is replaced or the window closes. True means the edits may be
// dropped: there are none, the user said No, or Yes led to a completed save. Cancel and a save
// that did not write the file both give false.
bool FormMatList::editsMayGo() {
    if (!SaveBtn->isEnabled()) return true;
    const int answer = MyFunctions::ShowMessageOnOwner(
        this,
        q("Save changes to \"" + std::filesystem::path(state_.matListPfad).filename().string() +
          "\" ?"),
        kTitle, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel) return false;
    // The order matters: saveShownList runs only if the answer was not No, which leaves Yes at
    // this point.
    return answer == QMessageBox::No || saveShownList();
}

void FormMatList::SaveClick() {
    saveShownList();
}

void FormMatList::SaveAsClick() {
    QFileDialog dialog(this, "Save as...", q(state_.matListPfad),
                       "Tessa Material List File (*.mat)");
    // In save mode the file dialog itself asks before an existing file is taken, and a name typed
    // without an ending gets the suffix: "steel" becomes "steel.mat".
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("mat");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!state_.matListPfad.empty()) dialog.selectFile(q(state_.matListPfad));
    if (runModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // This writes a copy. The window stays with the file it had open, and its edits still count as
    // unsaved, so a later Save goes to the old file.
    save(s(dialog.selectedFiles().constFirst()));
}

void FormMatList::showImported(const std::string& path) {
    // Another list's unsaved edits stay: the import did not change that list's file.
    if (path != state_.matListPfad && SaveBtn->isEnabled()) return;
    // Reads the list the chooser points to, which need not be the imported one. If the imported
    // list is the one shown, its unsaved edits go, because its file now holds other lines; the
    // user agreed to the overwriting before.
    CBMatFilesChange();
}

void FormMatList::OpenClick() {
    paths_->showFor(CBMatFiles->currentIndex());
}

// accept, reject and the close box of the window all arrive here in a QDialog, so the question
// about unsaved edits is needed in this one place.
void FormMatList::done(int result) {
    // A save that did not write the edits keeps the window open with them, as Cancel does.
    if (!editsMayGo()) return;
    if (result != QDialog::Accepted) chosen_ = false;
    list_.forgetUndo();
    UndoBtn->setEnabled(false);
    // Kept for the next choose call. It is the corner of the client area, to match setGeometry
    // there.
    lastPlace_ = geometry().topLeft();
    QDialog::done(result);
}

// ---------------------------------------------------------------------------------------------
// List-path window

FormMatListePfad::FormMatListePfad(FormMatList& matList) : QDialog(&matList), matList_(matList) {
    setWindowTitle("Material List - File Path");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    platform::desktop::setFormClassName(this, "TFormMatListePfad");
    styleForm(this);
    LBMatLists = new QListWidget(this);
    LBMatLists->setObjectName("LBMatLists");
    auto* openNew = button("Open new material list", "OpenNewBtn", this);
    auto* remove = button("Remove material list", "RemoveListBtn", this);
    auto* exportBtn = button("Export mat list to MS Excel", "ExportBtn", this);
    auto* importBtn = button("Import mat list from MS Excel", "ImportBtn", this);
    auto* close = button("Close", "CloseBtn", this);
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {openNew, remove, exportBtn, importBtn})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(close);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(LBMatLists, 1);
    layout->addLayout(side);
    resize(520, 260);

    connect(openNew, &QPushButton::clicked, this, [this] { OpenNewClick(); });
    connect(remove, &QPushButton::clicked, this, [this] { RemoveListClick(); });
    connect(exportBtn, &QPushButton::clicked, this, [this] { ExpToExcelClick(); });
    connect(importBtn, &QPushButton::clicked, this, [this] { ImpFromExcelClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// Called by the list window after each change of the registered lists, so the methods here do not
// refresh by hand. Rows follow the order of the registered lists, which lets a row number serve as
// index. Clearing loses the selection: with row 2 of three selected and one list removed, row 1 is
// selected; -1 stays -1.
void FormMatListePfad::refresh() {
    const int selected = LBMatLists->currentRow();
    LBMatLists->clear();
    for (const std::string& path : matList_.registeredLists())
        LBMatLists->addItem(q(listName(path)));
    LBMatLists->setCurrentRow(std::min(selected, LBMatLists->count() - 1));
}

void FormMatListePfad::showFor(int selected) {
    refresh();
    LBMatLists->setCurrentRow(selected);
    const QRect list = matList_.geometry();
    // Half of the spare width puts the window in the middle across: 1022 pixels of list window and
    // 520 of this one place it 251 pixels in. When this window is the wider one, the offset is
    // negative and it sticks out on both sides.
    move(list.left() + tooldialog::roundHalfEven(list.width() - width(), 2), list.top() + 100);
    runModal(this);
}

void FormMatListePfad::OpenNewClick() {
    QFileDialog dialog(this, "Open", QString(), "Material List File (*.mat)");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (runModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::string path = s(dialog.selectedFiles().constFirst());
    const std::string name = listName(path);
    for (const std::string& registered : matList_.registeredLists()) {
        // Lists are compared by the name the chooser shows and not by path. Two files in different
        // folders whose names match would look the same there, so the second is turned away.
        if (MyFunctions::SameTextIgnoringCase(listName(registered), name)) {
            atCursor("Material list with same name already exists..", kMaterialManagement,
                     MyFunctions::mtInformation);
            return;
        }
    }
    // The file is registered here without being read. Whether it holds a usable list shows when it
    // is chosen in the list window.
    matList_.addRegisteredList(path);
}

void FormMatListePfad::RemoveListClick() {
    const int index = LBMatLists->currentRow();
    if (index < 0) return;
    // The user cannot empty the selection from here. The test comes before the question, so nobody
    // confirms a removal that is then refused.
    if (matList_.registeredLists().size() == 1) {
        atCursor("You cannot delete the last material list!", kMaterialManagement,
                 MyFunctions::mtInformation);
        return;
    }
    const std::string name = listName(matList_.registeredLists().at(size_t(index)));
    if (atCursor("Are you sure to remove " + name + " out of the list?", kMaterialManagement,
                 MyFunctions::mtConfirmation,
                 MyFunctions::mbYes | MyFunctions::mbNo) != MyFunctions::mrYes)
        return;
    matList_.removeRegisteredList(index);
}

void FormMatListePfad::ExpToExcelClick() {
    const int index = LBMatLists->currentRow();
    if (index < 0) {
        atCursor("Please select material list first.", kMaterialManagement, MyFunctions::mtError);
        return;
    }
    const std::string path = matList_.registeredLists().at(size_t(index));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The export gets the name and the path only, so it works from the file as saved and leaves
    // out edits still waiting in the list window. No message means success.
    const std::optional<TransferMessage> message = exportMaterialList(listName(path), path);
    QGuiApplication::restoreOverrideCursor();
    if (message) {
        if (message->plain)
            MyFunctions::ShowMessageOnOwner(this, q(message->text), kTitle, QMessageBox::NoIcon,
                                            QMessageBox::Ok);
        else
            atCursor(message->text, kMaterialManagement, MyFunctions::mtError);
        return;
    }
    // XLMAIN is the class of Excel's main window. After a successful export it is brought to the
    // front, if there is one.
    if (const desktop::WindowHandle excel = desktop::findWindow("XLMAIN"))
        MyFunctions::FocusWindow(excel);
}

void FormMatListePfad::ImpFromExcelClick() {
    const int index = LBMatLists->currentRow();
    if (index < 0) {
        atCursor("Please select material list first.", kMaterialManagement, MyFunctions::mtError);
        return;
    }
    // The sheet is read before the user is asked about overwriting. A refusal ends the import at
    // that point, with the list file untouched.
    const ImportedSheet sheet = importMaterialSheet();
    if (sheet.refused) {
        atCursor(sheet.refused->text, kMaterialManagement, MyFunctions::mtError);
        return;
    }
    // A failure is told but does not end the import; the question that follows lets the user say
    // No and keep the file as it is.
    if (sheet.failure)
        MyFunctions::ShowMessageOnOwner(this, q(sheet.failure->text), kTitle, QMessageBox::NoIcon,
                                        QMessageBox::Ok);
    if (atCursor("Are you sure overwriting the current material list?", kTitle,
                 MyFunctions::mtConfirmation,
                 MyFunctions::mbYes | MyFunctions::mbNo) != MyFunctions::mrYes)
        return;
    const std::string path = matList_.registeredLists().at(size_t(index));
    std::string error;
    if (!writeMaterialList(path, sheet.lines, &error)) {
        notWritten(path, error);
        return;
    }
    // The file was written without the list window knowing. If it is the list shown there, reading
    // it again brings the new lines and a fresh stamp; with the old stamp, the next save would
    // report a change by someone else.
    matList_.showImported(path);
}

// ---------------------------------------------------------------------------------------------
// List-item dialog

FormAddMat::FormAddMat(FormMatList& matList) : QDialog(&matList), matList_(matList) {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    platform::desktop::setFormClassName(this, "TFormAddMat");
    styleForm(this);
    Group = new QComboBox(this);
    Group->setObjectName("Group");
    Group->setEditable(true);
    // A group typed by the user does not become an entry of the box by itself. Entries are added
    // in edit, from the groups the list holds.
    Group->setInsertPolicy(QComboBox::NoInsert);
    Designation = new QLineEdit(this);
    Designation->setObjectName("Designation");
    Density = new QLineEdit(this);
    Density->setObjectName("Density");
    Remark = new QLineEdit(this);
    Remark->setObjectName("Remark");
    // The same rules are used again in ApplyClick on the whole texts, so field and check have to
    // be changed together.
    MyFunctions::SetKeyRule(Group, listTextKey);
    MyFunctions::SetKeyRule(Designation, listTextKey);
    MyFunctions::SetKeyRule(Remark, listTextKey);
    MyFunctions::SetKeyRule(Density, pointNumberKey);
    auto* form = new QFormLayout;
    form->addRow("Group", Group);
    form->addRow("Designation", Designation);
    form->addRow("Density", Density);
    form->addRow("Remark", Remark);
    auto* apply = new QPushButton("Apply", this);
    apply->setObjectName("ApplyBtn");
    apply->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(400, sizeHint().height());

    connect(apply, &QPushButton::clicked, this, [this] { ApplyClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A change of text takes the red off a field that failed a check. For the group it is the line
    // edit inside the combo box that gets coloured, here and in the checks.
    for (QLineEdit* field : {Group->lineEdit(), Designation, Density, Remark})
        connect(field, &QLineEdit::textChanged, this,
                [field] { setFieldColour(field, editColour()); });
}

// Fills the fields, runs the dialog and returns whether the user applied; line() then holds the
// result. Without a row the fields keep their last texts, so that similar materials can be entered
// one after another. A row must have at least four cells, as at throws for a missing one.
bool FormAddMat::edit(const std::optional<std::vector<std::string>>& row) {
    setWindowTitle(row ? "Modify list item" : "Create new list item");
    // Adding the first entry to an empty combo box replaces the text in its field, so the text is
    // kept here and put back after the loop. Groups are only ever added, so those of lists shown
    // earlier stay on offer.
    const QString typed = Group->currentText();
    for (const std::string& group : matList_.materialGroups())
        if (Group->findText(q(group), Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
            Group->addItem(q(group));
    Group->setCurrentText(typed);
    if (row) {
        Group->setCurrentText(q(row->at(0)));
        Designation->setText(q(row->at(1)));
        Density->setText(q(row->at(2)));
        Remark->setText(q(row->at(3)));
    }
    // Setting a field to the text it already has sends no textChanged, so a field left red by a
    // cancelled run has to be reset by hand.
    for (QLineEdit* field : {Group->lineEdit(), Designation, Density, Remark})
        setFieldColour(field, editColour());
    // Taken after the fields are filled, in the order in which ApplyClick counts them. fieldHolds
    // accepts characters these texts already held: a designation from the list with a bracket in
    // it passes unchanged, though the rule would not let the user type one.
    shown_ = {Group->currentText(), Designation->text(), Density->text(), Remark->text()};
    const QRect list = matList_.geometry();
    move(list.left() + tooldialog::roundHalfEven(list.width() - width(), 2), list.top() + 100);
    Group->setFocus();
    return runModal(this) == QDialog::Accepted;
}

// Checks in two rounds, first for missing texts and then for characters that do not fit. Each
// round stops at the first field that fails, so the user sees one message and one newly red field
// at a time. The remark may stay empty.
void FormAddMat::ApplyClick() {
    struct Required {
        QLineEdit* field;
        const char* message;
    };
    const Required required[] = {{Group->lineEdit(), "Please enter a material group."},
                                 {Designation, "Please enter a material designation."},
                                 {Density, "Please enter a valid density."}};
    for (const Required& r : required) {
        // A density must read as a number too, or the list would fail its own check.
        const bool bad =
            r.field->text().isEmpty() || (r.field == Density && !readNumber(s(Density->text())));
        if (!bad) continue;
        setFieldColour(r.field, errorColour());
        atCursor(r.message, kMaterialManagement, MyFunctions::mtInformation);
        return;
    }
    // What the user entered, whichever way, goes into the list only as the fields take it.
    const char* const listText = " may hold letters, digits, blanks, \"+\" and \"-\" only.";
    // The conditions run from left to right and end at the first failure, since fieldHolds colours
    // the field and shows the message itself. The joined message texts live until the whole
    // condition has been worked out, so their c_str pointers hold during the calls.
    if (!fieldHolds(Group->lineEdit(), Group->currentText(), shown_[0], listTextKey,
                    (std::string("The material group") + listText).c_str()) ||
        !fieldHolds(Designation, Designation->text(), shown_[1], listTextKey,
                    (std::string("The material designation") + listText).c_str()) ||
        !fieldHolds(Density, Density->text(), shown_[2], pointNumberKey,
                    "Please enter a valid density.") ||
        !fieldHolds(Remark, Remark->text(), shown_[3], listTextKey,
                    (std::string("The remark") + listText).c_str()))
        return;
    // The line is built after all checks have passed, so a cancelled or refused entry leaves the
    // earlier one in place. AddClick and ModifyClick read it only when edit returned true.
    line_ = materialLine(s(Group->currentText()), s(Designation->text()), s(Density->text()),
                         s(Remark->text()));
    accept();
}

}  // namespace substro
