/*
 * Shows the documents of the hand-back file in a grid, lets the user switch their status, and on
 * Apply writes the statuses back into that file. The constructor builds the widgets and gets the
 * file's path, readToolOptions fills the grid, and place shows a load failure that was kept until
 * then. Migrating changes only the model's rows in memory; SaveBtnClick carries them into the
 * file. Abbruch links the two ways out: it stays true until an Apply succeeds, and closing the
 * open dialog while it is true deletes the file.
 */
#include "keepwise_form.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>
#include <filesystem>

#include <unistd.h>

#include "myfunctions/controls.h"
#include "myfunctions/messages.h"
#include "myfunctions/process.h"
#include "myfunctions/settings.h"
#include "outlookbtn/outlookbtn.h"

namespace keepwise {
namespace {

using namespace MyFunctions;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The ":/" prefix reads from the Qt resources built into the program. A name without a picture
// there gives a null QImage, not an error.
QImage picture(const char* name) {
    return QImage(QString(":/keepwise/pictures/%1.png").arg(name));
}

}  // namespace

// The headings follow the column numbers used in data(); the icon column and the last one have
// blank headings. The user name is kept because a row's icon depends on whether somebody else owns
// the document.
DocumentModel::DocumentModel(QObject* parent, std::string user)
    : RowTableModel(parent,
                    {"Document Name", "Status", "Access", "Owner", "Last Save Date", "", ""}),
      user_(std::move(user)) {}

QVariant DocumentModel::data(const QModelIndex& index, int role) const {
    const DocumentRow* record = this->record(index);
    if (!record) return {};
    const DocumentRow& row = *record;
    // Only the decoration role is answered here. The display role of the same column still returns
    // the path, which the cell delegate and other readers of the model can get.
    if (role == Qt::DecorationRole && index.column() == OptionFormTB::kIconColumn) {
        // A row tied to no line is the blank placeholder, so it gets no icon; statusIconOf would
        // give it the white one.
        if (row.line < 0) return {};
        return picture(pictureName(statusIconOf(row, user_)));
    }
    // The name takes the width the other columns leave: a longer one shows whole in its tool tip.
    if (role == Qt::ToolTipRole && index.column() == 0) return q(row.name);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case 0:
            return q(row.name);
        case 1:
            return q(row.status);
        case 2:
            return q(row.access);
        case 3:
            return q(row.owner);
        case 4:
            return q(row.date);
        case 5:
            return q(row.path);
        default:
            return {};
    }
}

