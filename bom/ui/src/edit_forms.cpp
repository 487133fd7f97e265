/*
 * Builds the dialogs that change a name, material, weight or density, merge, remove or delete
 * parts, and list the fields of one row. A caller fills a dialog through prepare, run or fill and
 * then reads its answer; the dialogs only collect values and do not store them in the BOM. Where a
 * dialog has Abbruch or Antwort, showEvent sets it to the cancelled state and the confirming
 * handler changes it just before accept(). Cancelling therefore needs no code beyond reject(), and
 * the caller must look at that member before it uses the values.
 */
#include "bom_ui/edit_forms.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <tuple>

#include "colorbutton/colorbutton.h"
#include "form_parts.h"
#include "myfunctions/key_rule_field.h"
#include "myfunctions/messages.h"
#include "platform/window_class.h"

namespace strukton {
namespace {

// Enter belongs to the edits (it applies), not to a default button.
TColorButton* dialogButton(const QString& caption, QWidget* parent) {
    auto* button = colorButton(caption, parent);
    // Qt makes push buttons in a dialog auto-default, so without this Enter in an edit could press
    // a button besides sending returnPressed.
    button->setAutoDefault(false);
    return button;
}

// The buttons at the bottom right of a dialog: the one that goes on, and "Cancel", which closes.
std::pair<TColorButton*, TColorButton*> buttonRow(QBoxLayout* layout, QDialog* dialog,
                                                  const QString& go) {
    // The first button is returned unconnected and the caller must connect it; Cancel is already
    // tied to reject(). The stretch in front pushes both to the right.
    auto* buttons = new QHBoxLayout;
    auto* goButton = dialogButton(go, dialog);
    auto* cancel = dialogButton("Cancel", dialog);
    buttons->addStretch(1);
    buttons->addWidget(goButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {goButton, cancel};
}

// A character key (not a control key other than backspace).
bool isCharacterKey(const QKeyEvent* key) {
    const QString text = key->text();
    // Backspace carries a control character as its text, which isPrint() turns down, so it is
    // recognised by its key code.
    if (key->key() == Qt::Key_Backspace) return true;
    return text.size() == 1 && text[0].isPrint();
}

// A decimal number: digits and "."; a decimal comma is taken as a point.
std::string decimalKey(char32_t c) {
    // Judges one character at a time: "2,7" typed becomes "2.7", a letter gives an empty string.
    // It cannot see a second point, so whether the whole text is a number is checked when the
    // dialog is confirmed.
    if (c == ',') return ".";
    if ((c >= '0' && c <= '9') || c == '.') return std::string(1, char(c));
    return {};
}

}  // namespace

// The key rules shared by the edits of all dialogs. A pasted ";" stays for Apply, which makes it
// "_"; a pasted number goes through the rule as typed keys do.
void refuseSemicolon(QLineEdit* edit) {
    MyFunctions::SetKeyRule(edit, MyFunctions::RefusesSeparator(), {.rulePastedText = false});
}

void acceptDecimalKeys(QLineEdit* edit) {
    MyFunctions::SetKeyRule(edit, decimalKey);
}

// ---- name and material ----

TFormTextValue::TFormTextValue(const char* formClass, const QString& caption, const QString& group,
                               QWidget* parent)
    : QDialog(parent) {
    platform::desktop::setFormClassName(this, formClass);
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(group, this);
    auto* inner = new QVBoxLayout(GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setMinimumWidth(360);
    refuseSemicolon(Edit1);
    inner->addWidget(Edit1);
    layout->addWidget(GroupBox1);
    std::tie(ApplyBtn, CancelBtn) = buttonRow(layout, this, "Apply");
    // The button and Enter share this handler. Abbruch is cleared before accept(), so it is
    // already right when exec() returns to the caller.
    auto apply = [this] {
        Abbruch = false;
        accept();
    };
    connect(ApplyBtn, &QPushButton::clicked, this, apply);
    connect(Edit1, &QLineEdit::returnPressed, this, apply);
}

void TFormTextValue::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reset at each showing, since a dialog used again would otherwise still carry the last Apply.
    Abbruch = true;
    Edit1->setFocus();
}

// Blocks until the dialog closes. Afterwards value() returns the edit's text even when the user
// cancelled, so Abbruch has to be checked first.
void TFormTextValue::run(const std::string& text) {
    Edit1->setText(fromStd(text));
    exec();
}

std::string TFormTextValue::value() const {
    // The text is converted on reading, not while typing, so the edit still shows what was
    // entered.
    return bom::recordText(Edit1->text().toStdString());
}

TFormPartProductName::TFormPartProductName(QWidget* parent)
    : TFormTextValue("TFormPartProductName", "Change Part / Product Name", " New Part Name ",
                     parent) {}

std::string TFormPartProductName::value() const {
    // Names take partNameText where the base class takes recordText.
    return bom::partNameText(Edit1->text().toStdString());
}

TFormMaterialName::TFormMaterialName(QWidget* parent)
    : TFormTextValue("TFormMaterialName", "Change Material Name", " Material Name ", parent) {}

// ---- weight and density ----

TFormWeightDensity::TFormWeightDensity(QWidget* parent) : QDialog(parent) {
    platform::desktop::setFormClassName(this, "TFormWeightDensity");
    setWindowTitle("Change Weight / Density");
    auto* layout = new QVBoxLayout(this);
    auto* weightGroup = new QGroupBox(" Weight ", this);
    auto* weightLayout = new QVBoxLayout(weightGroup);
    Edit1 = new QLineEdit(weightGroup);
    weightLayout->addWidget(Edit1);
    auto* densityGroup = new QGroupBox(" Density ", this);
    auto* densityLayout = new QVBoxLayout(densityGroup);
    Edit2 = new QLineEdit(densityGroup);
    densityLayout->addWidget(Edit2);
    CheckBoxNoWeight = new QCheckBox("Check here, if weight should not be available.", this);
    // A hidden label serves as the store for the volume: leaving the weight edit writes it, and a
    // change of density reads it.
    Volumen = new QLabel("0", this);
    Volumen->hide();
    layout->addWidget(weightGroup);
    layout->addWidget(densityGroup);
    layout->addWidget(CheckBoxNoWeight);
    std::tie(ApplyBtn, CancelBtn) = buttonRow(layout, this, "Apply");

    // The weight edit first asks for a density, then takes keys like the density edit.
    acceptDecimalKeys(Edit1);
    // Qt calls the filter installed last first, so installing this one after the key rule lets it
    // see a key before any filter set there.
    Edit1->installEventFilter(this);
    acceptDecimalKeys(Edit2);
    // Keeps the volume and works out the weight anew from the density. textChanged also fires on
    // setText, which is why prepare blocks signals.
    connect(Edit2, &QLineEdit::textChanged, this, [this] {
        if (Edit1->hasFocus()) return;
        // A density that is no number leaves the weight as it is.
        if (auto weight =
                bom::weightFor(Edit2->text().toStdString(), Volumen->text().toStdString()))
            Edit1->setText(fromStd(*weight));
    });
    // clicked comes from the user's action and not from setChecked. Unticking the box puts "0" in
    // the weight, not the value that stood there before.
    connect(CheckBoxNoWeight, &QCheckBox::clicked, this, [this](bool checked) {
        Edit1->setText(checked ? "n/a" : "0");
        Edit1->setEnabled(!checked);
    });
    connect(Edit1, &QLineEdit::returnPressed, this, &TFormWeightDensity::ApplyBtnClick);
    connect(Edit2, &QLineEdit::returnPressed, this, &TFormWeightDensity::ApplyBtnClick);
    connect(ApplyBtn, &QPushButton::clicked, this, &TFormWeightDensity::ApplyBtnClick);
}

void TFormWeightDensity::prepare(const bom::WeightDialogValues& values) {
    // Without the blockers, setting the density would recompute the weight and overwrite the one
    // just filled in. They hold until the end of the function.
    const QSignalBlocker blockWeight(Edit1), blockDensity(Edit2), blockBox(CheckBoxNoWeight);
    Volumen->setText(fromStd(values.volume));
    Edit1->setText(fromStd(values.weight));
    Edit2->setText(fromStd(values.density));
    CheckBoxNoWeight->setChecked(values.noWeight);
    // The box's handler does not run for setChecked, so the edit's enabled state is set here.
    Edit1->setEnabled(!values.noWeight);
}

void TFormWeightDensity::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Abbruch = true;
}

// Returning true swallows the event before the edit sees it; everything else goes on to the base
// class.
bool TFormWeightDensity::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Edit1) return QDialog::eventFilter(watched, event);
    // Only the exact text "0" counts as a density not yet set. Tab and the arrow keys are not
    // character keys, so the user can still move to the density edit.
    if (event->type() == QEvent::KeyPress && isCharacterKey(static_cast<QKeyEvent*>(event)) &&
        Edit2->text() == "0") {
        MyFunctions::ShowMessageAtCursor("Please set density first!", "Tessa - Strukton",
                                         MyFunctions::mtWarning, MyFunctions::mbOK);
        return true;
    }
    // Once a weight was typed, the volume is brought in line with it, so a later change of density
    // starts from that weight. The event is still passed on, as the edit needs it to lose the
    // focus.
    if (event->type() == QEvent::FocusOut) {
        // A weight or density that is no number leaves the volume as it is.
        if (auto volume = bom::volumeFor(Edit1->text().toStdString(), Edit2->text().toStdString()))
            Volumen->setText(fromStd(*volume));
    }
    return QDialog::eventFilter(watched, event);
}

