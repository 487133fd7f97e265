#pragma once
// Slotmark's dialog: the centre point of an elongated hole with history, or without history (as a
// datum feature), on top of the tool dialog base.

#include "slotmark_options.h"
#include "tooldialog/tool_dialog.h"

class QButtonGroup;
class QRadioButton;

namespace slotmark {

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments);

    Choice choice() const;

protected:
    void readToolOptions() override;
    void writeToolOptions() override;

private:
    void showChoice(Choice choice);

    QButtonGroup* buttons_ = nullptr;
    QRadioButton* rbWith_ = nullptr;
    QRadioButton* rbWithOut_ = nullptr;
};

}  // namespace slotmark
