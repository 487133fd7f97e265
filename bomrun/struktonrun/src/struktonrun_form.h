#pragma once
// Struktonrun's dialog: the options of a bill-of-materials run, "Open App", and Apply, which
// prepares the run's folders and hands the BOM macro to CATIA.

#include <QStringList>
#include <span>

#include "resources/embedded.h"
#include "struktonrun_options.h"
#include "tooldialog/tool_dialog.h"

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace struktonrun {

class OptionFormTB : public tooldialog::ToolDialog {
public:
    // carried: the files the program carries (in tests, the test program's).
    explicit OptionFormTB(
        const QStringList& arguments,
        std::span<const resources::Resource> carried = resources::embeddedResources());

    void CBox3DDataClick();
    void BitBtn1Click();

    Layout layout() const { return layout_; }
    Options shownOptions() const;

    QGroupBox* ViewModeGroup = nullptr;
    QGroupBox* DataGroup = nullptr;
    QRadioButton* RBSingleBOM = nullptr;
    QRadioButton* RBMultiBOM = nullptr;
    QCheckBox* CBox3DData = nullptr;
    QRadioButton* RBtnv5native = nullptr;
    QRadioButton* RBstl = nullptr;
    QRadioButton* RBtn3dxml = nullptr;
    QRadioButton* RBtnvzk3d = nullptr;
    QCheckBox* CBox2DData = nullptr;
    QCheckBox* CBoxComment = nullptr;
    QRadioButton* RBtnDescription = nullptr;
    QRadioButton* RBtnNomenclature = nullptr;
    QCheckBox* CBKorvex = nullptr;
    QCheckBox* CBoxIgnoreHiddens = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void readToolOptions() override;
    void writeToolOptions() override;
    bool validateToolInputs() override;

private:
    std::span<const resources::Resource> carried_;
    Layout layout_;
    std::string customerId_;
};

}  // namespace struktonrun
