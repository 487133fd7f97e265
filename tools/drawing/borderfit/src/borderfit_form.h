#pragma once
// Borderfit's dialog: the DIN frame size and the oversize width, preset from the active sheet.

#include <QStringList>
#include <QTimer>

#include "tooldialog/tool_dialog.h"

class QComboBox;

namespace borderfit {

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments);

    void CallCATFunctionTimer();
    void CBSheetSizeChange();

    QComboBox* CBSheetSize = nullptr;
    QComboBox* CBOversize = nullptr;
    QTimer CallCATFunction;

protected:
    void readToolOptions() override {}  // the dialog reads no option: CATIA's sheet decides
    void writeToolOptions() override;
    void restoreSize() override;
};

}  // namespace borderfit
