// The designation, custom material and fixed weight dialogs: each composes the material name a
// body receives and leaves it in the shared state.

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "form_helpers.h"
#include "material_name.h"
#include "myfunctions/key_rule_field.h"
#include "platform/window_class.h"
#include "substro_forms.h"

namespace substro {
namespace {

// The check all three dialogs run on the designation they show: a designation of blanks only
// turns its field red and is refused with a message; the dialog stays open.
bool designationCheck(QLineEdit* field) {
    // The error colour set below stays until the user edits the field: each dialog connects
    // textEdited to a handler that puts the edit colour back.
    if (!designationMissing(s(field->text()))) return true;
    setFieldColour(field, errorColour());
    atCursor("Designation field is set as PLM lead but contains no designation..", "Error",
             MyFunctions::mtInformation);
    return false;
}

// The box is not editable, so composeMaterialName gets its sign from signChoices and nothing else.
QComboBox* signBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const std::string& sign : signChoices())
        box->addItem(q(sign));
    box->setToolTip("Algebraic Sign");
    return box;
}

// The tolerance: digits and "."; a typed "," becomes "."; emptied, it reads "0" again.
QComboBox* toleranceBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // Keeps a typed tolerance out of the list when Return is pressed; the value still counts,
    // because Apply reads the current text and not the selected entry.
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& tolerance : toleranceChoices())
        box->addItem(q(tolerance));
    box->setToolTip("Upper Tolerance");
    MyFunctions::SetKeyRule(box, pointNumberKey);
    // textEdited reports only the user's own edits, so the setText below does not call this
    // handler again, and the values compose fills in do not pass through it.
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, [box](const QString& text) {
        setFieldColour(box->lineEdit(), editColour());
        if (text.isEmpty()) {
            box->lineEdit()->setText("0");
            // With the "0" selected, the next digit replaces it; otherwise typing 5 would leave
            // "0" and "5" side by side.
            box->lineEdit()->selectAll();
        }
    });
    return box;
}

QComboBox* treatmentBox(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    // Matters beyond this box: FormModify::treatments() hands its entries on to the custom
    // material dialog, and typed texts must not mix with the ones read from the treatment list.
    box->setInsertPolicy(QComboBox::NoInsert);
    MyFunctions::SetKeyRule(box, materialTextKey);
    return box;
}

QLineEdit* designationEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName("Designation");
    MyFunctions::SetKeyRule(edit, materialTextKey);
    return edit;
}

const char* const kDesignationRefused = "The designation cannot hold \";\" or a line break.";
const char* const kTreatmentRefused = "The treatment cannot hold \";\" or a line break.";
const char* const kToleranceRefused = "The tolerance may hold digits and \".\" only.";

// Apply's check of what the user entered into the parts of a material name (the designation
// check aside): the name goes into a field of the hand-back file.
bool namePartsHold(QLineEdit* designation, QComboBox* tolerance, QComboBox* treatment,
                   const std::array<QString, 3>& shown) {
    // The chain stops at the first check that fails, so one Apply reports one field. The entries
    // of shown go by position: 0 designation, 1 tolerance, 2 treatment, the order in which both
    // compose methods fill shown_.
    return fieldHolds(designation, designation->text(), shown[0], materialTextKey,
                      kDesignationRefused) &&
           fitsRecordField(designation, designation->text(), kDesignationRefused) &&
           fieldHolds(tolerance->lineEdit(), tolerance->currentText(), shown[1], pointNumberKey,
                      kToleranceRefused) &&
           fitsRecordField(tolerance->lineEdit(), tolerance->currentText(), kToleranceRefused) &&
           fieldHolds(treatment->lineEdit(), treatment->currentText(), shown[2], materialTextKey,
                      kTreatmentRefused) &&
           fitsRecordField(treatment->lineEdit(), treatment->currentText(), kTreatmentRefused);
}

// Apply and Cancel at the bottom right; Apply is the default button.
QHBoxLayout* buttonRow(QDialog* dialog, const std::function<void()>& apply) {
    auto* applyBtn = new QPushButton("Apply", dialog);
    applyBtn->setObjectName("ApplyBtn");
    applyBtn->setDefault(true);
    auto* cancelBtn = new QPushButton("Cancel", dialog);
    cancelBtn->setObjectName("CancelBtn");
    // Apply does not close the dialog by itself: the given function calls accept() once its checks
    // have passed. Cancel rejects at once, which makes compose return false with state_.matName
    // untouched.
    QObject::connect(applyBtn, &QPushButton::clicked, dialog, apply);
    QObject::connect(cancelBtn, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(applyBtn);
    row->addWidget(cancelBtn);
    return row;
}

void setUpDialog(QDialog* dialog, const char* caption, const char* formClass) {
    dialog->setWindowTitle(caption);
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    platform::desktop::setFormClassName(dialog, formClass);
    styleForm(dialog);
}

// An empty box counts as "0". Passed on as it is, the empty text would differ from "0" and
// composeMaterialName would append a sign with no number behind it.
std::string toleranceOf(const QComboBox* box) {
    const std::string text = s(box->currentText());
    return text.empty() ? "0" : text;
}

}  // namespace