void TFormWeightDensity::ApplyBtnClick() {
    // On invalid values the dialog stays open with Abbruch still true, so cancelling afterwards
    // counts as a cancel.
    if (!bom::weightDensityValid(Edit1->text().toStdString(), Edit2->text().toStdString())) {
        MyFunctions::ShowMessageAtCursor("Please check values!", "Strukton - Error",
                                         MyFunctions::mtWarning, MyFunctions::mbOK);
        return;
    }
    Abbruch = false;
    accept();
}

// ---- merge ----

TFormMerge::TFormMerge(QWidget* parent) : QDialog(parent) {
    platform::desktop::setFormClassName(this, "TFormMerge");
    setWindowTitle("Merge Products");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Parts to be merged:", this));
    ListBox1 = new QListWidget(this);
    layout->addWidget(ListBox1, 1);
    auto* group = new QGroupBox(" New Part Values ", this);
    auto* form = new QFormLayout(group);
    EditNewName = new QLineEdit(group);
    EditNewMaterial = new QLineEdit(group);
    EditNewWeight = new QLineEdit(group);
    EditNewDensity = new QLineEdit(group);
    form->addRow("Name:", EditNewName);
    form->addRow("Material:", EditNewMaterial);
    form->addRow("Weight:", EditNewWeight);
    form->addRow("Density:", EditNewDensity);
    refuseSemicolon(EditNewName);
    refuseSemicolon(EditNewMaterial);
    acceptDecimalKeys(EditNewWeight);
    acceptDecimalKeys(EditNewDensity);
    layout->addWidget(group);
    // The pair comes back as the confirming button first, then Cancel; std::tie fills the members
    // in that order.
    std::tie(ContinueBtn, CancelBtn) = buttonRow(layout, this, "Continue");
    resize(420, 420);
    connect(ContinueBtn, &QPushButton::clicked, this, [this] {
        // As in the weight dialog: a weight or density that is no number is not stored.
        if (!bom::mergeValuesValid(values())) {
            MyFunctions::ShowMessageAtCursor("Please check values!", "Strukton - Error",
                                             MyFunctions::mtWarning, MyFunctions::mbOK);
            return;
        }
        Abbruch = false;
        accept();
    });
}

