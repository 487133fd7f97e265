#pragma once
// "Startup Archivon": the start-up documents (templates) of parts, products and drawings. Each
// list is held twice: the full paths (hidden) and the names shown.

#include <QDialog>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class TOutlookBtn;

namespace paperella {

class TFormStartupDocs : public QDialog {
    Q_OBJECT
public:
    explicit TFormStartupDocs(QWidget* mainForm);

    // The stored lists (parts, products, drawings); an empty list gets the default entry.
    void load(const std::array<std::vector<std::string>, 3>& lists);
    std::array<std::vector<std::string>, 3> lists() const;
    // The names of a list, and the path at an index (nullopt outside the list).
    QStringList names(int list) const;
    std::optional<QString> pathAt(int list, int index) const;

    // Refresh: the names rebuilt from the paths; then the designation dialog takes the names of
    // its type.
    void DoListBoxClick();
    std::function<void()> onRefresh;

    void OpenBtnClick(int list);
    void RemoveBtnClick(int list);
    void UpBtnClick(int list);
    void DownBtnClick(int list);
    void ListBoxClick(int list);

    std::array<QListWidget*, 3> NameLists{};  // ListBoxPart, ListBoxProduct, ListBoxDrawing
    std::array<QListWidget*, 3> PathLists{};  // ListBoxPartPath, ListBoxProductPath, ...
    std::array<TOutlookBtn*, 3> OpenBtns{};
    std::array<TOutlookBtn*, 3> RemoveBtns{};
    std::array<TOutlookBtn*, 3> UpBtns{};
    std::array<TOutlookBtn*, 3> DownBtns{};
    QPushButton* DoListBox = nullptr;
    QPushButton* ApplyBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // 726 x 308 as designed, or larger where the names or captions need it in the desktop's fonts.
    void fitToTexts();
};

}  // namespace paperella
