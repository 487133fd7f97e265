/*
 * Runs the Excel transfers started from the main form's menu: the BOM sheet, the comment list and
 * the assembly chart. Each handler first asks bomReady and then gives writeAndHandOver a callback
 * that fills the workbook. That function owns the Excel object, reports errors and returns whether
 * both the writing and the hand-over worked. The chart takes two passes:
 * SendToExcelBtnClick(false) writes the BOM data, and the flowchart is drawn only if that returned
 * true.
 */
#include "bom_ui/excel_export.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>
#include <optional>

#include "bom/excel_sheets.h"
#include "bom_ui/form_main.h"
#include "bom_ui/pictures.h"
#include "bom_ui/progress_panel.h"
#include "form_parts.h"
#include "myfunctions/messages.h"
#include "platform/temp_folder.h"
#include "platform/window_class.h"

namespace strukton {

namespace x = platform::excel;
using MyFunctions::ShowMessageAtCursor;

// The string serves as a byte container: toStdString copies by length, so zero bytes inside the
// PNG survive.
std::string pngBytes(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toStdString();
}

// ---- TFormTransferMode ----

TFormTransferMode::TFormTransferMode(QWidget* parent) : QDialog(parent) {
    platform::desktop::setFormClassName(this, "TFormTransferMode");
    setWindowTitle("Transfer Option");
    auto* layout = new QVBoxLayout(this);
    ShownTrans = new QRadioButton("Show Excel while creating BOM", this);
    HiddenTrans = new QRadioButton("Hide Excel while creating BOM", this);
    // This default counts even if the dialog has not been opened, because SendToExcelBtnClick
    // reads the button in runs without a question too.
    ShownTrans->setChecked(true);
    Note = new QLabel(
        "In hidden mode the transfer is more stable and faster. Please try this option if face "
        "errors while transferring BOM data to Excel. ",
        this);
    Note->setWordWrap(true);
    Note->setStyleSheet("color: grey;");
    layout->addWidget(ShownTrans);
    layout->addWidget(HiddenTrans);
    layout->addWidget(Note);
    auto* buttons = new QHBoxLayout;
    ApplyBtn = colorButton("Apply", this);
    CancelBtn = colorButton("Cancel", this);
    ApplyBtn->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(ApplyBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &TFormTransferMode::reject);
}

// The dialog object is reused for later runs, so the flag of an earlier cancel has to be cleared
// here. Otherwise a later Apply would still look cancelled.
void TFormTransferMode::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Abbruch = false;
}

// Cancel, the Escape key and the window's close button all arrive here, since QDialog routes them
// through the virtual reject. The caller tests Abbruch, not the result of exec.
void TFormTransferMode::reject() {
    Abbruch = true;
    QDialog::reject();
}

// ---- ExcelExports ----

ExcelExports::ExcelExports(TForm1& form) : QObject(&form), form_(form) {
    FormTransferMode = new TFormTransferMode(&form);
    // The lambda fixes interactive to true. Connected directly, the signal's own checked flag
    // would arrive as that argument.
    connect(form.SendtoExcel1, &QAction::triggered, this, [this] { SendToExcelBtnClick(true); });
    connect(form.ExcelCommentList1, &QAction::triggered, this,
            &ExcelExports::Excelcommentlist1Click);
    connect(form.AssemblyChart1, &QAction::triggered, this, &ExcelExports::AssemblyChartBtnClick);
}

// AssemblyChartBtnClick passes update = false, because its data run comes back here with true and
// does the refresh then.
bool ExcelExports::bomReady(bool update) {
    if (!form_.bomLoaded()) {
        ShowMessageAtCursor("Please open BOM first!", "Strukton - No container loaded",
                            MyFunctions::mtInformation, MyFunctions::mbOK);
        return false;
    }
    // Pending edits are built first, so the sheet shows the refreshed quantities and weights.
    if (update && form_.UpdateBOM1->isEnabled()) form_.RefreshBtnClick();
    return true;
}

