#pragma once
// Pagesmith's dialog: the drawings to convert, the source folder of the folder mode and the
// target folder of the PDF files.

#include <QStringList>

#include "tooldialog/tool_dialog.h"

class QGroupBox;
class QLineEdit;
class QRadioButton;
class TOutlookBtn;

namespace pagesmith {

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments);

    // The form's height without and with the source folder.
    static constexpr int kHeight = 256;
    static constexpr int kFolderHeight = 320;

    void RBFolderClick();
    void TargetBtnClick(TOutlookBtn* sender);

    QRadioButton* RBActiveOnly = nullptr;
    QRadioButton* RBAll = nullptr;
    QRadioButton* RBFolder = nullptr;
    QGroupBox* SourceGroup = nullptr;
    QLineEdit* EditSource = nullptr;
    QLineEdit* EditTarget = nullptr;
    TOutlookBtn* SourceBtn = nullptr;
    TOutlookBtn* TargetBtn = nullptr;

protected:
    void readToolOptions() override;
    bool validateToolInputs() override;
    void writeToolOptions() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setStaysOnTop(bool on);
};

}  // namespace pagesmith
