// Slotmark: the option dialog of the macro that creates the centre point of an elongated hole.

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "slotmark_options.h"
#include "tooldialog/tool_program.h"

namespace {

class OptionFormTB : public tooldialog::ToolDialog {
public:
    explicit OptionFormTB(const QStringList& arguments)
        : ToolDialog(slotmark::parameters(), arguments) {
        auto* group = new QGroupBox("Create center point...", contentArea());
        rbWith_ = new QRadioButton("... with history", group);
        rbWith_->setObjectName("RBWith");
        rbWithOut_ = new QRadioButton("... without history (as datum feature)", group);
        rbWithOut_->setObjectName("RBWithOut");
        // Not exclusive in the group's sense: stored values that are both false leave both
        // buttons unchecked until the user picks one.
        auto* buttons = new QButtonGroup(this);
        buttons->setExclusive(false);
        buttons->addButton(rbWith_);
        buttons->addButton(rbWithOut_);
        connect(buttons, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* clicked) {
            clicked->setChecked(true);
            (clicked == rbWith_ ? rbWithOut_ : rbWith_)->setChecked(false);
        });
        auto* box = new QVBoxLayout(group);
        box->addWidget(rbWith_);
        box->addWidget(rbWithOut_);
        auto* layout = new QVBoxLayout(contentArea());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(group);
        rbWith_->setChecked(true);
        setDesignedClientSize(434, 159);
    }

protected:
    void readToolOptions() override {
        const slotmark::Options options = slotmark::readOptions(settings().toolKey());
        rbWith_->setChecked(options.withHistory);
        rbWithOut_->setChecked(options.withOutHistory);
    }
    void writeToolOptions() override {
        slotmark::writeOptions(settings().toolKey(),
                               {rbWith_->isChecked(), rbWithOut_->isChecked()});
    }

private:
    QRadioButton* rbWith_ = nullptr;
    QRadioButton* rbWithOut_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, slotmark::parameters(),
        [](const QStringList& args) { return std::make_unique<OptionFormTB>(args); });
}
