/*
 * Builds Strandveil's main dialog and its More form and moves their state to and from the tool
 * key. readToolOptions fills the controls of both forms, and options() gathers them again for the
 * check and for writing. The main dialog creates the More form once in its constructor and keeps
 * it, so its entries survive closing and reopening. Two click handlers keep dependent controls in
 * step, and they are also called directly after loading.
 */
#include "strandveil_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "myfunctions/controls.h"
#include "myfunctions/form_place.h"
#include "myfunctions/messages.h"

namespace strandveil {

FormMore::FormMore(QWidget* owner) : QDialog(owner) {
    setWindowTitle("More");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setModal(true);
    setFont(owner->font());  // a window of its own takes no font from its owner by itself
    auto* group = new QGroupBox(" More Options ", this);
    CBExcept = new QCheckBox("Except all elements of GeometricalSet: ", group);
    CBExcept->setObjectName("CBExcept");
    EditGeoSet = new QLineEdit(group);
    EditGeoSet->setObjectName("EditGeoSet");
    CBInWork = new QCheckBox(
        "Define PartBody in work after finishing hide process (for Parts only)", group);
    CBInWork->setObjectName("CBInWork");
    auto* exceptRow = new QHBoxLayout;
    exceptRow->addWidget(CBExcept);
    exceptRow->addWidget(EditGeoSet, 1);
    auto* box = new QVBoxLayout(group);
    box->addLayout(exceptRow);
    box->addWidget(CBInWork);

    CloseBtn = new QPushButton("Close", this);
    CloseBtn->setObjectName("CloseBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // Comes after the layouts are filled, since the size is worked out from the texts in the form.
    fitToTexts();

    // clicked is emitted for a click but not for setChecked, so code that sets the box must call
    // CBExceptClick itself.
    connect(CBExcept, &QCheckBox::clicked, this, [this] { CBExceptClick(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
}

void FormMore::fitToTexts() {
    setFixedSize(MyFunctions::SizeForTexts(this, QSize(385, 143)));
}

// Only enables or disables the field. Its text stays when the box is unticked, and is still
// written on Apply.
void FormMore::CBExceptClick() {
    EditGeoSet->setEnabled(CBExcept->isChecked());
}

void FormMore::CloseBtnClick() {
    if (CBExcept->isChecked() && EditGeoSet->text().isEmpty()) {
        MyFunctions::ShowMessageAtCursor(kExceptWithoutName, "Error", MyFunctions::mtError,
                                         MyFunctions::mbOK);
        // Leaves the form open with its entries as they are; accept() below is what ends the
        // exec() in MoreBtnClick.
        return;
    }
    accept();
}

OptionFormTB::OptionFormTB(const QStringList& arguments)
    : ToolDialog(strandveil::parameters(), arguments) {
    auto* group = new QGroupBox(" Elements Types ", contentArea());
    auto* list = new QVBoxLayout(group);
    list->setSpacing(2);
    // One index serves the Type value, the entry in kTypes and the check box, so the enum and the
    // table must keep the same order.
    for (int i = 0; i < kTypeCount; ++i) {
        types_[i] = new QCheckBox(kTypes[i].caption, group);
        types_[i]->setObjectName(kTypes[i].name);
        types_[i]->setChecked(i != Surface);  // all ticked as designed except "Surface + Plane"
        list->addWidget(types_[i]);
    }
    moreBtn_ = new QPushButton("More...", contentArea());
    moreBtn_->setObjectName("MoreBtn");
    auto* layout = new QVBoxLayout(contentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);
    layout->addWidget(moreBtn_, 0, Qt::AlignLeft);
    setDesignedClientSize(419, 342);

    // Created at program start, after the main form.
    more_ = new FormMore(this);

    connect(types_[Surface], &QCheckBox::clicked, this, [this] { CBSurfaceClick(); });
    connect(moreBtn_, &QPushButton::clicked, this, [this] { MoreBtnClick(); });
}

// Unticking frees "Plane" but does not bring back its earlier tick. With CBSurface stored as true
// and CBPlane as false, the dialog opens with "Plane" ticked and locked, and Apply then writes
// CBPlane as true.
void OptionFormTB::CBSurfaceClick() {
    if (types_[Surface]->isChecked()) {
        types_[Plane]->setChecked(true);
        types_[Plane]->setEnabled(false);
    } else {
        types_[Plane]->setEnabled(true);
    }
}

void OptionFormTB::MoreBtnClick() {
    // Of the program's windows only the frontmost stays on top.
    MyFunctions::SetStayOnTop(this, false);
    // The stored name may have been loaded since the constructor measured the texts. Sizing also
    // has to precede the move, which uses half the form's size: at 385 x 143 the offset is 192,
    // 71.
    more_->fitToTexts();
    more_->move(frameGeometry().center() - more_->rect().center());
    more_->exec();
    MyFunctions::SetStayOnTop(this, true);
}

// All boxes are set before the handlers run. Called earlier, CBSurfaceClick would see the old
// "Surface" tick, and its tick on "Plane" would be overwritten by the loop.
void OptionFormTB::readToolOptions() {
    const Options o = strandveil::readOptions(settings().toolKey());
    for (int i = 0; i < kTypeCount; ++i)
        types_[i]->setChecked(o.types[i]);
    more_->CBExcept->setChecked(o.except);
    more_->EditGeoSet->setText(QString::fromStdString(o.exceptGeoSet));
    more_->CBInWork->setChecked(o.inWork);
    // The dependent controls follow the stored values.
    CBSurfaceClick();
    more_->CBExceptClick();
}

bool OptionFormTB::validateToolInputs() {
    if (options().anyTypeTicked()) return true;
    showMessage(kNoTypeChosen, "Error", MessageKind::Error);
    return false;
}

void OptionFormTB::writeToolOptions() {
    strandveil::writeOptions(settings().toolKey(), options());
}

// Disabled controls are read like the others, which is how a locked "Plane" counts as ticked.
Options OptionFormTB::options() const {
    Options o;
    for (int i = 0; i < kTypeCount; ++i)
        o.types[i] = types_[i]->isChecked();
    o.except = more_->CBExcept->isChecked();
    o.exceptGeoSet = more_->EditGeoSet->text().toStdString();
    o.inWork = more_->CBInWork->isChecked();
    return o;
}

}  // namespace strandveil
