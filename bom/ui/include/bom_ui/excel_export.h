#pragma once
// The main window's spreadsheet outputs: the BOM sheet ("Create Excel BOM", "Send to Excel",
// Struktonview's export), the comment list and the assembly flowchart, with the transfer dialog
// that asks whether the spreadsheet is shown while it is written.

#include <QDialog>
#include <QImage>
#include <QObject>
#include <functional>
#include <string>

#include "platform/excel.h"

class QLabel;
class QRadioButton;
class TColorButton;

namespace strukton {

class TForm1;

// A picture as the workbooks take it: PNG, lossless like a bitmap at a fraction of its size.
std::string pngBytes(const QImage& picture);

// Runs `write` on a new spreadsheet application and hands over what it wrote (shown when
// `show`), also after a failure, which it reports ("Errors occurred while transfer data to
// Excel!"). False when anything failed.
bool writeAndHandOver(const std::function<void(platform::excel::Application&)>& write,
                      bool show = true);

// "Transfer Option". Apply closes; Cancel (or closing the window) sets Abbruch. The choice stays
// for later exports while the program runs.
class TFormTransferMode : public QDialog {
    Q_OBJECT
public:
    explicit TFormTransferMode(QWidget* parent = nullptr);

    bool Abbruch = false;
    QRadioButton* ShownTrans = nullptr;
    QRadioButton* HiddenTrans = nullptr;
    QLabel* Note = nullptr;
    TColorButton* ApplyBtn = nullptr;
    TColorButton* CancelBtn = nullptr;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
};

// Binds the window's export actions (SendtoExcel1 and its button, ExcelCommentList1,
// AssemblyChart1 and its button) to the spreadsheet outputs.
class ExcelExports : public QObject {
    Q_OBJECT
public:
    explicit ExcelExports(TForm1& form);

    TFormTransferMode* FormTransferMode = nullptr;

    // `SendToExcelBtnClick`: the interactive run with a sender, the data run for the flowchart
    // without one. True when the sheet was written (and, for the data run, saved).
    bool SendToExcelBtnClick(bool interactive);
    void Excelcommentlist1Click();
    void AssemblyChartBtnClick();

private:
    // "Please open BOM first!" without a BOM; with `update`, a pending Update BOM is run.
    bool bomReady(bool update);

    TForm1& form_;
};

}  // namespace strukton