OptionFormTB::OptionFormTB(const QStringList& arguments)
    : ToolDialog(keepwise::parameters(), arguments) {
    setWindowTitle("Keepwise");
    RegKey = settings().regKey();
    const std::string key = settings().toolKey();
    // DoPDF and DoOpenDoc are read here, the two hint options later in readToolOptions. All four
    // are written back in storeGeometry.
    DoPDF = ReadRegBool(key, "DoPDF", false);
    std::string error;
    HandshakePfad = HandBackPath(&error);

    QWidget* area = contentArea();
    auto* group = new QGroupBox(area);
    MigrateBtn = new TOutlookBtn(group);
    MigrateBtn->setObjectName("MigrateBtn");
    MigrateBtn->setToolTip("Migrate the selected document");
    MigrateBtn->setBitmap(picture("migrate"));
    MigrateAllBtn = new TOutlookBtn(group);
    MigrateAllBtn->setObjectName("MigrateAllBtn");
    MigrateAllBtn->setToolTip("Migrate all documens");
    MigrateAllBtn->setBitmap(picture("migrate_all"));
    DoOpenDoc = new QCheckBox("Show documents on migration", group);
    DoOpenDoc->setObjectName("DoOpenDoc");
    DoOpenDoc->setChecked(ReadRegBool(key, "DoOpenDoc", true));
    PDFBtn = new TOutlookBtn(group);
    PDFBtn->setObjectName("PDFBtn");
    PDFBtn->setToolTip("Pagesmith from drawings on the fly while saving");
    // Stays disabled until LoadDocListClick finds a drawing among the rows.
    PDFBtn->setEnabled(false);
    FilterModBtn = new TOutlookBtn(group);
    FilterModBtn->setObjectName("FilterModBtn");
    FilterModBtn->setToolTip("Filter all modified documents");
    FilterModBtn->setBitmap(picture("filter"));
    for (TOutlookBtn* button : {MigrateBtn, MigrateAllBtn, PDFBtn, FilterModBtn}) {
        button->setStyle(TOutlookBtn::bsMSOffice);
        button->setFixedSize(30, 30);
    }
    showPDFGlyph(false);

    auto* groupRow = new QHBoxLayout(group);
    groupRow->setContentsMargins(8, 4, 0, 4);
    groupRow->addWidget(MigrateBtn);
    groupRow->addWidget(MigrateAllBtn);
    groupRow->addWidget(DoOpenDoc);
    groupRow->addWidget(new QLabel("Data Migration", group));
    groupRow->addSpacing(24);
    groupRow->addWidget(PDFBtn);
    groupRow->addWidget(new QLabel("PDF", group));
    groupRow->addStretch();
    groupRow->addWidget(FilterModBtn);
    groupRow->addSpacing(38);

    documents = new DocumentModel(this, GetWindowsUserName());
    StringGrid1 = new QTableView(area);
    StringGrid1->setObjectName("StringGrid1");
    // The model must be set before selectionModel() is connected below: setModel installs a new
    // selection model, and only that one reports the row changes of this grid.
    StringGrid1->setModel(documents);
    StringGrid1->setItemDelegateForColumn(kIconColumn, new PictureCellDelegate(StringGrid1));
    SetUpStringGrid(StringGrid1);
    PopupMenu1 = new QMenu(StringGrid1);
    MigrateItem = PopupMenu1->addAction("Migrate selected document");

    NoOwnerHint = new QCheckBox("Notification about owner changes", area);
    NoOwnerHint->setObjectName("NoOwnerHint");
    NoProtectionHint = new QCheckBox("Notification about write protection", area);
    NoProtectionHint->setObjectName("NoProtectionHint");
    auto* hints = new QHBoxLayout;
    hints->addWidget(NoOwnerHint);
    hints->addWidget(NoProtectionHint);
    hints->addStretch();

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    // The stretch factor gives the grid all the spare height; the button group and the hints keep
    // theirs.
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(hints);

    setMinimumSize(694, 300);
    resize(694, 367);
    // Parks the window above and to the left of the screen origin, at (-694, -367) for the size
    // just set, until place() puts it where it is to be seen.
    move(-width(), -height());

    connect(MigrateBtn, &TOutlookBtn::clicked, this, [this] { MigrateBtnClick(); });
    // The menu entry runs the same handler as the button, so both act on the current row.
    connect(MigrateItem, &QAction::triggered, this, [this] { MigrateBtnClick(); });
    connect(MigrateAllBtn, &TOutlookBtn::clicked, this, [this] { MigrateAllBtnClick(); });
    connect(FilterModBtn, &TOutlookBtn::clicked, this, [this] { FilterModBtnClick(); });
    connect(PDFBtn, &TOutlookBtn::clicked, this, [this] { PDFBtnClick(); });
    // StringGrid1KeyUp and StringGrid1MouseDown: whatever makes another row current.
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { DoCheckMigrateClick(); });
    connect(StringGrid1, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right click first makes the cell under the mouse current.
        const QModelIndex cell = StringGrid1->indexAt(at);
        // Setting the current cell runs DoCheckMigrateClick through currentChanged, so the button
        // already suits the clicked row when PopupMenu1Popup copies its state. A click outside the
        // cells leaves the current row, and the menu then acts on that one.
        if (cell.isValid()) StringGrid1->setCurrentIndex(cell);
        PopupMenu1Popup();
        PopupMenu1->popup(StringGrid1->viewport()->mapToGlobal(at));
    });
}

