#pragma once
// Meshbake_slave's dialog: the kind of STL file and its destination folder.

#include <QStringList>
#include <span>

#include "meshbake_options.h"
#include "tooldialog/tool_dialog.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class TOutlookBtn;

namespace meshbake {

class OptionFormTB : public tooldialog::ToolDialog {
public:
    // carried: the files the program carries (in tests, the test program's).
    explicit OptionFormTB(
        const QStringList& arguments,
        std::span<const resources::Resource> carried = resources::embeddedResources());

    void CBSameAsSourceClick();
    void STLPathChange();
    void SaveBtnClick();

    QLineEdit* EditDocName = nullptr;
    QRadioButton* RBBinary = nullptr;
    QRadioButton* RBAscii = nullptr;
    QRadioButton* RBVZK3D = nullptr;
    QCheckBox* CBSameAsSource = nullptr;
    QLineEdit* STLPath = nullptr;
    TOutlookBtn* SaveBtn = nullptr;
    TOutlookBtn* InactiveBtn = nullptr;

protected:
    void readToolOptions() override;
    void writeToolOptions() override;
    bool validateToolInputs() override;

private:
    Options shownOptions() const;
    void colourPath(const QColor& colour);

    std::span<const resources::Resource> carried_;
};

}  // namespace meshbake