// The dialog is a child of the material list and keeps references to it and to the state, so both
// have to outlive it. The list supplies the group title, the place to centre on and the line whose
// extra values are taken over.
FormModify::FormModify(SubstroState& state, FormMatList& matList)
    : QDialog(&matList), state_(state), matList_(matList) {
    setUpDialog(this, " Modify", "TFormModify");
    DesignationBox = new QGroupBox(this);
    Designation = designationEdit(DesignationBox);
    auto* designationRow = new QHBoxLayout(DesignationBox);
    designationRow->addWidget(Designation);
    Sign = signBox(this);
    Sign->setObjectName("Sign");
    Tolerance = toleranceBox(this);
    Tolerance->setObjectName("Tolerance");
    auto* treatmentGroup = new QGroupBox("Treatment / Finish", this);
    Treatment = treatmentBox(treatmentGroup);
    Treatment->setObjectName("Treatment");
    auto* treatmentRow = new QHBoxLayout(treatmentGroup);
    treatmentRow->addWidget(Treatment);

    auto* tolerances = new QHBoxLayout;
    tolerances->addWidget(Sign);
    tolerances->addWidget(Tolerance, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DesignationBox);
    layout->addLayout(tolerances);
    layout->addWidget(treatmentGroup);
    layout->addLayout(buttonRow(this, [this] { ApplyClick(); }));
    resize(420, sizeHint().height());

    connect(Designation, &QLineEdit::textEdited, this,
            [this] { setFieldColour(Designation, editColour()); });
}

void FormModify::setTreatments(const std::vector<std::string>& treatments) {
    Treatment->clear();
    for (const std::string& treatment : treatments)
        Treatment->addItem(q(treatment));
    // Filling an empty combo box selects its first entry. Without this reset that treatment would
    // end up in the name although nobody chose it.
    Treatment->setCurrentIndex(-1);
}

// Returns the list entries only; a treatment the user has typed into the box is not among them.
QStringList FormModify::treatments() const {
    QStringList entries;
    for (int i = 0; i < Treatment->count(); ++i)
        entries << Treatment->itemText(i);
    return entries;
}

// Sign and tolerance go back to their start values for each material, while the treatment keeps
// what was last entered, so that it can serve for several bodies in a row. True means Apply went
// through and state_.matName holds the new name.
bool FormModify::compose(const std::string& designation) {
    Designation->setText(q(designation));
    setFieldColour(Designation, editColour());
    Sign->setCurrentIndex(0);
    Tolerance->setCurrentText("0");
    DesignationBox->setTitle(matList_.designationTitle() + " ");
    // Taken after the fields are filled and before the user can type: ApplyClick passes these
    // texts to its checks as what the dialog showed at the start. A field set after this point
    // would not match its entry.
    shown_ = {Designation->text(), Tolerance->currentText(), Treatment->currentText()};
    centreOn(this, &matList_);
    Designation->setFocus();
    return runModal(this) == QDialog::Accepted;
}

// All checks run before the first assignment, so a refused Apply leaves the previous name and
// extra values in place and the dialog open.
void FormModify::ApplyClick() {
    if (!designationCheck(Designation)) return;
    if (!namePartsHold(Designation, Tolerance, Treatment, shown_)) return;
    state_.matName = composeMaterialName(s(Designation->text()), s(Sign->currentText()),
                                         toleranceOf(Tolerance), s(Treatment->currentText()));
    // Read now, while the list still stands on the line the name belongs to; the main dialog
    // fetches the values through zusatzSpalten() after the list has closed.
    zusatzSpalten_ = extraValues(matList_.currentLineText());
    accept();
}

// FormModify is kept by reference as the source of the treatment entries, so it has to be created
// first and stay alive as long as this dialog.
FormCustomMat::FormCustomMat(SubstroState& state, FormModify& modify, QWidget* owner)
    : QDialog(owner), state_(state), modify_(modify) {
    setUpDialog(this, "Custom Material", "TFormCustomMat");
    Designation = designationEdit(this);
    Sign = signBox(this);
    Sign->setObjectName("Sign");
    Tolerance = toleranceBox(this);
    Tolerance->setObjectName("Tolerance");
    Treatment = treatmentBox(this);
    Treatment->setObjectName("Treatment");
    DensityEdit = new QLineEdit(this);
    DensityEdit->setObjectName("Density");
    MyFunctions::SetKeyRule(DensityEdit, decimalNumberKey);

    auto* tolerances = new QHBoxLayout;
    tolerances->addWidget(Sign);
    tolerances->addWidget(Tolerance, 1);
    auto* form = new QFormLayout;
    form->addRow("Designation", Designation);
    form->addRow("Tolerance", tolerances);
    form->addRow("Treatment / Finish", Treatment);
    form->addRow("Density (g/ccm)", DensityEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow(this, [this] { ApplyClick(); }));
    resize(420, sizeHint().height());

    connect(Designation, &QLineEdit::textEdited, this,
            [this] { setFieldColour(Designation, editColour()); });
    connect(DensityEdit, &QLineEdit::textEdited, this,
            [this] { setFieldColour(DensityEdit, editColour()); });
}

