/*
 * Turns a stored pair of flags into one checked radio button and back. Reading goes from
 * readOptions through shownChoice to showChoice; writing goes from choice through optionsFor to
 * writeOptions. The checked buttons are the only record of the choice, so no separate field has to
 * be kept in step.
 */
#include "option_form.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace slotmark {

OptionFormTB::OptionFormTB(const QStringList& arguments)
    : ToolDialog(slotmark::parameters(), arguments) {
    auto* group = new QGroupBox("Create center point...", contentArea());
    rbWith_ = new QRadioButton("... with history", group);
    rbWith_->setObjectName("RBWith");
    rbWithOut_ = new QRadioButton("... without history (as datum feature)", group);
    rbWithOut_->setObjectName("RBWithOut");
    // One choice: checking one button unchecks the other.
    buttons_ = new QButtonGroup(this);
    buttons_->setExclusive(true);
    buttons_->addButton(rbWith_);
    buttons_->addButton(rbWithOut_);
    auto* box = new QVBoxLayout(group);
    box->addWidget(rbWith_);
    box->addWidget(rbWithOut_);
    auto* layout = new QVBoxLayout(contentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    // Must come after the buttons and their group exist, since showChoice uses all three pointers.
    showChoice(Choice::WithHistory);  // as designed
    setDesignedClientSize(434, 159);
}

Choice OptionFormTB::choice() const {
    if (rbWith_->isChecked()) return Choice::WithHistory;
    if (rbWithOut_->isChecked()) return Choice::WithOutHistory;
    return Choice::None;
}

void OptionFormTB::showChoice(Choice choice) {
    // An exclusive group keeps its checked button; none checked needs the group let go of it.
    buttons_->setExclusive(false);
    rbWith_->setChecked(choice == Choice::WithHistory);
    rbWithOut_->setChecked(choice == Choice::WithOutHistory);
    // Exclusive again, so that the user's next click unchecks the other button; with none checked,
    // this checks nothing by itself.
    buttons_->setExclusive(true);
}

void OptionFormTB::readToolOptions() {
    showChoice(shownChoice(slotmark::readOptions(settings().toolKey())));
}

// A stored true/true is shown as "without history", so applying it unchanged writes false/true.
void OptionFormTB::writeToolOptions() {
    slotmark::writeOptions(settings().toolKey(), optionsFor(choice()));
}

}  // namespace slotmark
