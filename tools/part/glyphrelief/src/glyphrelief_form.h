/*
 * Declares the dialog as a ToolDialog with three overrides for reading, checking and writing its
 * options.
 */
#pragma once
// Glyphrelief's dialog: mode, font properties and the text.

#include "glyphrelief_options.h"
#include "tooldialog/tool_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace glyphrelief {

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments);

    // The controls belong to their Qt parents; these pointers do not own them. They are public,
    // and the GUI test reads and sets them directly.
    QRadioButton* RB1 = nullptr;
    QRadioButton* RB2 = nullptr;
    QRadioButton* RB3 = nullptr;
    QComboBox* CBFont = nullptr;
    QComboBox* CBSize = nullptr;
    QComboBox* CBThickness = nullptr;
    QCheckBox* CBBold = nullptr;
    QCheckBox* CBItalic = nullptr;
    QLineEdit* Edit1 = nullptr;
    QCheckBox* CBMatchFontSize = nullptr;

    // Takes the red mark off the thickness box.
    void CBThicknessChange();

protected:
    void readToolOptions() override;
    bool validateToolInputs() override;
    void writeToolOptions() override;

private:
    QColor WinCol;  // the normal edit colour
};

}  // namespace glyphrelief
