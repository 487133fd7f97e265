/*
 * Runs the main dialog that gives the bodies of a part their materials. The hand-back file is read
 * into a BodyTable, which the grid displays; each action changes that table through a sub-dialog,
 * redraws the row and enables Apply. Nothing goes back into the file until Apply, when
 * validateToolInputs writes the table's output or marks the run as cancelled if nothing changed.
 * The sub-dialogs share state_, where they leave the composed name, while density, weight and
 * extra values are fetched from them after they close.
 */
#include "substro_form.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "form_helpers.h"
#include "material_list.h"
#include "myfunctions/colors.h"
#include "myfunctions/hand_back.h"
#include "myfunctions/settings.h"
#include "platform/process.h"

namespace substro {
namespace {

QToolButton* flatButton(const char* hint, const char* name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(hint);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

OptionFormTB::OptionFormTB(const QStringList& arguments)
    : ToolDialog(substro::parameters(), arguments) {
    // The user's decimal separator, before every number of the program is read and written with
    // ".": it decides only the densities written into the hand-back file.
    SystemDezimalSeparator = QLocale().decimalPoint() == QStringLiteral(",") ? ',' : '.';
    state_.toolKey = settings().toolKey();
    state_.customerId =
        QString::fromStdString(MyFunctions::ReadRegString("Tessa", "CustomerID", ""))
            .toLower()
            .toStdString();
    // A problem with the path is only kept here; readToolOptions turns it into a message that
    // place() shows once the window stands.
    HandshakePfad = MyFunctions::HandBackPath(&handBackPathProblem_);

    QWidget* area = contentArea();
    PartLabel = new QLabel(area);
    PartLabel->setObjectName("PartLabel");
    WeightLabel = new QLabel(area);
    WeightLabel->setObjectName("WeightLabel");
    auto* info = new QHBoxLayout;
    info->addWidget(new QLabel("Part: ", area));
    info->addWidget(PartLabel, 1);
    info->addWidget(new QLabel("Weight: ", area));
    info->addWidget(WeightLabel);

    MatListBtn = flatButton("Material List", "MatListBtn", area);
    FixedWeightBtn = flatButton("Fixed Weight", "FixedWeightBtn", area);
    CustomMatBtn = flatButton("Custom Material", "CustomMatBtn", area);
    RemoveMatBtn = flatButton("Remove Material", "RemoveMatBtn", area);
    RemoveAllBtn = flatButton("Remove material and parameters", "RemoveAllBtn", area);
    auto* actions = new QHBoxLayout;
    for (QToolButton* b : {MatListBtn, FixedWeightBtn, CustomMatBtn, RemoveMatBtn, RemoveAllBtn})
        actions->addWidget(b);
    actions->addStretch();

    // The four columns have a fixed order that the titles, the widths and the cells array in
    // showRow all follow; a new column has to be added in each of them.
    Grid = new QTableWidget(0, 4, area);
    Grid->setObjectName("Grid");
    Grid->setHorizontalHeaderLabels({" Body", " Material", " Density (g/ccm)", " Weight (g)~"});
    const int widths[] = {152, 447, 94, 1091};
    for (int c = 0; c < 4; ++c)
        Grid->setColumnWidth(c, widths[c]);
    setUpGrid(Grid);
    QPalette gridPalette = Grid->palette();
    gridPalette.setColor(QPalette::Highlight, MyFunctions::WindowsColor(0xFFA851));
    gridPalette.setColor(QPalette::HighlightedText, Qt::white);
    Grid->setPalette(gridPalette);
    GridMenu = new QMenu(Grid);
    MatListItem = GridMenu->addAction("Add/change material from list");
    CustomMatItem = GridMenu->addAction("Add/change custom material");
    FixedWeightItem = GridMenu->addAction("Fixed weight");
    GridMenu->addSeparator();
    RemoveMatItem = GridMenu->addAction("Remove material");
    RemoveAllItem = GridMenu->addAction("Remove material and parameters");

    FastApply = new QCheckBox("Fast Material Apply", area);
    FastApply->setObjectName("FastApply");
    auto* note = new QLabel(
        "(Skip this window, show Mat-List directly and apply material to PartBody)", area);
    QPalette notePalette = note->palette();
    notePalette.setColor(QPalette::WindowText, MyFunctions::WindowsColor(0x808080));
    note->setPalette(notePalette);
    EDBParams = new QCheckBox("Write EDB Parameters", area);
    EDBParams->setObjectName("EDBParams");
    // Hidden, but still in use: readToolOptions puts the stored setting into it and storeGeometry
    // writes it back, so the value survives a run in which the user never sees it.
    EDBParams->hide();
    auto* fast = new QHBoxLayout;
    fast->addWidget(FastApply);
    fast->addWidget(note, 1);

    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(info);
    layout->addLayout(actions);
    layout->addWidget(Grid, 1);
    layout->addLayout(fast);
    setDesignedClientSize(800, 303);

    FastApply->setChecked(MyFunctions::ReadRegBool(state_.toolKey, "InstantStart", false));

    // The order is forced by the references: Modify needs the list, and CustomMat needs Modify for
    // its treatments. The list in turn uses dialogs that do not exist until it does, so it gets
    // them afterwards through setDialogs.
    MatList = new FormMatList(state_, this);
    FakeWeight = new FormFakeWeight(state_, this);
    MatListePfad = new FormMatListePfad(*MatList);
    Modify = new FormModify(state_, *MatList);
    CustomMat = new FormCustomMat(state_, *Modify, this);
    AddMat = new FormAddMat(*MatList);
    MatList->setDialogs(Modify, MatListePfad, AddMat);

    connect(MatListBtn, &QToolButton::clicked, this, [this] { MaterialListClick(false); });
    connect(MatListItem, &QAction::triggered, this, [this] { MaterialListClick(false); });
    connect(CustomMatBtn, &QToolButton::clicked, this, [this] { MaterialListClick(true); });
    connect(CustomMatItem, &QAction::triggered, this, [this] { MaterialListClick(true); });
    connect(FixedWeightBtn, &QToolButton::clicked, this, [this] { FixedWeightClick(); });
    connect(FixedWeightItem, &QAction::triggered, this, [this] { FixedWeightClick(); });
    connect(RemoveMatBtn, &QToolButton::clicked, this, [this] { RemoveMaterialClick(false); });
    connect(RemoveMatItem, &QAction::triggered, this, [this] { RemoveMaterialClick(false); });
    connect(RemoveAllBtn, &QToolButton::clicked, this, [this] { RemoveMaterialClick(true); });
    connect(RemoveAllItem, &QAction::triggered, this, [this] { RemoveMaterialClick(true); });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] { MaterialListClick(false); });
    // What is allowed depends on the body, so every move to another cell sets the actions anew.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this] {
        updateActions();
        paintRows();
    });
    connect(Grid, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex cell = Grid->indexAt(at);
        // The menu's actions work on the current body, so the clicked row has to become current
        // before the menu opens. A click below the last row gives no valid cell and leaves the
        // current one as it is.
        if (cell.isValid()) Grid->setCurrentCell(cell.row(), cell.column());
        GridMenu->popup(Grid->viewport()->mapToGlobal(at));
    });
}

