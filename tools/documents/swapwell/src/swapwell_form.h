#pragma once
// Swapwell_slave's dialog: the elements the search-and-rename macro is about to rename, ticked
// where they may be renamed, and the answer lines written back for the macro.

#include <QStringList>
#include <filesystem>

#include "myfunctions/hand_back.h"
#include "swapwell_list.h"
#include "tooldialog/tool_dialog.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QWidget;

namespace swapwell {

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments);

    QListWidget* CheckListBox1 = nullptr;  // names, with their ticks
    QListWidget* ListBox3 = nullptr;       // further text
    QListWidget* ListBox2 = nullptr;       // type
    QStringList ListBox1;                  // the answer lines
    QWidget* Panel = nullptr;
    QPushButton* NoneBtn = nullptr;
    QPushButton* AllBtn = nullptr;

    const std::vector<Element>& elements() const { return elements_; }
    std::vector<bool> ticks() const;

    void DoHandShakeFileClick();
    void DoCheckClick();
    void AllBtnClick();
    void NoneBtnClick();
    // The answer lines into the hand-back file; false (with a message) when it cannot be written.
    bool ApplyBtnClick();

protected:
    void readToolOptions() override;
    void writeToolOptions() override {}
    bool validateToolInputs() override { return ApplyBtnClick(); }
    tooldialog::FormPosition ownPlacement(tooldialog::FormPosition stored) override;
    void place() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTicks(const std::vector<bool>& ticks);
    // Unticks a publication; with `tell`, says why.
    void refusePublication(int row, bool tell);
    void followRow(QListWidget* leader);
    void layoutLists();

    std::filesystem::path HandshakePfad;
    MyFunctions::HandBackFile handBack_;
    std::vector<Element> elements_;
    QString loadFailure_;
    bool syncing_ = false;
};

}  // namespace swapwell
