// TForm1's commands on the selected row: the part's values, its files and comment, removing,
// hiding and merging records, the viewers and the value list.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>

#include "bom/edits.h"
#include "bom_ui/edit_forms.h"
#include "bom_ui/form_main.h"
#include "bom_ui/forms.h"
#include "bom_ui/grid_model.h"
#include "bom_ui/pictures.h"
#include "colorbutton/colorbutton.h"
#include "form_parts.h"
#include "myfunctions/colors.h"
#include "myfunctions/messages.h"
#include "myfunctions/process.h"
#include "platform/process.h"
#include "platform/shell.h"

namespace strukton {
namespace fs = std::filesystem;
using MyFunctions::ShowMessageAtCursor;

namespace {

// In a Windows colour number the lowest byte is red, so 255 is pure red. Read as a Qt RGB number
// the same value would be blue, which is why it goes through WindowsColor before it reaches a
// palette.
constexpr uint32_t kRedColor = 255;

// Starts a companion program of the BOM folder with its arguments as they stand. Like the shell
// start it stands in for, a missing program is not reported: the user sees that nothing opened.
void startCompanion(const fs::path& program, const std::vector<std::string>& arguments,
                    const fs::path& folder) {
    if (auto resolved = platform::shell::resolveProgram(program))
        platform::process::startDetached(*resolved, arguments, folder);
}

// Opens a file through its association; the shell's failure is not reported, as above.
void openFile(const fs::path& file) {
    platform::shell::open(file.string());
}

}  // namespace

// Needs the actions from createMenus and an existing FormVersionCheck, so the constructor calls it
// after both. Several commands exist as two actions, one behind a button and one in the popup
// menu; the loops tie both to the same handler while their enabled states stay separate.
void TForm1::connectEditCommands() {
    connect(MirrorFlag1, &QAction::triggered, this, &TForm1::MirrorFlag1Click);
    connect(PartProductName1, &QAction::triggered, this, [this] { PartProductName1Click(); });
    connect(Material1, &QAction::triggered, this, &TForm1::Material1Click);
    connect(Weight1, &QAction::triggered, this, &TForm1::Weight1Click);
    connect(MergeProduct1, &QAction::triggered, this, &TForm1::MergeProduct1Click);
    connect(RemovePart1, &QAction::triggered, this, &TForm1::RemovePart1Click);
    connect(ToggleShowHide1, &QAction::triggered, this, &TForm1::ToggleShowHide1Click);
    connect(RemoveDrawing1, &QAction::triggered, this, &TForm1::RemoveDrawing1Click);
    connect(DeleteNoneVolumes1, &QAction::triggered, this, &TForm1::DeleteNoneVolumesBtnClick);
    connect(AddReplace3DData1, &QAction::triggered, this, &TForm1::AddReplace3DData1Click);
    connect(Remove3DData1, &QAction::triggered, this, &TForm1::Remove3DData1Click);
    connect(AddReplaceDrawing1, &QAction::triggered, this, &TForm1::AddReplaceDrawing1Click);
    for (QAction* a : {ShowImg1, ShowImage1})
        connect(a, &QAction::triggered, this, &TForm1::ShowImgBtnClick);
    for (QAction* a : {View2D1, ShowDrawing1})
        connect(a, &QAction::triggered, this, &TForm1::View2DBtnClick);
    for (QAction* a : {Show3D1, Show3DData1})
        connect(a, &QAction::triggered, this, &TForm1::Show3DBtnClick);
    for (QAction* a : {ShowComment1, ShowEditComment1})
        connect(a, &QAction::triggered, this, &TForm1::ShowCommentBtnClick);
    connect(AddComment1, &QAction::triggered, this, &TForm1::AddComment1Click);
    connect(RemoveComment1, &QAction::triggered, this, &TForm1::DeleteComment1Click);
    connect(Showlogfile1, &QAction::triggered, this, &TForm1::Showlogfile1Click);
    connect(ShowValueList1, &QAction::triggered, this, &TForm1::ShowValueList1Click);
    // The version check renames the part of the current row this way. It gets the new name back,
    // or nullopt when no row is current, the dialog was cancelled or no record was found.
    FormVersionCheck->editNameAndVersion = [this] { return PartProductName1Click(); };
}

// ---- helpers ----

std::string TForm1::currentImageKey() const {
    // The image cell doubles as the key for the part's picture, 3D data, drawing and comment
    // files. An empty key means that no row is current, so callers test the row before they build
    // a path from it.
    const int row = currentRow();
    return row < 0 ? std::string() : std::string(session.grid.cell(row, bom::FieldImage));
}

// An answer other than Yes counts as no, which includes closing the box. The last argument names
// the default button, and 0 names none.
bool TForm1::askYesNo(const QString& question, bool noByDefault) {
    return ShowMessageAtCursor(question, "Strukton", MyFunctions::mtConfirmation,
                               MyFunctions::mbYes | MyFunctions::mbNo, 0,
                               noByDefault ? MyFunctions::mbNo : 0) == MyFunctions::mrYes;
}

void TForm1::warning(const QString& text, const QString& caption) {
    ShowMessageAtCursor(text, caption, MyFunctions::mtWarning, MyFunctions::mbOK);
}

// Common end of an edit to the records. The weights argument can raise the stale-weight mark but
// not lower it: a rename after a weight change passes false and the mark stays until
// RefreshBtnClick clears it.
void TForm1::afterPartEdit(bool weights) {
    ProjektGeaendert = true;
    setUpdateBomEnabled(true);
    if (weights) setNeedWeightRefresh(true);
    model_->repaintAll();
}

// Adding or removing a part's file does not enable Update BOM. The row click runs again because
// the flag just changed decides which commands the row offers, such as Show Drawing after a
// drawing was added.
void TForm1::afterFileEdit() {
    ProjektGeaendert = true;
    model_->repaintAll();
    StringGrid1Click();
}

// ---- part values ----

void TForm1::MirrorFlag1Click() {
    const int row = currentRow();
    if (row < 0) return;
    // The plan looks at the row and the view and yields one of three ways on: refuse, ask first,
    // or go straight to the change. It changes nothing itself, so leaving after a refusal or a No
    // has no effect on the records.
    const bom::MirrorPlan plan = bom::planMirrorToggle(session.grid, row, session.view);
    if (plan.step == bom::MirrorPlan::Refuse) {
        warning("Change view mode to \"Structured BOM\", in order toggle mirror flag.",
                "Strukton - More then one part...");
        return;
    }
    if (plan.step == bom::MirrorPlan::Ask) {
        // A new flag of X means set, anything else means remove. With a count of 4 and X the user
        // reads that the flag will be set to all 4 parts.
        const QString question =
            plan.newFlag == "X"
                ? "Mirror flag will be set to all " + fromStd(plan.count) + " parts?"
                : "Mirror flag will be removed from all " + fromStd(plan.count) + " parts?";
        // Enter must not change every use of the part: No is the default.
        if (!askYesNo(question, true)) return;
    }
    // Without a found record the project is not marked as modified. The flag does not count as a
    // weight change, hence false.
    if (bom::setPartMirrorFlag(session, row, plan.newFlag).found) afterPartEdit(false);
}

// Returns the new name only after the record was really renamed, because the version check takes
// the result as the part's name from then on. Abbruch has to be read before value(), as a
// cancelled dialog has no name to give.
std::optional<std::string> TForm1::PartProductName1Click() {
    const int row = currentRow();
    if (row < 0) return std::nullopt;
    FormPartProductName->run(std::string(session.grid.cell(row, bom::FieldName)));
    if (FormPartProductName->Abbruch) return std::nullopt;
    const std::string name = FormPartProductName->value();
    if (!bom::renamePart(session, row, name).found) return std::nullopt;
    afterPartEdit(false);
    return name;
}

void TForm1::Material1Click() {
    const int row = currentRow();
    if (row < 0) return;
    FormMaterialName->run(std::string(session.grid.cell(row, bom::FieldMaterial)));
    if (FormMaterialName->Abbruch) return;
    if (bom::setPartMaterial(session, row, FormMaterialName->value()).found) afterPartEdit(false);
}

void TForm1::Weight1Click() {
    const int row = currentRow();
    if (row < 0) return;
    // The dialog starts from the row's two cells as weightDialogStart prepares them, not from the
    // texts of the last use.
    FormWeightDensity->prepare(bom::weightDialogStart(session.grid.cell(row, bom::FieldPartWeight),
                                                      session.grid.cell(row, bom::FieldDensity)));
    FormWeightDensity->exec();
    if (FormWeightDensity->Abbruch) return;
    // Both fields go over as typed text, so reading and checking the numbers is left to
    // setPartWeightDensity. A found record also marks the weights as stale, since totals shown so
    // far were made from the old values.
    if (bom::setPartWeightDensity(session, row, FormWeightDensity->Edit1->text().toStdString(),
                                  FormWeightDensity->Edit2->text().toStdString())
            .found)
        afterPartEdit(true);
}

// ---- merge, remove, hide ----

void TForm1::MergeProduct1Click() {
    const int row = currentRow();
    if (row < 0) return;
    // Planning comes before the dialog: a missing record, the wrong view and a product that still
    // holds sub products each end here with a message, and only Offer goes on to the merge window.
    const bom::MergePlan plan = bom::planMerge(session, row);
    switch (plan.step) {
        case bom::MergePlan::NotFound:
            warning(bom::kRecordNotFound, "Strukton");
            return;
        case bom::MergePlan::AskViewSwitch:
            if (ShowMessageAtCursor(
                    "Change view mode to \"Structured BOM\", in order to merge individual "
                    "products.\n\r \n\rSwap to \"Structured BOM\" now?",
                    "Strukton - More then one product...", MyFunctions::mtConfirmation,
                    MyFunctions::mbYes | MyFunctions::mbNo) == MyFunctions::mrYes)
                CBViewModeChange(1);
            // The merge is not continued after the switch. Changing the view builds the grid again
            // and selects its first row, so the row number read above may now belong to another
            // record and the user has to choose again.
            return;
        case bom::MergePlan::SubProduct:
            warning(
                "The selected product contains one or more sub products. Merge all sub "
                "products first!\n\r \n\rSub products might be \"none volume\" items and "
                "therefore hidden. \n\rUse \"View -> Show/Hide Parts/Products…\" to toggle "
                "between Show and Hide.",
                "Strukton - Sub Product...");
            return;
        case bom::MergePlan::Offer:
            break;
    }
    FormMerge->prepare(plan);
    FormMerge->exec();
    if (FormMerge->Abbruch) return;
    // The dialog supplies the merged values and its ListBoxRowID, while the row still names the
    // selected product. The dialog is modal, so the row cannot have been changed by a click in
    // between.
    if (!bom::applyMerge(session, row, FormMerge->values(), FormMerge->ListBoxRowID).found) return;
    afterPartEdit(true);
    // The value list is otherwise read again when a row is clicked. Without this call an open list
    // would go on showing the values from before the merge.
    if (FormValueList->isVisible()) ReadValuesClick();
}

void TForm1::RemovePart1Click() {
    const int row = currentRow();
    if (row < 0) return;
    const bom::RemovePlan plan = bom::planRemovePart(session, row);
    // Antwort is a member and may still hold the answer of an earlier removal. Starting from "non"
    // makes a declined question remove nothing.
    Antwort = "non";
    switch (plan.step) {
        case bom::RemovePlan::NotFound:
            warning(bom::kRecordNotFound, "Strukton");
            return;
        case bom::RemovePlan::RefuseSingleLevel:
            warning("Change view mode to \"Structured BOM\", in order to remove individual parts.",
                    "Strukton - More then one part...");
            return;
        case bom::RemovePlan::AskOne:
            if (askYesNo("Remove part  \"" + fromStd(plan.shortName) + "\"  ?", true))
                Antwort = "one";
            break;
        case bom::RemovePlan::ChooseOneOrAll:
            FormRemovePart->prepare(plan.shortName, plan.count);
            FormRemovePart->exec();
            Antwort = FormRemovePart->Antwort;
            break;
    }
    // Neither branch runs for an answer other than "one" or "all". The check below then relies on
    // a freshly made EditResult having found false, which ends the method without marking the
    // project as modified.
    bom::EditResult result;
    if (Antwort == "one")
        result = bom::removeRecordOfRow(session, row);
    else if (Antwort == "all")
        result = bom::removeAllOfName(session, row);
    if (!result.found) return;
    afterPartEdit(true);
}

void TForm1::ToggleShowHide1Click() {
    const int row = currentRow();
    if (row < 0) return;
    if (!bom::toggleHidden(session, row).found) {
        warning(bom::kRecordNotFound, "Strukton");
        return;
    }
    // Unlike the other edits of a record this one leaves Update BOM as it is and just repaints the
    // grid.
    ProjektGeaendert = true;
    model_->repaintAll();
}

void TForm1::DeleteNoneVolumesBtnClick() {
    if (!bomLoaded()) return;
    // Hidden none-volume records must be in the grid to be marked.
    if (session.hideNoneVolume) HideNoneVolumeBtnClick();
    // The entries come from the records, not from the grid rows. An empty list ends here with a
    // message instead of opening a window with nothing to check.
    const auto entries = bom::noneVolumeEntries(session.records.lines);
    if (entries.empty()) {
        warning("There are no \"None Volumes\" to delete.", "Strukton");
        return;
    }
    FormDeleteNoneVolumes->prepare(entries);
    FormDeleteNoneVolumes->exec();
    if (FormDeleteNoneVolumes->Abbruch) return;
    bom::deleteRecordsWithKeys(session, FormDeleteNoneVolumes->checkedKeys());
    // These are the steps of afterPartEdit(false). Passing true would also set the stale mark in
    // the grid model, so the total's colour is set by hand below.
    ProjektGeaendert = true;
    setUpdateBomEnabled(true);
    // The product weights are not marked for a refresh; only the total shows it is stale.
    QPalette pal = GesamtGewicht->palette();
    pal.setColor(QPalette::WindowText, MyFunctions::WindowsColor(kRedColor));
    GesamtGewicht->setPalette(pal);
    model_->repaintAll();
}

// ---- per-part files ----

namespace {

// Ties a file's suffix to the grid field that says whether the file exists. Adding and removing
// take both from the same constant, so a drawing cannot end up setting the flag of the 3D data.
struct FileAction {
    const char* suffix;
    bom::Field field;
};
constexpr FileAction kMesh{".vzk3d", bom::Field3D};
constexpr FileAction kDrawing{".pdf", bom::Field2D};
constexpr FileAction kComment{".txt", bom::FieldComment};

}  // namespace

// The chosen file is copied under the part's image key and the suffix, then the field gets its X,
// then the row's commands are worked out again. An empty path from the chooser means cancelled and
// leaves everything as it was.
void TForm1::addPartFile(FileRequest request, const char* suffix, bom::Field field) {
    const int row = currentRow();
    if (row < 0) return;
    const fs::path source = chooseFile(request, "");
    if (source.empty()) return;
    std::string error;
    // A copy that fails flags nothing.
    if (!bom::replacePartFile(session.folder, currentImageKey(), suffix, source, &error)) {
        ShowMessageAtCursor(fromStd(error), "Strukton", MyFunctions::mtError, MyFunctions::mbOK);
        return;
    }
    bom::setPartFileFlag(session, row, field, "X");
    afterFileEdit();
}

bool TForm1::removePartFile(const char* suffix, bom::Field field) {
    const int row = currentRow();
    if (row < 0 || bom::recordLineOfRow(session, row) == 0) return false;
    std::string error;
    // A file that stays keeps its flags.
    if (!bom::deletePartFile(session.folder, currentImageKey(), suffix, &error)) {
        ShowMessageAtCursor(fromStd(error), "Strukton", MyFunctions::mtError, MyFunctions::mbOK);
        return false;
    }
    bom::setPartFileFlag(session, row, field, "");
    afterFileEdit();
    return true;
}

void TForm1::AddReplace3DData1Click() {
    addPartFile(FileRequest::OpenVZK3D, kMesh.suffix, kMesh.field);
}

void TForm1::AddReplaceDrawing1Click() {
    addPartFile(FileRequest::OpenDrawing, kDrawing.suffix, kDrawing.field);
}

void TForm1::Remove3DData1Click() {
    // The row is tested first so that no question appears when nothing is selected.
    if (currentRow() >= 0 && askYesNo("Remove 3D-Data?")) removePartFile(kMesh.suffix, kMesh.field);
}

void TForm1::RemoveDrawing1Click() {
    if (currentRow() >= 0 && askYesNo("Remove 2D Drawing?"))
        removePartFile(kDrawing.suffix, kDrawing.field);
}

// ---- comments ----

void TForm1::ShowCommentBtnClick() {
    const int row = currentRow();
    if (row < 0) return;
    // The path is set before the dialog runs because the window works on the file itself. Storing
    // and removing come back through its commentStored and removeComment signals, so nothing is
    // left to do after exec.
    FormComment->commentFile = bom::partFile(session.folder, currentImageKey(), kComment.suffix);
    bom::CommentLines lines;
    std::string error;
    QStringList text;
    // A comment that cannot be read shows an empty memo without a message. Blank lines are left
    // out: "a", "", "b" appears as two lines.
    if (bom::readCommentLines(FormComment->commentFile, lines, &error)) {
        for (const std::string& line : lines.lines)
            if (!line.empty()) text << fromStd(line);
    }
    FormComment->encoding = lines.encoding;
    FormComment->Memo1->setPlainText(text.join('\n'));
    // The same window serves showing and adding, with the buttons changing roles: here CancelBtn
    // reads Accept and SaveBtn reads Close, while AddComment1Click sets Cancel and Accept. Both
    // methods must set all of these, or the captions of the last use remain.
    FormComment->CancelBtn->setGlyph(StruktonPicture("GruenPunkt"));
    FormComment->CancelBtn->setText("  Accept  ");
    FormComment->CancelBtnEnabled = false;
    FormComment->SaveBtn->setGlyph(StruktonPicture("GruenPunkt"));
    FormComment->SaveBtn->setText("   Close  ");
    FormComment->DeleteBtn->show();
    FormComment->setWindowTitle("Comment of " + fromStd(session.grid.cell(row, bom::FieldName)));
    FormComment->locked = BOMLocked();
    FormComment->exec();
}

void TForm1::AddComment1Click() {
    const int row = currentRow();
    if (row < 0) return;
    FormComment->commentFile = bom::partFile(session.folder, currentImageKey(), kComment.suffix);
    FormComment->setWindowTitle("Comment of " + fromStd(session.grid.cell(row, bom::FieldName)));
    // Drops the encoding left by a comment shown earlier, as the new text has no file to take one
    // from.
    FormComment->encoding = {};
    FormComment->Memo1->clear();
    FormComment->CancelBtn->setGlyph(StruktonPicture("RotPunkt"));
    FormComment->CancelBtn->setText("  Cancel");
    FormComment->CancelBtnEnabled = true;
    FormComment->SaveBtn->setGlyph(StruktonPicture("GruenPunkt"));
    FormComment->SaveBtn->setText("  Accept  ");
    FormComment->DeleteBtn->hide();
    FormComment->locked = BOMLocked();
    FormComment->exec();
    // The field gets its X only after an accepted dialog, so a cancelled one does not make the row
    // claim a comment.
    if (FormComment->Abbruch) return;
    bom::setPartFileFlag(session, row, kComment.field, "X");
    afterFileEdit();
}

// Reached from the popup menu and from the comment window's remove signal. The conditions run in
// order: no question without a row, no deletion without a Yes.
void TForm1::DeleteComment1Click() {
    // No, or a comment that stays, leaves the comment window open.
    if (currentRow() < 0 || !askYesNo("Remove comment?") ||
        !removePartFile(kComment.suffix, kComment.field))
        FormComment->Abbruch = true;
}

// ---- viewers ----

void TForm1::ShowImgBtnClick() {
    if (currentRow() < 0) return;
    // Always the part's picture, also for mirrored rows.
    startCompanion(viewers.pictorama,
                   {bom::picturePath(session.folder, currentImageKey()).string()}, session.folder);
}

void TForm1::View2DBtnClick() {
    if (currentRow() < 0) return;
    // An empty path means there is no drawing to open, and the command ends quietly.
    const fs::path drawing = bom::partFile(session.folder, currentImageKey(), kDrawing.suffix);
    if (!drawing.empty()) openFile(drawing);
}

void TForm1::Showlogfile1Click() {
    // Without the test an empty folder would turn the path into a bare file name, looked up in the
    // program's current directory.
    if (!session.folder.empty()) openFile(session.folder / "Strukton.log");
}

void TForm1::Show3DBtnClick() {
    const int row = currentRow();
    if (row < 0) return;
    // ReadValuesClick takes its row from this field, so the row is written there first. The
    // viewers are then planned from the value list's contents, even while that window is hidden.
    FormValueList->EditGridPos->setText(QString::number(row));
    if (!ReadValuesClick()) return;
    const auto associated = [](std::string_view extension) {
        return !MyFunctions::GetAssociatedProgram(extension).empty();
    };
    // The plan can hold several starts, which run in the order given. A message in it does not
    // stop the entries after it.
    for (const bom::ViewerStart& start : bom::plan3DView(
             session.folder, viewers, session.grid.row(row), FormValueList->values(), associated)) {
        switch (start.kind) {
            case bom::ViewerStart::Program:
                startCompanion(start.target, start.arguments, session.folder);
                break;
            case bom::ViewerStart::Open:
                openFile(start.target);
                break;
            case bom::ViewerStart::Message:
                ShowMessageAtCursor(
                    fromStd(start.text), fromStd(start.title),
                    start.warning ? MyFunctions::mtWarning : MyFunctions::mtInformation,
                    MyFunctions::mbOK);
                break;
        }
    }
}

// ---- value list ----

void TForm1::ShowValueList1Click() {
    // Filling is left to ReadValuesClick, which StringGrid1Click calls while the window is
    // visible.
    FormValueList->show();
    FormValueList->raise();
}

bool TForm1::ReadValuesClick() {
    bool ok = false;
    const long row = FormValueList->EditGridPos->text().toLong(&ok);
    // Rows count from 0. With 10 rows "9" is accepted, while "10", "-1" (written when no row is
    // current) and text that is no number return false.
    if (!ok || row < 0 || static_cast<size_t>(row) >= session.grid.rowCount()) return false;
    const bom::ValueList values = bom::readValues(session, static_cast<size_t>(row));
    // Filled before the record check, so the window shows what was read even when the warning
    // follows.
    FormValueList->fill(values);
    if (values.listPos < 0) {
        warning(bom::kRecordNotFound, "Strukton");
        return false;
    }
    return true;
}

void TForm1::WriteValuesClick() {
    std::string refused;
    // A false result with an empty text is passed over in silence; only a refusal that gives its
    // reason is shown.
    if (bom::writeValues(session, FormValueList->values(), &refused)) {
        ProjektGeaendert = true;
        model_->repaintAll();
    } else if (!refused.empty()) {
        warning(fromStd(refused), "Strukton - Error");
    }
}

}  // namespace strukton
