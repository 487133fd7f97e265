#pragma once
// Monikeron's dialog: the depth of the renaming, and the More form with the finer options.

#include <QDialog>
#include <QWidget>

#include "monikeron_options.h"
#include "tooldialog/tool_dialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace monikeron {

// An up-down control bound to a one-character edit: its position (1 to 9) follows a digit typed
// into the edit, and its arrows step the position and write it into the edit.
class UpDown : public QWidget {
public:
    UpDown(QLineEdit* buddy, QWidget* parent);
    int position() const { return position_; }
    void setPosition(int position);
    void stepBy(int steps);

private:
    QLineEdit* buddy_;
    QToolButton* up_;
    QToolButton* down_;
    int position_ = kFirstPosition;
};

// TFormMore.
class FormMore : public QDialog {
public:
    explicit FormMore(QWidget* owner);

    QCheckBox* CBJustAPart = nullptr;
    QLabel* LabelSeparator = nullptr;
    QLineEdit* EditSeparator = nullptr;
    QLabel* LabelPos = nullptr;
    QLineEdit* EditPos = nullptr;
    UpDown* UpDownPos = nullptr;
    QCheckBox* CBIgnore = nullptr;
    QCheckBox* CBRecount = nullptr;
    QPushButton* OKBtn = nullptr;

    void CBJustAPartClick();
    void EditSeparatorChange();
    void EditPosChange();
    // 394 x 159 as designed, or larger where the texts need it in the desktop's fonts.
    void fitToTexts();
};

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments);

    FormMore* moreForm() const { return more_; }
    QPushButton* moreButton() const { return moreBtn_; }
    QRadioButton* allLevels() const { return allLevels_; }
    QRadioButton* firstLevel() const { return firstLevel_; }

    void MoreBtnClick();

protected:
    void readToolOptions() override;
    bool validateToolInputs() override;
    void writeToolOptions() override;
    void showEvent(QShowEvent* event) override;

private:
    QRadioButton* allLevels_ = nullptr;
    QRadioButton* firstLevel_ = nullptr;
    QPushButton* moreBtn_ = nullptr;
    FormMore* more_ = nullptr;
    std::string customerId_;
    bool styled_ = false;
};

}  // namespace monikeron
