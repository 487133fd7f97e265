#pragma once
// Sheetbinder's dialog: the new pointed document of the active drawing's views, picked from the
// parts and products open in CATIA or from the disk.

#include <QString>
#include <QStringList>

#include "tooldialog/tool_dialog.h"

class QLineEdit;
class QListWidget;
class QRadioButton;
class QToolButton;

namespace sheetbinder {

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments);

    void ResetBtnClick();
    void FilterBtnClick();
    void ListBox1Click();
    void ListBox1DblClick();
    void OpenBtnClick();

    // The folder the file dialog opens in; empty: the file dialog's own default.
    const QString& openDialogFolder() const { return openDialogFolder_; }

    QRadioButton* RBViewByView = nullptr;
    QRadioButton* RBAllViews = nullptr;
    QLineEdit* EditFilter = nullptr;
    QToolButton* FilterBtn = nullptr;
    QToolButton* ResetBtn = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLineEdit* EDatei = nullptr;
    QToolButton* OpenBtn = nullptr;

protected:
    void readToolOptions() override;
    bool validateToolInputs() override;
    void writeToolOptions() override;
    void place() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkActiveDocument();

    QString openDialogFolder_;
    bool listed_ = false;
    bool ending_ = false;
};

}  // namespace sheetbinder
