// "Matrix BOM" of the main window: the loaded BOM becomes the first member of a family BOM that
// the matrix window shows in place of the main window.
#include "bom/family.h"
#include "bom/part_number.h"
#include "bom/record.h"
#include "bom/steps.h"
#include "bom/text_file.h"
#include "bom_ui/form_main.h"
#include "bom_ui/form_matrix.h"
#include "bom_ui/forms.h"
#include "form_parts.h"
#include "myfunctions/messages.h"

namespace strukton {

namespace fs = std::filesystem;
using MyFunctions::ShowMessageAtCursor;

void TForm1::MatrixBtnClick() {
    if (busy()) return;
    TFormMatrixBOM& matrix = *FormMatrixBOM;
    if (!bomLoaded()) {
        // Without a BOM the matrix window opens empty and asks for a family container.
        matrix.ResetListsClick();
        matrix.showInPlaceOfMain();
        hide();
        matrix.OpenBtnClick();
        return;
    }
    const bom::FamilyOutcome check = bom::FamilyBom::checkLoadedBom(session.folder);
    if (!reportFamilyOutcome(check)) {
        if (check.runVersionCheck) DoVersionCheckClick();
        return;
    }
    matrix.ResetListsClick();
    if (ProjektGeaendert || NeuesProjekt) {
        const auto answer = ShowMessageAtCursor(
            "BOM container needs to be saved first. Save Project now?",
            "Strukton - BOM container not saved...", MyFunctions::mtConfirmation,
            MyFunctions::mbYes | MyFunctions::mbNo);
        if (answer != MyFunctions::mrYes) return;
        Save1Click();  // the matrix starts whatever the save did, as the compare does
    }
    if (session.view != bom::View::SingleLevel) {
        CBViewModeChange(0);
        if (session.view != bom::View::SingleLevel) return;
    }

    bom::LoadedBom loaded;
    loaded.folder = session.folder;
    loaded.title = withoutLineEnds(session.header.title);
    loaded.creationDate = withoutLineEnds(session.header.creationDate);
    loaded.customerId = session.header.customerId;
    loaded.pictureNames = &thumbnails.names();
    loaded.thumbnails = &thumbnails.thumbnails();
    if (!reportFamilyOutcome(matrix.family.start(loaded))) return;
    matrix.showInPlaceOfMain();
    hide();
}

void TForm1::DoVersionCheckClick() {
    bom::TextLines forCompare;
    std::string error;
    if (!bom::readTextLines(session.folder / bom::files::kForCompare, forCompare, &error)) {
        showError(error);
        return;
    }
    bom::BuildOutcome outcome;
    const auto show = [this](bom::VersionConflicts& c) {
        FormVersionCheck->run(c, session.header.customerId);
    };
    if (!bom::runVersionCheck(session.folder, forCompare.lines,
                              bom::PartNumberRules(session.header.customerId), show,
                              session.conflicts, outcome)) {
        showError(outcome.error);
        return;
    }
    // Every conflict resolved in the window: the BOM is built again with the new names.
    if (outcome.updateRequested) RefreshBtnClick();
}

}  // namespace strukton