OptionFormTB::~OptionFormTB() = default;

// The settings have to be read before the table is built, since mode and user level go into it.
// Errors are collected instead of shown, because the window is not in place yet.
void OptionFormTB::readToolOptions() {
    MatList->setRegisteredLists(readRegisteredLists(state_.toolKey));
    MatList->setColumnWidths(readColumnWidths(state_.toolKey));
    settings_ = readBodyDialogSettings(state_.toolKey);
    EDBParams->setChecked(settings_.edbParams);

    HandBack handBack;
    std::string error;
    std::error_code ec;
    // The tests run from left to right, so the file is read only if the path is set and names a
    // regular file. The error_code overload keeps a failing file query from throwing.
    if (HandshakePfad.empty() || !std::filesystem::is_regular_file(HandshakePfad, ec) ||
        !readHandBack(HandshakePfad, handBack, &error)) {
        // Started without its macro: no bodies, and a close counts as cancelled.
        handBack = HandBack{};
        // An empty path has its reason from the constructor, a failed read has it in error. If the
        // file is just not there, both are empty and the message ends after the path.
        const std::string reason = HandshakePfad.empty() ? handBackPathProblem_ : error;
        pendingErrors_.push_back("Could not read the hand-back file \"" + HandshakePfad.string() +
                                 "\"." + (reason.empty() ? "" : " " + reason));
    }
    bodies_ =
        BodyTable(handBack, settings_.mode, settings_.superOrAdvancedUser, SystemDezimalSeparator);
    PartLabel->setText(" " + q(bodies_.partName()));
    fillGrid();

    const std::filesystem::path treatments = platform::process::ownProgramFolder() / kTreatmentFile;
    if (const auto entries = readTreatments(treatments)) {
        Modify->setTreatments(*entries);
    } else {
        // An empty list is no obstacle: the treatment box is editable, so a treatment can still be
        // typed.
        Modify->setTreatments({});
        pendingErrors_.push_back("Could not read the treatment list \"" + treatments.string() +
                                 "\".");
    }

    if (bodies_.partBody()) Grid->setCurrentCell(int(*bodies_.partBody()), 0);
    // Called directly as well, because without a PartBody no cell becomes current and the grid's
    // signal, which otherwise does this, does not come.
    updateActions();
    paintRows();
    // Apply stays off until an action enables it.
    applyButton()->setEnabled(false);
    // Only noted here; the material list opens from place(), after the window has been positioned.
    fastApplyPending_ = FastApply->isChecked();
}

