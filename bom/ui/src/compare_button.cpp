// "Compare BOM" of the main window: the loaded BOM against an older container, unpacked into a
// temporary folder of its own that stays until the next compare or the close.
#include "bom/compare.h"
#include "bom/record.h"
#include "bom_ui/form_compare.h"
#include "bom_ui/form_main.h"
#include "bom_ui/progress_panel.h"
#include "myfunctions/messages.h"

namespace strukton {

namespace fs = std::filesystem;
using MyFunctions::ShowMessageAtCursor;

// Each step that fails or is declined returns at once, so the compare window is reached only with
// a complete result. A failure after the temporary folder was made leaves that folder and
// CompContainerPfad as they are; the next compare replaces them.
void TForm1::CompareBtnClick() {
    if (busy()) return;
    if (!bomLoaded()) {
        ShowMessageAtCursor("Please open BOM first!", "Strukton - No container loaded",
                            MyFunctions::mtInformation, MyFunctions::mbOK);
        return;
    }
    if (ProjektGeaendert || NeuesProjekt) {
        const auto answer = ShowMessageAtCursor(
            "BOM container needs to be saved first. Save BOM container now?",
            "Strukton - BOM container not saved...", MyFunctions::mtConfirmation,
            MyFunctions::mbYes | MyFunctions::mbNo);
        if (answer != MyFunctions::mrYes) return;
        Save1Click();  // the compare goes on whatever the save did
    }
    // The newer side of the compare is taken from session.grid, so the view is switched before
    // that grid is read below.
    if (session.view != bom::View::SingleLevel) CBViewModeChange(0);

    const fs::path container = chooseFile(FileRequest::OpenContainer, "");
    // Giving up here comes before the previous compare's folder is touched, so that folder
    // survives a cancelled choice.
    if (container.empty()) return;
    // The previous compare's folder goes; a fresh one takes the old container.
    if (compareFolder_) compareFolder_->remove();
    compareFolder_.reset();
    // The path is emptied with its folder; if creating the new one fails, no path to a removed
    // folder remains.
    CompContainerPfad.clear();
    std::string error;
    compareFolder_ = bom::TempBomFolder::create(bom::userFolder(), &error);
    if (!compareFolder_) {
        showError(error);
        return;
    }
    CompContainerPfad = compareFolder_->path();

    std::shared_ptr<const bom::CompareResult> result;
    std::string oldDate;
    {
        // The scope ends before the window is shown, and each early return inside it ends it too.
        BusyScope busy(*this);
        if (!unpackContainer(container, CompContainerPfad, "Strukton - Import Error!")) return;
        const fs::path dateFile = CompContainerPfad / bom::files::kDate;
        if (!bom::readTextFile(dateFile, oldDate, &error)) {
            showError(error);
            return;
        }
        const bom::DateRuleResult dates =
            bom::checkCompareDates(oldDate, session.header.creationDate);
        if (dates.check == bom::DateCheck::Unreadable) {
            showError(dates.message);
            return;
        }
        if (dates.check == bom::DateCheck::OldIsNewer) {
            ShowMessageAtCursor("please load newer BOM first!", "Strukton",
                                MyFunctions::mtInformation, MyFunctions::mbOK);
            return;
        }
        bom::TextLines oldLines;
        if (!bom::readTextLines(CompContainerPfad / bom::files::kForCompare, oldLines, &error)) {
            showError(error);
            return;
        }
        // The old lines go first and the loaded BOM second. oldLines is moved from here and must
        // not be read afterwards.
        result = std::make_shared<const bom::CompareResult>(
            bom::compareBoms(std::move(oldLines.lines), bom::forCompareLines(session.grid),
                             bom::PartNumberRules(session.header.customerId)));
    }
    // The window is made once and reused, so the closing signal is connected to it a single time.
    if (!FormCompare) {
        FormCompare = new TFormCompare(*this);
        connect(this, &TForm1::closing, FormCompare, &QWidget::close);
    }
    FormCompare->FormShow(result, " " + container.filename().string(), bom::dateText(oldDate));
}

}  // namespace strukton
