/*
 * Lists the documents named by a hand-back file in a table and releases or unreleases the selected
 * rows. The constructor builds the controls and finds the file's path, which LoadDocListClick()
 * needs to fill the model. A failed load is only noted there; place() shows the message. Both
 * buttons and the menu entry end in ReleaseBtnClick(), which works on the model's own rows and
 * then has the model announce the change. The count in UnreleasedMemo, taken at loading, goes into
 * each of these calls.
 */
#include "archivon_form.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <set>

#include "myfunctions/controls.h"
#include "myfunctions/messages.h"
#include "outlookbtn/outlookbtn.h"

namespace archivon {
namespace {

using namespace MyFunctions;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Reads the picture from the program's resources at each call; an unknown name gives a null image,
// not an error.
QImage picture(const char* name) {
    return QImage(QString(":/archivon/pictures/%1.png").arg(name));
}

}  // namespace

// An index without a record gives an empty value for every role, so the row can be dereferenced
// below.
QVariant DocumentModel::data(const QModelIndex& index, int role) const {
    const DocumentRow* record = this->record(index);
    if (!record) return {};
    const DocumentRow& row = *record;
    if (role == Qt::DecorationRole && index.column() == OptionFormTB::kIconColumn)
        return picture(pictureName(row.state));
    // The name takes the width the other columns leave: a longer one shows whole in its tool tip.
    if (role == Qt::ToolTipRole && index.column() == 0) return q(row.name);
    if (role != Qt::DisplayRole) return {};
    // The order here is the column order: name 0, status 1, owner 2, state 3, path 4. The widths
    // in FitGridColumns() follow the same order, so change both together.
    const std::string* cells[] = {&row.name, &row.status, &row.owner, &row.state, &row.path};
    return index.column() < 5 ? q(*cells[index.column()]) : QVariant();
}

// Without `files` the dialog makes its own FilePermissions, so files_ is never null when it is
// dereferenced later.
OptionFormTB::OptionFormTB(const QStringList& arguments, std::shared_ptr<FilePermissions> files)
    : ToolDialog(archivon::parameters(), arguments),
      files_(files ? std::move(files) : std::make_shared<FilePermissions>()) {
    setWindowTitle("Archivon");
    std::string error;
    HandshakePfad = HandBackPath(&error);

    QWidget* area = contentArea();
    auto* group = new QGroupBox(area);
    ReleaseBtn = new TOutlookBtn(group);
    ReleaseBtn->setObjectName("ReleaseBtn");
    ReleaseBtn->setToolTip("Release document(s)");
    ReleaseBtn->setBitmap(picture("release"));
    UnReleaseBtn = new TOutlookBtn(group);
    UnReleaseBtn->setObjectName("UnReleaseBtn");
    UnReleaseBtn->setToolTip("Unrelease document(s)");
    UnReleaseBtn->setBitmap(picture("unrelease"));
    auto* buttons = new QHBoxLayout(group);
    buttons->setContentsMargins(8, 4, 8, 4);
    for (TOutlookBtn* button : {ReleaseBtn, UnReleaseBtn}) {
        button->setStyle(TOutlookBtn::bsMSOffice);
        button->setFixedSize(38, 38);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    documents = new DocumentModel(this);
    StringGrid1 = new QTableView(area);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setModel(documents);
    // A view does not own its delegate; the grid as parent deletes it.
    StringGrid1->setItemDelegateForColumn(kIconColumn, new PictureCellDelegate(StringGrid1));
    SetUpStringGrid(StringGrid1, true);  // a range of rows
    PopupMenu1 = new QMenu(StringGrid1);
    ReleaseItem = PopupMenu1->addAction("Release document(s)");

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    layout->addWidget(StringGrid1, 1);

    // One button, "Close": the dialog has no result to apply.
    applyButton()->hide();
    // Found by its old object name, then renamed: later lookups must ask for "CloseBtn".
    if (auto* close = findChild<QPushButton*>("CancelBtn")) {
        close->setText("Close");
        close->setObjectName("CloseBtn");
    }

    setMinimumSize(400, 400);
    resize(420, 420);
    // Starts the dialog off the screen, at -420, -420 after the resize above, until it is placed;
    // hence the move comes after the resize.
    move(-width(), -height());

    connect(ReleaseBtn, &TOutlookBtn::clicked, this, [this] { ReleaseBtnClick(true); });
    connect(ReleaseItem, &QAction::triggered, this, [this] { ReleaseBtnClick(true); });
    connect(UnReleaseBtn, &TOutlookBtn::clicked, this, [this] { ReleaseBtnClick(false); });
    connect(StringGrid1, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
        // StringGrid1MouseDown: a right click on a data cell makes it the current one.
        const QModelIndex cell = StringGrid1->indexAt(at);
        // A click on a cell replaces the whole selection by that row, so the menu entry then acts
        // on this row alone. A click beside the cells keeps the selection, and the menu still
        // opens.
        if (cell.isValid()) {
            StringGrid1->selectionModel()->setCurrentIndex(
                cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at));
    });
}

void OptionFormTB::readToolOptions() {
    LoadDocListClick();
}

// The exchange empties loadFailure_, so placing the dialog again does not repeat the warning.
void OptionFormTB::place() {
    ToolDialog::place();
    // Once the dialog stands where the user sees it.
    if (!loadFailure_.isEmpty())
        ShowMessageAtCursorLater(this, std::exchange(loadFailure_, {}), "Tessa - Archivon",
                                 mtWarning);
}

void OptionFormTB::LoadDocListClick() {
    HandBackFile file;
    std::string error;
    if (!file.load(HandshakePfad, &error))
        loadFailure_ = "The list of documents to release cannot be read.\n\r" + q(error);
    // Runs after a failed load too, with whatever `file` then holds. The count below must follow,
    // as it is taken from the new rows.
    documents->setRows(loadDocuments(file, *files_));
    UnreleasedMemo = countToReload(documents->rows());
    StringGrid1->setCurrentIndex(documents->index(0, 0));
    FitGridColumns();
}

// The selection holds one index per cell, so a selected row turns up several times. The set keeps
// each row once, in ascending order: cells in rows 3, 3 and 1 give {1, 3}.
std::vector<int> OptionFormTB::selectedRows() const {
    std::set<int> rows;
    for (const QModelIndex& index : StringGrid1->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    return {rows.begin(), rows.end()};
}

void OptionFormTB::ReleaseBtnClick(bool release) {
    const ReleaseOutcome outcome =
        releaseRows(documents->rows(), selectedRows(), release, UnreleasedMemo, *files_);
    // releaseRows() gets the rows directly, past the model, so the view learns of changes only
    // here. This comes before the messages, so that the table is up to date while they are open.
    documents->rowsChanged();
    // The two messages are independent: when some rows fail and a reload is due, both appear,
    // failures first.
    if (!outcome.failures.empty())
        ShowMessageAtCursor(q(failureMessage(outcome.failures)), "Tessa - Archivon", mtError, mbOK);
    if (outcome.reloadMessage) ShowMessageAtCursor(kReloadMessage, "Tessa", mtInformation, mbOK);
}

void OptionFormTB::FitGridColumns() {
    // Status, owner (wider where a long user name needs it), the 20-pixel icon and the hidden
    // path; the name takes the rest.
    using MyFunctions::TextColumnWidth;
    // The qualified name is needed, since the member of the same name hides the library function.
    // The list starts at column 1.
    MyFunctions::FitGridColumns(
        StringGrid1, {TextColumnWidth(StringGrid1, 1, 70), TextColumnWidth(StringGrid1, 2, 63),
                      MyFunctions::PictureCellDelegate::ColumnWidth(StringGrid1, 20), 0});
}

// The base class goes first, so that the fit comes after its own handling of the new size.
void OptionFormTB::resizeEvent(QResizeEvent* event) {
    ToolDialog::resizeEvent(event);
    FitGridColumns();
}

// A new font or style can repaint the dialog without resizing it, so the widths are measured again
// before painting.
void OptionFormTB::paintEvent(QPaintEvent* event) {
    FitGridColumns();
    ToolDialog::paintEvent(event);
}

}  // namespace archivon