void OptionFormTB::place() {
    ToolDialog::place();
    if (pendingErrors_.empty() && !fastApplyPending_) return;
    // After the activation steps, so that the messages and the list stand beside the dialog.
    QTimer::singleShot(0, this, [this] {
        // The errors are taken out before the first message opens and the member is cleared, so a
        // further place() during a message does not show them twice.
        const std::vector<std::string> errors = std::move(pendingErrors_);
        pendingErrors_.clear();
        for (const std::string& error : errors)
            showMessage(q(error), kTitle, MessageKind::Error);
        if (fastApplyPending_) {
            // Reset before the list opens, so that another call of place() cannot open it a second
            // time.
            fastApplyPending_ = false;
            if (currentBody()) MaterialListClick(false);
        }
    });
}

void OptionFormTB::fillGrid() {
    Grid->clearContents();
    Grid->setRowCount(int(bodies_.rows().size()));
    for (size_t r = 0; r < bodies_.rows().size(); ++r)
        showRow(r);
    fitTitles(Grid, Grid->columnCount());
    WeightLabel->setText(q(bodies_.totalWeight()));
}

// setItem takes ownership of the new item and deletes the one it replaces. The new items carry the
// default text colour, so paintRows has to run after this.
void OptionFormTB::showRow(size_t row) {
    const BodyRow& body = bodies_.rows().at(row);
    const std::string cells[] = {body.name, body.material, body.density, body.weight};
    for (int c = 0; c < 4; ++c) {
        auto* item = new QTableWidgetItem(q(cells[c]));
        item->setToolTip(item->text());  // whole where the column cuts it
        if (c == 0) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
        Grid->setItem(int(row), c, item);
    }
    // Belongs to the single row too, since a change to one body changes the total.
    WeightLabel->setText(q(bodies_.totalWeight()));
}

void OptionFormTB::paintRows() {
    // With the material parameters on the PartBody only, the other bodies are greyed.
    const bool partBodyOnly = bodies_.mode() >= 2;
    for (int r = 0; r < Grid->rowCount(); ++r) {
        const bool partBody = bodies_.partBody() && size_t(r) == *bodies_.partBody();
        // The condition reads as (not PartBody only, or this is the PartBody). In mode 2 with the
        // PartBody in row 1 of three, row 1 is black and rows 0 and 2 are grey; in mode 1 all
        // three are black.
        const QColor text = !partBodyOnly || partBody ? QColor(Qt::black) : QColor(223, 223, 223);
        for (int c = 0; c < Grid->columnCount(); ++c)
            if (QTableWidgetItem* item = Grid->item(r, c)) item->setForeground(text);
    }
}

std::optional<size_t> OptionFormTB::currentBody() const {
    const int row = Grid->currentRow();
    // A grid without a current cell reports -1, which has to be caught before the cast, as size_t
    // would turn it into a huge index. The upper bound keeps the result valid for rows().
    if (row < 0 || row >= int(bodies_.rows().size())) return std::nullopt;
    return size_t(row);
}

void OptionFormTB::updateActions() {
    const std::optional<BodyActions> actions = bodies_.actions(currentBody());
    if (!actions) return;  // a Mode the dialog does not know leaves the actions as they are
    // The enabled state of MatListBtn is more than display: MaterialListClick reads it to decide
    // whether a material may be assigned at all.
    for (QToolButton* b : {MatListBtn, CustomMatBtn, FixedWeightBtn})
        b->setEnabled(actions->assign);
    for (QAction* a : {MatListItem, CustomMatItem, FixedWeightItem})
        a->setEnabled(actions->assign);
    RemoveMatBtn->setEnabled(actions->removeMaterial);
    RemoveMatItem->setEnabled(actions->removeMaterial);
    RemoveAllBtn->setEnabled(actions->removeMaterialAndParameters);
    RemoveAllItem->setEnabled(actions->removeMaterialAndParameters);
}

// Painting comes last because showRow has just replaced the row's items with uncoloured ones.
void OptionFormTB::afterChange() {
    if (const auto row = currentBody()) showRow(*row);
    updateActions();
    paintRows();
}

