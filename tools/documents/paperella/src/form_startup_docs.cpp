/*
 * Lets the user edit three lists of start-up documents, each kept as a hidden list of full paths
 * and a visible list of names with matching row numbers. The paths are the real data: the buttons
 * change them, and DoListBoxClick() rebuilds the names from them and tells the owner through
 * onRefresh. The current row goes the other way, from the names to the paths, through
 * ListBoxClick(). Edits act on the lists at once, so load() fills them beforehand and lists() can
 * be read whenever the owner needs them.
 */
#include "form_startup_docs.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "form_controls.h"
#include "myfunctions/controls.h"
#include "myfunctions/form_place.h"
#include "outlookbtn/outlookbtn.h"
#include "paperella_settings.h"
#include "pictures.h"
#include "platform/screens.h"
#include "platform/window_class.h"

namespace paperella {
namespace {

// What differs between the three groups: the caption, the word used in the hints, the filter of
// the file dialog and the object names of the two lists.
struct ListKind {
    const char* group;
    const char* noun;
    const char* filter;
    const char* nameList;
    const char* pathList;
};
// The order is part of the interface: index 0 is parts, 1 products and 2 drawings, in load(),
// lists() and the widget arrays alike.
const ListKind kLists[3] = {
    {" Parts ", "part", "Parts (*.CATPart)", "ListBoxPart", "ListBoxPartPath"},
    {" Products ", "product", "Product (*.CATProduct)", "ListBoxProduct", "ListBoxProductPath"},
    {" Drawings ", "drawing", "Drawing (*.CATDrawing)", "ListBoxDrawing", "ListBoxDrawingPath"},
};

}  // namespace

TFormStartupDocs::TFormStartupDocs(QWidget* mainForm) : QDialog(mainForm) {
    setObjectName("FormStartupDocs");
    setWindowTitle("Startup Archivon");
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    platform::desktop::setFormClassName(this, "TFormStartupDocs");
    setModal(true);
    auto* groups = new QHBoxLayout;
    groups->setSpacing(6);
    for (int i = 0; i < 3; ++i) {
        const ListKind& kind = kLists[i];
        auto* group = new QGroupBox(kind.group, this);
        auto* tools = new QHBoxLayout;
        tools->setSpacing(2);
        // Holds group and tools by reference, which is sound because it is called within the same
        // pass of the loop. The calls below set the order of the buttons from left to right.
        auto button = [&](const char* pictureName, const QString& hint) {
            auto* b = new TOutlookBtn(group);
            b->setStyle(TOutlookBtn::bsMSOffice);
            b->setBitmap(picture(pictureName));
            b->setToolTip(hint);
            b->setFixedSize(26, 26);
            tools->addWidget(b);
            return b;
        };
        // Made a QString so that + can join it to the hint texts; two plain character pointers
        // cannot be added.
        const QString noun = kind.noun;
        OpenBtns[i] = button("insert", "Insert new startup " + noun);
        RemoveBtns[i] = button("remove", "Remove startup " + noun);
        UpBtns[i] = button("up", "Move up");
        DownBtns[i] = button("down", "Move down");
        tools->addStretch();
        NameLists[i] = new QListWidget(group);
        NameLists[i]->setObjectName(kind.nameList);
        NameLists[i]->setMinimumSize(216, 200);
        auto* inGroup = new QVBoxLayout(group);
        inGroup->setContentsMargins(8, 4, 8, 8);
        inGroup->addLayout(tools);
        inGroup->addWidget(NameLists[i], 1);
        groups->addWidget(group);
        // Belongs to the group, which deletes it, but is in no layout and takes no room.
        PathLists[i] = new QListWidget(group);
        PathLists[i]->setObjectName(kind.pathList);
        PathLists[i]->hide();
        // The index is captured by value, since the loop variable is gone by the time a button is
        // clicked.
        connect(OpenBtns[i], &TOutlookBtn::clicked, this, [this, i] { OpenBtnClick(i); });
        connect(RemoveBtns[i], &TOutlookBtn::clicked, this, [this, i] { RemoveBtnClick(i); });
        connect(UpBtns[i], &TOutlookBtn::clicked, this, [this, i] { UpBtnClick(i); });
        connect(DownBtns[i], &TOutlookBtn::clicked, this, [this, i] { DownBtnClick(i); });
        // The row chosen with the mouse or the keys is the one that Remove and Move act on.
        connect(NameLists[i], &QListWidget::currentRowChanged, this,
                [this, i] { ListBoxClick(i); });
    }
    // Hidden from the user; a click sent to it by the program runs the same refresh as the other
    // buttons.
    DoListBox = new QPushButton(this);
    DoListBox->setObjectName("DoListBox");
    DoListBox->hide();
    connect(DoListBox, &QPushButton::clicked, this, &TFormStartupDocs::DoListBoxClick);
    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap(QStringLiteral(":/tooldialog/logo.png")));
    logo->adjustSize();
    ApplyBtn = new QPushButton("Apply", this);
    ApplyBtn->setObjectName("ApplyBtn");
    ApplyBtn->setAutoDefault(false);
    ApplyBtn->setMinimumWidth(75);
    connect(ApplyBtn, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(logo, 0, Qt::AlignBottom);
    buttons->addStretch();
    buttons->addWidget(ApplyBtn, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addLayout(groups, 1);
    layout->addLayout(buttons);
    fitToTexts();
}

void TFormStartupDocs::fitToTexts() {
    // Each list as designed, or wider for its longest name, the three within the screen.
    for (QListWidget* names : NameLists)
        widenListToEntries(names, 216, 4);
    // Measured after the lists have been widened, so that a long name counts towards the width of
    // the dialog.
    setFixedSize(MyFunctions::SizeForTexts(this, QSize(726, 308)));
    // Grown for a longer text while it shows: still inside the free part of the screen.
    if (isVisible()) platform::desktop::keepInsideWorkArea(this);
}

// DoListBoxClick() leaves the size alone while the dialog is hidden, so names loaded in that time
// are fitted here.
void TFormStartupDocs::showEvent(QShowEvent* event) {
    fitToTexts();
    QDialog::showEvent(event);
}

// Clearing a path list also drops its current row, so no entry is chosen after loading and Remove
// does nothing until the user picks one. The owner hears of the new lists once, after all three
// are filled.
void TFormStartupDocs::load(const std::array<std::vector<std::string>, 3>& lists) {
    for (int i = 0; i < 3; ++i) {
        PathLists[i]->clear();
        for (const std::string& path : startUpPaths(lists[size_t(i)]))
            PathLists[i]->addItem(QString::fromStdString(path));
    }
    DoListBoxClick();
}

// Read from the paths, in the order shown, with the default entry included.
std::array<std::vector<std::string>, 3> TFormStartupDocs::lists() const {
    std::array<std::vector<std::string>, 3> lists;
    for (int i = 0; i < 3; ++i)
        for (int row = 0; row < PathLists[i]->count(); ++row)
            lists[size_t(i)].push_back(PathLists[i]->item(row)->text().toStdString());
    return lists;
}

QStringList TFormStartupDocs::names(int list) const {
    QStringList names;
    for (int row = 0; row < NameLists[list]->count(); ++row)
        names << NameLists[list]->item(row)->text();
    return names;
}

// Having no such row and having a row with an empty path are different answers: nullopt for the
// first, an empty string for the second. An index of -1, meaning no choice, gives nullopt.
std::optional<QString> TFormStartupDocs::pathAt(int list, int index) const {
    if (index < 0 || index >= PathLists[list]->count()) return std::nullopt;
    return PathLists[list]->item(index)->text();
}

void TFormStartupDocs::DoListBoxClick() {
    for (int i = 0; i < 3; ++i) {
        // Without this, clear() would report row -1, ListBoxClick() would pass it to the path
        // list, and the chosen row would be lost before it is copied back below.
        const QSignalBlocker rebuilding(NameLists[i]);
        NameLists[i]->clear();
        for (int row = 0; row < PathLists[i]->count(); ++row)
            NameLists[i]->addItem(
                QString::fromStdString(startUpName(PathLists[i]->item(row)->text().toStdString())));
        NameLists[i]->setCurrentRow(PathLists[i]->currentRow());
    }
    if (isVisible()) fitToTexts();  // a name inserted now shows whole too
    // Called after all three lists are rebuilt, so names() and pathAt() agree inside it. The test
    // matters because calling an empty std::function throws.
    if (onRefresh) onRefresh();
}

// The new path goes to the end, and one that is already in the list is accepted again. The current
// row does not move to it.
void TFormStartupDocs::OpenBtnClick(int list) {
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(kLists[list].filter);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    NameLists[list]->addItem(QString::fromStdString(startUpName(path.toStdString())));
    PathLists[list]->addItem(path);
    DoListBoxClick();
}

void TFormStartupDocs::RemoveBtnClick(int list) {
    QListWidget* paths = PathLists[list];
    const int row = paths->currentRow();
    // Row 0 is the default entry, which cannot be removed, and -1 means that nothing is chosen.
    if (row <= 0 || paths->item(row)->text().isEmpty()) return;
    // takeItem() hands over ownership of the item, so it has to be deleted here.
    delete paths->takeItem(row);
    // The entry above becomes current: removing row 3 selects row 2. As row is at least 1 here,
    // the result is a valid row.
    paths->setCurrentRow(row - 1);
    DoListBoxClick();
}

// Moving the path is enough, since the rebuild gives the names the same order and the same current
// row.
void TFormStartupDocs::UpBtnClick(int list) {
    MyFunctions::ListBoxMoveUp(PathLists[list]);
    DoListBoxClick();
}

void TFormStartupDocs::DownBtnClick(int list) {
    // The default entry stays first.
    if (PathLists[list]->currentRow() == 0) return;
    {
        const QSignalBlocker moving(NameLists[list]);  // the path list moves on its own
        MyFunctions::ListBoxMoveDown(NameLists[list]);
    }
    // The path list still has its old current row, so the entry that moves is the one just moved
    // among the names.
    MyFunctions::ListBoxMoveDown(PathLists[list]);
    DoListBoxClick();
}

void TFormStartupDocs::ListBoxClick(int list) {
    // Works by row number alone, so both lists must have the same order whenever this signal can
    // arrive.
    PathLists[list]->setCurrentRow(NameLists[list]->currentRow());
}

}  // namespace paperella