void OptionFormTB::readToolOptions() {
    // FormShow.
    const std::string key = settings().toolKey();
    // The hint boxes have no stored state before this point. Both default to checked, so the
    // warnings appear until the user turns them off.
    NoProtectionHint->setChecked(ReadRegBool(key, "ProtectionHint", true));
    NoOwnerHint->setChecked(ReadRegBool(key, "OwnerChangeHint", true));
    LoadDocListClick();
}

// The load failure is taken out with std::exchange, which empties loadFailure_, so a second call
// does not repeat the message.
void OptionFormTB::place() {
    ToolDialog::place();
    // FormActivate's part.
    const auto& rows = documents->rows();
    // One migratable row tied to a line is enough. The blank placeholder row fails the line test,
    // so an empty or unreadable list leaves the button disabled.
    MigrateAllBtn->setEnabled(std::any_of(rows.begin(), rows.end(), [](const DocumentRow& row) {
        return row.line >= 0 && IsMigratable(row.name);
    }));
    // Once the dialog stands where the user sees it.
    if (!loadFailure_.isEmpty())
        ShowMessageAtCursorLater(this, std::exchange(loadFailure_, {}), "Tessa - Keepwise",
                                 mtWarning);
}

void OptionFormTB::LoadDocListClick() {
    HandBackFile file;
    std::string error;
    // A failure does not end the method: the message waits for place(), and the steps below still
    // give the grid, the buttons and the columns a consistent state.
    if (!file.load(HandshakePfad, &error))
        loadFailure_ = "The list of documents to save cannot be read.\n\r" + q(error);
    DocumentList list = loadDocuments(file, FilterMod);
    // The default row has line -1, which keeps it from being migrated, given an icon or written
    // back.
    if (list.rows.empty()) list.rows.push_back(DocumentRow{});  // the grid's one data row
    documents->setRows(std::move(list.rows));
    // Only the rows shown count: with the filter on, a drawing on a line dropped as saved does not
    // enable the button. DoPDF itself keeps its value; just the glyph shows "no" while no drawing
    // is listed.
    PDFBtn->setEnabled(list.drawingListed);
    showPDFGlyph(list.drawingListed && DoPDF);
    if (documents->rowCount() > 0) StringGrid1->setCurrentIndex(documents->index(0, 0));
    // Called directly as well, because currentChanged comes only when the current index really
    // changes.
    DoCheckMigrateClick();
    FitGridColumns();
}

DocumentRow* OptionFormTB::currentRow() {
    // An invalid index has row -1, which the test below turns into a null pointer. The pointer
    // returned otherwise leads into the model's own vector, so it must not be kept across setRows,
    // and after a change through it the caller has to call rowsChanged.
    const int row = StringGrid1->currentIndex().row();
    if (row < 0 || row >= int(documents->rows().size())) return nullptr;
    return &documents->rows()[size_t(row)];
}

void OptionFormTB::DoCheckMigrateClick() {
    const DocumentRow* row = currentRow();
    MigrateBtn->setEnabled(row && canMigrate(*row));
}

void OptionFormTB::PopupMenu1Popup() {
    MigrateItem->setEnabled(MigrateBtn->isEnabled());
}

void OptionFormTB::MigrateBtnClick() {
    DocumentRow* row = currentRow();
    // Tested again although the button is disabled for such rows, so the handler holds its own
    // precondition whoever calls it.
    if (!row || !canMigrate(*row)) return;
    migrate(*row);
    // The button needs no new check: canMigrate looks at line, path and name, and migrate changes
    // none of them.
    documents->rowsChanged();
}

void OptionFormTB::MigrateAllBtnClick() {
    migrateAll(documents->rows());
    documents->rowsChanged();
}

void OptionFormTB::FilterModBtnClick() {
    FilterMod = !FilterMod;
    FilterModBtn->setChecked(FilterMod);
    // The rows are built anew from the file, so they show the file's statuses and not those
    // migrated in the grid since.
    LoadDocListClick();
}