void OptionFormTB::MaterialListClick(bool custom) {
    // A double click in the grid and the fast start get here without passing through a button or
    // menu item, so a disabled action has to be caught here. The check covers the custom path too,
    // since updateActions switches both buttons together.
    if (!MatListBtn->isEnabled()) {
        MyFunctions::ShowMessageOnOwner(
            this,
            "Parameters applies to PartBody only! Change settings to \"Apply CATMaterial "
            "on Bodies\" in order to apply material on selected Body.",
            "Material Management", QMessageBox::Information, QMessageBox::Ok);
        return;
    }
    const std::optional<size_t> row = currentBody();
    if (!row) return;
    std::string density;
    std::string extras;
    if (custom) {
        const BodyRow& body = bodies_.rows()[*row];
        // Cancel leaves here, before the table is touched and before Apply is enabled.
        if (!CustomMat->compose(body.material, body.density)) return;
        density = CustomMat->density();
        extras = ";";  // a custom material carries no extra values
    } else {
        if (!MatList->choose()) return;
        // The list line's third cell is its density. The extra values were stored by FormModify's
        // Apply from the line then current.
        density = rowCells(MatList->chosenLine())[2];
        extras = Modify->zusatzSpalten();
    }
    applyButton()->setEnabled(true);
    if (!bodies_.assignMaterial(*row, state_.matName, density, extras)) {
        // Without a density neither the weight nor the hand-back line could follow the material.
        showMessage("The material \"" + q(state_.matName) +
                        "\" has no density in its list and is not applied.",
                    "Material Management", MessageKind::Information);
        return;
    }
    afterChange();
    // Fast mode finishes the whole dialog as if Apply had been pressed. click() has no effect on a
    // disabled button, so Apply has to be enabled before this point.
    if (FastApply->isChecked()) applyButton()->click();
}

void OptionFormTB::FixedWeightClick() {
    const std::optional<size_t> row = currentBody();
    if (!row) return;
    // Asked before the dialog opens, so the user does not enter a weight that the body cannot
    // take.
    if (!bodies_.canFixWeight(*row)) {
        showMessage("In order to create a Fixed Weight, Body must have a volume!",
                    "Material Management", MessageKind::Warning);
        return;
    }
    if (!FakeWeight->compose(bodies_.rows()[*row].material)) return;
    applyButton()->setEnabled(true);
    // The weight is in g, as entered, and has been checked to be above zero by the dialog's Apply.
    bodies_.fixWeight(*row, state_.matName, FakeWeight->weight());
    afterChange();
}

// There is no question to the user first: the removal changes only the table, and the file keeps
// its content until Apply.
void OptionFormTB::RemoveMaterialClick(bool withParameters) {
    const std::optional<size_t> row = currentBody();
    if (!row) return;
    bodies_.removeMaterial(*row, withParameters);
    afterChange();
    applyButton()->setEnabled(true);
}

// Returning true lets the dialog close, false keeps it open. An unchanged table sets the abort
// flag and leaves the file alone; a changed one has to be written successfully, or the user keeps
// the edits and can try again.
bool OptionFormTB::validateToolInputs() {
    if (!bodies_.output().changed()) {
        writeAbortFlag(true);  // nothing changed: the close counts as cancelled
        return true;
    }
    std::string error;
    if (!bodies_.output().write(HandshakePfad, &error)) {
        // The dialog stays open; nothing else is written and the macro is not woken.
        showMessage("The hand-back file \"" + q(HandshakePfad.string()) +
                        "\" cannot be written.\n\n" + q(error),
                    kTitle, MessageKind::Error);
        return false;
    }
    return true;
}

void OptionFormTB::writeToolOptions() {
    MyFunctions::WriteRegBool(state_.toolKey, "InstantStart", FastApply->isChecked());
}

// Stores more than the window's place: the registered lists, column widths and body settings are
// written here too, and each has its counterpart in readToolOptions or the constructor's reads
// where shown.
void OptionFormTB::storeGeometry() {
    ToolDialog::storeGeometry();
    const std::string& key = state_.toolKey;
    writeRegisteredLists(key, MatList->registeredLists());
    writeColumnWidths(key, MatList->columnWidths());
    // Without a last place the stored coordinates stay as they were instead of being overwritten.
    if (const auto at = MatList->lastPlace()) {
        MyFunctions::WriteRegInteger(key, "TopMatList", at->y());
        MyFunctions::WriteRegInteger(key, "LeftMatList", at->x());
    }
    settings_.edbParams = EDBParams->isChecked();
    writeBodyDialogSettings(key, settings_);
    MyFunctions::WriteRegBool(key, "ShowFormModify", true);
    // A negative index means no list was chosen in this run, so the one remembered from before is
    // kept.
    if (MatList->chosenList() >= 0)
        MyFunctions::WriteRegInteger(key, "LastUsedMatList", MatList->chosenList());
}

}  // namespace substro