// Starts from the body's present material and density instead of a list line. After true, the name
// is in state_.matName and the density is fetched through density().
bool FormCustomMat::compose(const std::string& material, const std::string& density) {
    const CustomMaterialStart start = customMaterialStart(material);
    Designation->setText(q(start.designation));
    Sign->setCurrentIndex(0);
    Tolerance->setCurrentText(q(start.tolerance));
    DensityEdit->setText(q(density));
    // Saved first because clear() empties the edit text as well. Setting it again afterwards keeps
    // a typed treatment that is not in the list, and an empty one undoes the selection of the
    // first entry that addItems causes.
    const QString treatment = Treatment->currentText();
    Treatment->clear();
    Treatment->addItems(modify_.treatments());
    Treatment->setCurrentText(treatment);
    for (QWidget* field : {static_cast<QWidget*>(Designation), static_cast<QWidget*>(DensityEdit)})
        setFieldColour(field, editColour());
    shown_ = {Designation->text(), Tolerance->currentText(), Treatment->currentText()};
    centreOn(this, parentWidget());
    Designation->setFocus();
    return runModal(this) == QDialog::Accepted;
}

void FormCustomMat::ApplyClick() {
    if (!designationCheck(Designation)) return;
    if (!namePartsHold(Designation, Tolerance, Treatment, shown_)) return;
    // The density comes last, but still before anything is stored: a name without a usable density
    // never reaches the shared state from here.
    const CheckedDensity checked = checkCustomDensity(s(DensityEdit->text()));
    if (checked.check != DensityCheck::Valid) {
        setFieldColour(DensityEdit, errorColour());
        atCursor(checked.check == DensityCheck::Zero ? "Density cannot be 0." : "Invalid desity.",
                 "Material Management", MyFunctions::mtInformation);
        return;
    }
    state_.matName = composeMaterialName(s(Designation->text()), s(Sign->currentText()),
                                         toleranceOf(Tolerance), s(Treatment->currentText()));
    // Takes the checked text and not the field's, so "7,85" is handed on as "7.85".
    density_ = checked.text;
    accept();
}

FormFakeWeight::FormFakeWeight(SubstroState& state, QWidget* owner)
    : QDialog(owner), state_(state) {
    setUpDialog(this, "Fixed Weight", "TFormFakeWeight");
    Designation = designationEdit(this);
    Weight = new QLineEdit(this);
    Weight->setObjectName("Weight");
    MyFunctions::SetKeyRule(Weight, decimalNumberKey);
    auto* form = new QFormLayout;
    form->addRow("Designation", Designation);
    form->addRow("Weight (g)", Weight);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow(this, [this] { ApplyClick(); }));
    resize(360, sizeHint().height());

    connect(Designation, &QLineEdit::textEdited, this,
            [this] { setFieldColour(Designation, editColour()); });
    connect(Weight, &QLineEdit::textEdited, this, [this] { setFieldColour(Weight, editColour()); });
}

// The weight field keeps its last entry, only its colour is reset. It gets the focus because the
// designation already holds a proposal, while the weight is what the user has to enter.
bool FormFakeWeight::compose(const std::string& material) {
    Designation->setText(q(fixedWeightStart(material)));
    setFieldColour(Designation, editColour());
    setFieldColour(Weight, editColour());
    shown_ = Designation->text();
    centreOn(this, parentWidget());
    Weight->setFocus();
    return runModal(this) == QDialog::Accepted;
}

void FormFakeWeight::ApplyClick() {
    if (!designationCheck(Designation)) return;
    // The same pair of checks as in namePartsHold, for the one name part this dialog has; either
    // failure ends Apply before the weight is looked at.
    if (!fieldHolds(Designation, Designation->text(), shown_, materialTextKey,
                    kDesignationRefused) ||
        !fitsRecordField(Designation, Designation->text(), kDesignationRefused))
        return;
    // A weight that is not a number above zero cannot give a density: refused like none.
    const std::optional<double> weight = readFixedWeight(s(Weight->text()));
    if (!weight) {
        setFieldColour(Weight, errorColour());
        atCursor("Please enter desired weight.", "Material Management", MyFunctions::mtInformation);
        return;
    }
    // There is no sign, tolerance or treatment here, so the designation alone is the name and only
    // its runs of blanks are reduced: "Bolt  set" becomes "Bolt set".
    state_.matName = collapseBlanks(s(Designation->text()));
    weight_ = *weight;
    accept();
}

}  // namespace substro
