#pragma once
// Archivon_slave's dialog: the documents the release macro lists, with the write state of their
// files, released (made read-only) and unreleased from here.

#include <filesystem>
#include <memory>

#include "archivon_list.h"
#include "myfunctions/row_table_model.h"
#include "tooldialog/tool_dialog.h"

class QAction;
class QMenu;
class QTableView;
class TOutlookBtn;

namespace archivon {

// StringGrid1's rows: name, status, owner, the state under its icon, and the path.
class DocumentModel : public MyFunctions::RowTableModel<DocumentRow> {
public:
    // The grid keeps one data row also when the list is empty.
    explicit DocumentModel(QObject* parent)
        : RowTableModel(parent, {"Document Name", "Status", "Owner", "", ""}, 1) {}
    QVariant data(const QModelIndex& index, int role) const override;
};

class OptionFormTB : public tooldialog::ToolDialog {
public:
    // `files`: where the file states are read and changed (the file system by default).
    explicit OptionFormTB(const QStringList& arguments,
                          std::shared_ptr<FilePermissions> files = nullptr);

    static constexpr int kIconColumn = 3;

    QTableView* StringGrid1 = nullptr;
    DocumentModel* documents = nullptr;
    TOutlookBtn* ReleaseBtn = nullptr;
    TOutlookBtn* UnReleaseBtn = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* ReleaseItem = nullptr;

    int unreleasedMemo() const { return UnreleasedMemo; }

    void LoadDocListClick();
    void ReleaseBtnClick(bool release);
    void FitGridColumns();

protected:
    void readToolOptions() override;
    void writeToolOptions() override {}
    void place() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<int> selectedRows() const;

    std::shared_ptr<FilePermissions> files_;
    std::filesystem::path HandshakePfad;
    int UnreleasedMemo = 0;
    QString loadFailure_;  // shown once the dialog stands on the screen
};

}  // namespace archivon