void OptionFormTB::PDFBtnClick() {
    // Changes just the member; the value reaches the settings in storeGeometry.
    DoPDF = !DoPDF;
    showPDFGlyph(DoPDF);
}

void OptionFormTB::showPDFGlyph(bool on) {
    PDFBtn->setBitmap(picture(on ? "pdf_yes" : "pdf_no"));
}

bool OptionFormTB::SaveBtnClick() {
    // Judged on the rows as shown, so a document migrated to "new" no longer raises a warning.
    const std::string warning = warningText(documents->rows(), NoProtectionHint->isChecked(),
                                            NoOwnerHint->isChecked(), GetWindowsUserName());
    if (!warning.empty() &&
        ShowMessageAtCursor(q(warning), "Tessa", mtWarning, mbYes | mbCancel) != mrYes)
        return false;
    // Read again instead of kept from loading. Only field 1 of the shown lines is replaced, so
    // lines hidden by the filter pass through unchanged.
    HandBackFile file;
    // Without a list there is nothing to write back: Apply only ends the dialog.
    if (file.load(HandshakePfad)) {
        applyStatuses(file, documents->rows());
        std::string error;
        if (!file.save(HandshakePfad, &error)) {
            // The macro must not take the old statuses for the user's answer.
            ShowMessageAtCursor(
                "The statuses cannot be handed back to the save macro.\n\r" + q(error),
                "Tessa - Keepwise", mtError, mbOK);
            return false;
        }
    }
    // Reached only after the warning was accepted or not needed and no save failed. Each false
    // return above leaves Abbruch true, so closing the dialog afterwards still counts as
    // cancelling.
    Abbruch = false;
    return true;
}

// Runs for Cancel too, so the options are kept even when the list is discarded.
void OptionFormTB::storeGeometry() {
    ToolDialog::storeGeometry();
    const std::string key = settings().toolKey();
    WriteRegBool(key, "ProtectionHint", NoProtectionHint->isChecked());
    WriteRegBool(key, "OwnerChangeHint", NoOwnerHint->isChecked());
    WriteRegBool(key, "DoPDF", DoPDF);
    WriteRegBool(key, "DoOpenDoc", DoOpenDoc->isChecked());
}

void OptionFormTB::closeEvent(QCloseEvent* event) {
    // Taken before the base class handles the event, so the test below uses the state the dialog
    // had when the close arrived.
    const bool open =
        state() == tooldialog::DialogState::Open || state() == tooldialog::DialogState::Shown;
    ToolDialog::closeEvent(event);
    // Cancelled: without the list the macro saves nothing. Only the file goes: a folder under
    // its name is no list of this program's to delete.
    if (open && Abbruch && !HandshakePfad.empty()) ::unlink(HandshakePfad.c_str());
}

void OptionFormTB::FitGridColumns() {
    // Status, access, owner, date (wider where their texts need it: a date in the system's
    // format, a long user name), the 20-pixel status icon and the last column; the name takes
    // the rest.
    using MyFunctions::TextColumnWidth;
    // The widths belong to columns 1 to 6 in order; column 0 is left out because it takes the
    // rest. A new column needs its entry at the matching place.
    MyFunctions::FitGridColumns(
        StringGrid1, {TextColumnWidth(StringGrid1, 1, 70), TextColumnWidth(StringGrid1, 2, 100),
                      TextColumnWidth(StringGrid1, 3, 80), TextColumnWidth(StringGrid1, 4, 114),
                      MyFunctions::PictureCellDelegate::ColumnWidth(StringGrid1, 20), 0});
}

void OptionFormTB::resizeEvent(QResizeEvent* event) {
    ToolDialog::resizeEvent(event);
    FitGridColumns();
}

// A paint can come without a resize, so the columns are fitted here too, before the base class
// paints.
void OptionFormTB::paintEvent(QPaintEvent* event) {
    FitGridColumns();
    ToolDialog::paintEvent(event);
}

}  // namespace keepwise
