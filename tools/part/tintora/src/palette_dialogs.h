#pragma once
// The picker's two secondary dialogs: one custom colour field set by hand, and the name of a
// palette.

#include <QDialog>
#include <QRect>
#include <QSize>
#include <functional>
#include <string>

#include "colour_field.h"

class QLineEdit;
class QPushButton;

namespace tintora {

inline constexpr const char* kMessageTitle = "Easy Tintora";
inline constexpr const char* kNameExists = "A color palette with the same name already exists!";
inline constexpr const char* kNameMissing = "Please enter a name for the color palette.";

// A push button of the picker's forms at its designed place, never its form's default button.
QPushButton* placedButton(const QString& text, const char* name, QWidget* parent, QRect geometry);

// TFormCustomColor: colour, label and hint of one custom field.
class FormCustomColor : public QDialog {
public:
    // The least size; larger where the texts need it in the desktop's fonts.
    static constexpr QSize kDesignedSize{401, 135};

    explicit FormCustomColor(QWidget* owner);

    // Preset from the field: its red, green and blue in the edits, its caption and tool tip; the
    // dialog grows where they need it.
    void preset(const ColorField& field);
    // The three edits as numbers, each taken modulo 256; the preview keeps its colour while one
    // of them is empty or not a number.
    void RGBEditChange();
    void DefineColorBtnClick();

    ColorField* Preview = nullptr;
    QPushButton* DefineColorBtn = nullptr;
    QLineEdit* EditR = nullptr;
    QLineEdit* EditG = nullptr;
    QLineEdit* EditB = nullptr;
    QLineEdit* EditLabel = nullptr;
    QLineEdit* EditHint = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

// TFormEdit: a palette name, cleaned by the name rule and refused when the list already has it.
class FormEdit : public QDialog {
public:
    // The least size; larger where the texts need it in the desktop's fonts.
    static constexpr QSize kDesignedSize{243, 79};

    explicit FormEdit(QWidget* owner);

    // Shows the dialog with this caption and text (grown where the text needs it, its centre kept);
    // true when a name was accepted.
    bool ask(const QString& caption, const QString& text);
    std::string name() const;
    void ApplyBtnClick();

    // True when the list already holds the name (letter case ignored).
    std::function<bool(const std::string&)> nameTaken;
    // 1 while the dialog is open and after Cancel, 0 after an accepted name.
    int Abbruch = 1;

    QLineEdit* Edit1 = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

}  // namespace tintora
