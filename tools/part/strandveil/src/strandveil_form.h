#pragma once
// Strandveil's dialog: the element types to hide and the More form with the geometrical set to
// spare and the in-work option.

#include <QDialog>
#include <array>

#include "strandveil_options.h"
#include "tooldialog/tool_dialog.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace strandveil {

// TFormMore: " More Options ".
class FormMore : public QDialog {
public:
    explicit FormMore(QWidget* owner);

    QCheckBox* CBExcept = nullptr;
    QLineEdit* EditGeoSet = nullptr;
    QCheckBox* CBInWork = nullptr;
    QPushButton* CloseBtn = nullptr;

    void CBExceptClick();
    void CloseBtnClick();
    // 385 x 143 as designed, or larger where the texts (the stored set's name too) need it in
    // the desktop's fonts.
    void fitToTexts();
};

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments);

    QCheckBox* typeBox(Type type) const { return types_[type]; }
    FormMore* moreForm() const { return more_; }
    QPushButton* moreButton() const { return moreBtn_; }

    void CBSurfaceClick();
    void MoreBtnClick();

protected:
    void readToolOptions() override;
    bool validateToolInputs() override;
    void writeToolOptions() override;

private:
    Options options() const;

    std::array<QCheckBox*, kTypeCount> types_{};
    QPushButton* moreBtn_ = nullptr;
    FormMore* more_ = nullptr;
};

}  // namespace strandveil
