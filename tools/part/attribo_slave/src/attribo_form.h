/*
 * Declares the dialog that shows the macro's part values and writes them back. The overrides are
 * the points where the base dialog hands over reading, checking and storing, while the public
 * handlers carry changes from one control to another.
 */
#pragma once
// Attribo_slave's dialog: the part parameters under three headings, with recent milestones and
// due dates.

#include <QTimer>
#include <map>
#include <string>

#include "attribo_options.h"
#include "tooldialog/tool_dialog.h"

class QCalendarWidget;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolButton;

namespace attribo {

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments);

    // The constructor creates all these widgets with Qt parents, which delete them; the pointers
    // here own nothing.
    QComboBox* CBModelType = nullptr;
    QComboBox* CBCommodity = nullptr;
    QLineEdit* EMilestone = nullptr;
    QComboBox* CBMilestone = nullptr;
    QLineEdit* EDueDate = nullptr;
    QComboBox* CBDueDate = nullptr;
    QToolButton* DTPDueDate = nullptr;
    QCalendarWidget* calendar = nullptr;
    QLineEdit* EThickness = nullptr;
    QLineEdit* EDiameter = nullptr;
    QLineEdit* ELength = nullptr;
    QLineEdit* EWidth = nullptr;
    QLineEdit* EHeight = nullptr;
    // Runs once for 5 ms after a model type is chosen, then UpdateTextTimer shortens the shown
    // text.
    QTimer UpdateText;

    void CBModelTypeSelect();
    void UpdateTextTimer();
    void CBMilestoneChange();
    void CBDueDateChange();
    void EDueDateChange();
    void EDueDateClick();
    void DTPDueDateEnter();
    void DTPDueDateCloseUp();

protected:
    void readToolOptions() override;
    void writeToolOptions() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool validateToolInputs() override;

private:
    QLineEdit* dimensionEdit(QGroupBox* group, const char* name, const char* label, int row);

    // The dimensions as the macro left them, by edit; their labels.
    std::map<const QLineEdit*, std::string> shownDimensions_;
    // Filled by dimensionEdit; the label opens the message when a dimension is refused.
    std::map<const QLineEdit*, QString> dimensionLabels_;
};

}  // namespace attribo
