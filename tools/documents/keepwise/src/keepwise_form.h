#pragma once
// Keepwise_slave's dialog: the documents the save macro is about to save, with status, access,
// owner and date, the migration of documents into the suite's nomenclature, and the options the
// macro reads.

#include <QImage>
#include <filesystem>

#include "keepwise_list.h"
#include "myfunctions/row_table_model.h"
#include "tooldialog/tool_dialog.h"

class QAction;
class QCheckBox;
class QMenu;
class QTableView;
class TOutlookBtn;

namespace keepwise {

// StringGrid1's rows: name, status, access, owner, date, the path under the status icon, and an
// empty last column.
class DocumentModel : public MyFunctions::RowTableModel<DocumentRow> {
public:
    DocumentModel(QObject* parent, std::string user);
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::string user_;
};

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments);

    static constexpr int kIconColumn = 5;

    QTableView* StringGrid1 = nullptr;
    DocumentModel* documents = nullptr;
    TOutlookBtn* MigrateBtn = nullptr;
    TOutlookBtn* MigrateAllBtn = nullptr;
    TOutlookBtn* PDFBtn = nullptr;
    TOutlookBtn* FilterModBtn = nullptr;
    QCheckBox* DoOpenDoc = nullptr;
    QCheckBox* NoOwnerHint = nullptr;
    QCheckBox* NoProtectionHint = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* MigrateItem = nullptr;

    bool doPDF() const { return DoPDF; }
    bool filterMod() const { return FilterMod; }
    const std::filesystem::path& handshakePfad() const { return HandshakePfad; }

    void LoadDocListClick();
    // Apply: the warning, then the statuses into the hand-back file; false while the dialog stays.
    bool SaveBtnClick();
    void MigrateBtnClick();
    void MigrateAllBtnClick();
    void FilterModBtnClick();
    void PDFBtnClick();
    void PopupMenu1Popup();
    // Enables the migrate button (and so the menu entry) for the current row.
    void DoCheckMigrateClick();
    void FitGridColumns();

protected:
    void readToolOptions() override;
    void writeToolOptions() override {}
    bool validateToolInputs() override { return SaveBtnClick(); }
    void place() override;
    void storeGeometry() override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DocumentRow* currentRow();
    void showPDFGlyph(bool on);

    std::string RegKey;
    std::filesystem::path HandshakePfad;
    bool DoPDF = false;
    bool FilterMod = false;
    bool Abbruch = true;
    QString loadFailure_;  // shown once the dialog stands on the screen
};

}  // namespace keepwise