void TFormMerge::prepare(const bom::MergePlan& plan) {
    ProductName = plan.productName;
    // The dialog can be prepared more than once; without clearing, the names of an earlier plan
    // would stay in the list.
    ListBox1->clear();
    for (const std::string& name : plan.names)  // each once already
        ListBox1->addItem(fromStd(name));
    // The row keys are not shown; they are kept beside the visible names for the caller.
    ListBoxRowID = plan.rowKeys;
    EditNewName->setText(fromStd(plan.newName));
    EditNewMaterial->setText(fromStd(plan.newMaterial));
    EditNewWeight->setText(fromStd(plan.newWeight));
    EditNewDensity->setText(fromStd(plan.newDensity));
}

// The Continue check reads the edits through this same function, so what was checked is what the
// caller gets. The order is name, material, weight, density.
bom::MergeValues TFormMerge::values() const {
    return {EditNewName->text().toStdString(), EditNewMaterial->text().toStdString(),
            EditNewWeight->text().toStdString(), EditNewDensity->text().toStdString()};
}

void TFormMerge::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Abbruch = true;
}

// ---- remove part ----

TFormRemovePart::TFormRemovePart(QWidget* parent) : QDialog(parent) {
    platform::desktop::setFormClassName(this, "TFormRemovePart");
    setWindowTitle("Remove Part");
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    layout->addWidget(Label1);
    auto* buttons = new QHBoxLayout;
    OneBtn = dialogButton("Remove just one", this);
    AllBtn = dialogButton("Remove All", this);
    CancelBtn = dialogButton("Cancel", this);
    buttons->addWidget(OneBtn);
    buttons->addWidget(AllBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // Both answers close the dialog with accept(), so the result of exec() does not tell them
    // apart; Antwort does.
    connect(OneBtn, &QPushButton::clicked, this, [this] {
        Antwort = "one";
        accept();
    });
    connect(AllBtn, &QPushButton::clicked, this, [this] {
        Antwort = "all";
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormRemovePart::prepare(const std::string& shortName, const std::string& count) {
    Label1->setText("Remove part  \"" + fromStd(shortName) + "\"  ?");
    // The count arrives as text and only goes into the caption.
    AllBtn->setText("Remove All " + fromStd(count));
}

void TFormRemovePart::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // "non" stands for no choice, and it remains when the dialog is cancelled or closed.
    Antwort = "non";
}

// ---- delete none volumes ----

TFormDeleteNoneVolumes::TFormDeleteNoneVolumes(QWidget* parent) : QDialog(parent) {
    platform::desktop::setFormClassName(this, "TFormDeleteNoneVolumes");
    setWindowTitle("Delete None Volume Parts/Products");
    setMinimumSize(400, 275);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("All checked Parts and/or Products will be deleted!", this));
    CheckListBox1 = new QListWidget(this);
    layout->addWidget(CheckListBox1, 1);
    std::tie(DeleteBtn, CancelBtn) = buttonRow(layout, this, "Delete");
    connect(DeleteBtn, &QPushButton::clicked, this, [this] {
        Abbruch = false;
        accept();
    });
}

// Entry i of CheckListBox1 and ListBox2[i] belong together, so both are cleared and filled side by
// side. Sorting or removing items in just one of them would attach the wrong row keys.
void TFormDeleteNoneVolumes::prepare(const std::vector<bom::NoneVolumeEntry>& entries) {
    CheckListBox1->clear();
    ListBox2.clear();
    for (const auto& entry : entries) {
        // Giving the list as parent appends the item and hands its ownership to the list.
        auto* item = new QListWidgetItem(fromStd(entry.name), CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A check state must be set for the box to appear. Everything starts checked, so
        // confirming without a change selects all entries.
        item->setCheckState(Qt::Checked);
        ListBox2.push_back(entry.rowKey);
    }
}

std::vector<std::string> TFormDeleteNoneVolumes::checkedKeys() const {
    std::vector<std::string> keys;
    // Stops at the shorter of the two lists and keeps their order: with the second of three
    // entries unchecked, the first and third keys are returned.
    for (int i = 0; i < CheckListBox1->count() && i < static_cast<int>(ListBox2.size()); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked) keys.push_back(ListBox2[i]);
    return keys;
}

void TFormDeleteNoneVolumes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Abbruch = true;
}

// ---- value list ----

TFormValueList::TFormValueList(QWidget* parent) : QDialog(parent) {
    platform::desktop::setFormClassName(this, "TFormValueList");
    setWindowTitle("Value List");
    // The window is not modal and stays on top, so it can remain open while the user works
    // elsewhere.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Adds one labelled row and returns its edit. The lambda captures by reference and is used
    // only inside this constructor.
    auto box = [&](const QString& caption) {
        auto* edit = new QLineEdit(this);
        form->addRow(caption, edit);
        return edit;
    };
    EditGridPos = box("StrGridPos");
    EditListPos = box("ListBoxPos");
    // Captions and object names are parallel arrays indexed by field number. Their order must
    // follow the record's fields, because fill and values use the same index.
    const char* captions[bom::kFieldCount] = {
        "Image Name",  "Level",    "Qty.",     "M",       "Part/Product Name",
        "Wt. Product", "Wt. Part", "Material", "Density", "2D",
        "3D",          "C",        "Hint"};
    const char* names[bom::kFieldCount] = {
        "EditImage",    "EditEbene",    "EditAnzahl",   "EditGespiegelt", "EditName",
        "EditPGewicht", "EditBGewicht", "EditMaterial", "EditDichte",     "Edit2D",
        "Edit3D",       "EditComment",  "EditHinweis"};
    for (int i = 0; i < bom::kFieldCount; ++i) {
        fieldEdits[i] = box(captions[i]);
        fieldEdits[i]->setObjectName(names[i]);
        // Each box is one field: a ";" would shift the fields after it.
        refuseSemicolon(fieldEdits[i]);
    }
    EditROWID = box("ROW-ID");
    EditROWID->setMinimumWidth(380);
    layout->addLayout(form);
    CloseBtn = dialogButton("OK", this);
    layout->addWidget(CloseBtn, 0, Qt::AlignRight);
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
}

void TFormValueList::fill(const bom::ValueList& values) {
    EditGridPos->setText(QString::number(values.gridPos));
    EditListPos->setText(QString::number(values.listPos));
    // A negative list position means there is no record to show: the two positions are updated and
    // the other boxes keep their earlier contents.
    if (values.listPos < 0) return;
    for (int i = 0; i < bom::kFieldCount; ++i)
        fieldEdits[i]->setText(fromStd(values.fields[i]));
    EditROWID->setText(fromStd(values.tail));
}

bom::ValueList TFormValueList::values() const {
    bom::ValueList values;
    bool ok = false;
    values.gridPos = EditGridPos->text().toLong(&ok);
    // toLong gives 0 for text that is no number, which would pass for a real position, so -1 is
    // put in its place: an empty box gives -1, "12" gives 12.
    if (!ok) values.gridPos = -1;
    values.listPos = EditListPos->text().toLong(&ok);
    if (!ok) values.listPos = -1;
    for (int i = 0; i < bom::kFieldCount; ++i)
        values.fields[i] = fieldEdits[i]->text().toStdString();
    values.tail = EditROWID->text().toStdString();
    return values;
}

}  // namespace strukton
