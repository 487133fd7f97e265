#pragma once
// Substrofan_slave's window: the parts of a product with material, density and hint, the hint
// filter, search, saving and loading the list, and the two macros it writes for CATIA.

#include <filesystem>

#include "substrofan_list.h"
#include "tooldialog/tool_dialog.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace substrofan {

class Form1 : public tooldialog::ToolDialog {
public:
    explicit Form1(const QStringList& arguments);

    QTableWidget* Grid = nullptr;
    QLineEdit* SearchEdit = nullptr;
    QPushButton* SearchBtn = nullptr;
    QLabel* ProductLabel = nullptr;
    QLabel* HintsCaption = nullptr;
    QLabel* HintsCounter = nullptr;
    QToolButton* FilterBtn = nullptr;
    QAction* FilterHintsItem = nullptr;
    QPushButton* ApplyMaterialBtn = nullptr;
    QMenu* GridMenu = nullptr;

    const std::filesystem::path& handshakePfad() const { return HandshakePfad; }

    void DoHandShakeFileClick();
    void FilterHintsClick();
    void ExecuteSearchClick();
    void CopyPartNumberClick();
    void SaveAsTextFileClick();
    void OpenMaterialListClick();
    // After the open dialog: the chosen file becomes the list in use and is read.
    void loadListFile(const std::filesystem::path& file);
    void ApplyMaterialClick();
    void OpenInNewWindowClick();

protected:
    void readToolOptions() override;
    void writeToolOptions() override {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kColumnWidths[] = {377, 220, 48, 107};

    void handOver(const GeneratedMacro& macro, const char* what);
    void fitFirstColumn();
    void setMainMenuBGColor(QMenuBar* menu);

    std::filesystem::path HandshakePfad;  // the list file in use
    MaterialList list_;
};

}  // namespace substrofan