// With interactive = false this is the chart's data run: no dialog, BomSheetRun::Data, and Excel
// is not made visible at the hand-over. False means no BOM, a cancelled dialog or a failed
// transfer.
bool ExcelExports::SendToExcelBtnClick(bool interactive) {
    if (!bomReady(true)) return false;
    // Struktonview runs unattended: the sheet is written shown, without asking.
    if (interactive && !form_.Struktonview) {
        FormTransferMode->exec();
        if (FormTransferMode->Abbruch) return false;
    }
    const bool shown = FormTransferMode->ShownTrans->isChecked() || form_.Struktonview;

    const bom::ThumbnailList& thumbnails = form_.thumbnails;
    bom::SheetPictures pictures(
        thumbnails.names(),
        [&thumbnails](int index) {
            return pngBytes(toQImage(thumbnails.thumbnails()[static_cast<size_t>(index)]));
        },
        pngBytes(StruktonPicture("ImageNo")));
    // The input points into the form's session and at the local pictures object, so it must not
    // outlive this call. That holds because writeAndHandOver runs the callback before it returns.
    bom::BomSheetInput input;
    input.grid = &form_.session.grid;
    input.view = form_.view();
    input.modelName = withoutLineEnds(form_.session.header.title);
    input.creationDate = withoutLineEnds(form_.session.header.creationDate);
    input.creator = withoutLineEnds(form_.session.header.creator);
    input.customerId = form_.session.header.customerId;
    input.bomFolder = form_.session.folder;
    input.struktonview = form_.Struktonview;
    input.pictures = &pictures;
    bom::SheetFeedback feedback;
    feedback.progress = &form_.Progressbar->buildProgress();
    feedback.message = [](const std::string& text) {
        ShowMessageAtCursor(QString::fromStdString(text), "Strukton", MyFunctions::mtWarning,
                            MyFunctions::mbOK);
    };

    TForm1::BusyScope busy(form_);
    const bool ok = writeAndHandOver(
        [&](x::Application& excel) {
            bom::writeBomSheet(excel, input,
                               interactive ? bom::BomSheetRun::Interactive : bom::BomSheetRun::Data,
                               shown, feedback);
        },
        interactive);
    // Reached after a failed write as well, since writeAndHandOver turns automation errors into a
    // false result.
    form_.Progressbar->finish();
    return ok;
}

bool writeAndHandOver(const std::function<void(x::Application&)>& write, bool show) {
    bool ok = true;
    auto excel = x::Application::create();
    try {
        write(*excel);
    } catch (const x::AutomationError&) {
        ok = false;
    }
    // What was written is handed over, also after a failure.
    std::optional<x::NotOpenedError> notOpened;
    // A second try block keeps the hand-over independent of the writing: an error above sets ok to
    // false, yet release is still attempted. NotOpenedError is caught first so that it leads to
    // the warning with the file's path, not to the general error.
    try {
        if (show) excel->setVisible(true);
        excel->release();
    } catch (const x::NotOpenedError& error) {
        notOpened = error;
    } catch (const x::AutomationError&) {
        ok = false;
    }
    if (!ok)
        ShowMessageAtCursor(bom::kExcelError, "Strukton", MyFunctions::mtError, MyFunctions::mbOK);
    // The workbook is there; only no program took it: the user opens it from where it lies.
    if (notOpened)
        ShowMessageAtCursor(fromStd(bom::notOpenedMessage(notOpened->file().string())), "Strukton",
                            MyFunctions::mtWarning, MyFunctions::mbOK);
    // A workbook that no program took counts as failure too, so the chart stops after such a data
    // run.
    return ok && !notOpened;
}

void ExcelExports::Excelcommentlist1Click() {
    if (!bomReady(true)) return;
    TForm1::BusyScope busy(form_);
    writeAndHandOver(
        [this](x::Application& excel) {
            bom::writeCommentList(excel, form_.session.grid, form_.session.folder);
        },
        true);
}

void ExcelExports::AssemblyChartBtnClick() {
    // Without a BOM, or when the data run fails, nothing is drawn: an earlier run's data file
    // would chart another assembly.
    if (!bomReady(false)) return;
    // The data run exports form_.view(), so the view has to be switched before it starts. This
    // method does not switch it back afterwards.
    if (form_.CBViewMode->currentIndex() != 1) {
        form_.CBViewMode->setCurrentIndex(1);
        form_.CBViewModeChange(1);
    }
    std::string error;
    const std::filesystem::path temp = platform::tempFolder(&error);
    if (!temp.empty()) {
        // With the error code overload a file that is missing or cannot be removed throws nothing.
        std::error_code ec;
        std::filesystem::remove(temp / bom::kFlowchartData, ec);
    }
    form_.Progressbar->start(" Collecting flowchart data. Please wait...", 0);
    const bool written = SendToExcelBtnClick(false);
    // SendToExcelBtnClick returns early without finishing the panel if bomReady says no, so the
    // panel started above is finished here too.
    form_.Progressbar->finish();
    if (!written) return;

    writeAndHandOver(bom::writeAssemblyFlowchart, true);
}

}  // namespace strukton
