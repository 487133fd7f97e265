/*
 * Builds the title-block dialog and moves values between its widgets and the values exchanged with
 * the macro. The constructor registers the widgets by field name; readToolOptions then loads the
 * lock states, paints them and fills the fields, and writeToolOptions gathers the fields into one
 * map for writeActValues. A lock decides whether its fields show a derived value or one the user
 * may edit, and switchLock repeats painting and filling for a single lock. The editable combo
 * boxes hold two entries each, and the position members record which of them typing changes.
 */
#include "cartouchier_form.h"

#include <langinfo.h>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "myfunctions/colors.h"
#include "myfunctions/key_rule_field.h"
#include "myfunctions/process.h"

namespace cartouchier {

namespace {

const QColor kGrey = MyFunctions::WindowsColor(0xF5F7F4);
const QColor kLightRed = MyFunctions::WindowsColor(0xF2F3FF);

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// All three colour groups are set because a locked edit is a disabled widget and paints from the
// Disabled group. Setting Active alone would leave its grey background unseen.
void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

// Both text colours come from a default QPalette, the application's, and not from the combo box,
// whose own palette setColour has already altered.
QColor greyText() {
    return QPalette().color(QPalette::Disabled, QPalette::Text);
}

QColor windowText() {
    return QPalette().color(QPalette::Active, QPalette::Text);
}

// A revision or version keeps the macro's value whole even when it is longer than what the user
// may type.
void setLimitedText(QLineEdit* edit, const QString& text, int limit) {
    // The limit is raised before the text is set, since QLineEdit cuts text to its current
    // maximum. A five-character revision gets max(3, 5) = 5; a later "B" brings the limit back to
    // 3.
    edit->setMaxLength(std::max(limit, int(text.size())));
    edit->setText(text);
}

// Revisions may be typed up to 3 characters and versions up to 6. The remaining fields get 32767,
// which is QLineEdit's own default.
int limitOf(const std::string& field) {
    if (field == "PartRev" || field == "SymPartRev") return 3;
    if (field == "PartVer" || field == "SymPartVer") return 6;
    return 32767;
}

}  // namespace

// Only builds and connects the widgets; the values arrive through readToolOptions. edit() and
// combo() use at(), which throws for an unregistered name, so the colour, key rule and signal
// steps must follow the three group boxes. The field names must match those in the lock table and
// in appliedFields, which are used to find the same widgets.
OptionFormTB::OptionFormTB(const QStringList& arguments)
    : ToolDialog(cartouchier::parameters(), arguments), exchange_(settings().toolKey()) {
    auto label = [](const char* text, QWidget* parent) { return new QLabel(text, parent); };

    auto* drawing = new QGroupBox(" 2D Information ", contentArea());
    auto* d = new QGridLayout(drawing);
    d->setContentsMargins(6, 4, 6, 4);
    d->setVerticalSpacing(3);
    d->addWidget(label("Drawing Number", drawing), 0, 1);
    d->addWidget(addEdit("Number", drawing, false), 0, 2);
    d->addWidget(label("Drawing Title", drawing), 0, 3);
    d->addWidget(addCombo("Name", drawing, true), 0, 4, 1, 4);
    d->addWidget(label("Revision", drawing), 1, 1);
    d->addWidget(addEdit("Rev", drawing, false), 1, 2);
    d->addWidget(label("Version", drawing), 1, 3);
    d->addWidget(addEdit("Ver", drawing, false), 1, 4);
    d->addWidget(label("Tolerance", drawing), 1, 5);
    d->addWidget(addEdit("Tolerance", drawing, true), 1, 6, 1, 2);
    d->addWidget(label("Scale", drawing), 2, 1);
    d->addWidget(addEdit("Scale", drawing, true), 2, 2);
    d->addWidget(label("Size", drawing), 2, 3);
    d->addWidget(addEdit("Size", drawing, false), 2, 4);
    d->addWidget(label("Sheet", drawing), 2, 5);
    d->addWidget(addEdit("Sheet", drawing, false), 2, 6, 1, 2);
    d->addWidget(addLockButton(Lock::Creator, drawing), 3, 0);
    d->addWidget(label("Crator", drawing), 3, 1);
    d->addWidget(addEdit("Creator", drawing, false), 3, 2, 1, 2);
    d->addWidget(label("Date", drawing), 3, 5);
    d->addWidget(addEdit("Create_Date", drawing, false), 3, 6);
    CreatorFillBtn = new QToolButton(drawing);
    d->addWidget(CreatorFillBtn, 3, 7);
    d->addWidget(addLockButton(Lock::Approver, drawing), 4, 0);
    d->addWidget(label("Approver", drawing), 4, 1);
    d->addWidget(addEdit("Approver", drawing, false), 4, 2, 1, 2);
    d->addWidget(label("Date", drawing), 4, 5);
    d->addWidget(addEdit("Approve_Date", drawing, false), 4, 6);
    ApproverFillBtn = new QToolButton(drawing);
    d->addWidget(ApproverFillBtn, 4, 7);
    d->addWidget(label("Status", drawing), 5, 1);
    QComboBox* status = addCombo("Status", drawing, false);
    status->addItems({"D", "A", "P"});
    d->addWidget(status, 5, 2);
    d->setColumnStretch(2, 2);
    d->setColumnStretch(4, 1);
    d->setColumnStretch(6, 1);

    auto* linked = new QGroupBox(" 3D Information  (Linked Document) ", contentArea());
    auto* l = new QGridLayout(linked);
    l->setContentsMargins(6, 4, 6, 4);
    l->setVerticalSpacing(3);
    // The prefix builds the field names: the first row registers "PartRev", the second
    // "SymPartRev". These are the names the two locks list as their fields.
    const std::array<std::pair<Lock, const char*>, 2> parts = {
        {{Lock::PartNumber, ""}, {Lock::SymPartNumber, "Sym"}}};
    for (int row = 0; row < 2; ++row) {
        const auto& [lock, prefix] = parts[size_t(row)];
        const std::string p = prefix;
        l->addWidget(addLockButton(lock, linked), row, 0);
        l->addWidget(label(row == 0 ? "Part Number" : "Sym. Part Number", linked), row, 1);
        l->addWidget(addEdit(p + "PartNumber", linked, false), row, 2);
        l->addWidget(label("Revision", linked), row, 3);
        l->addWidget(addEdit(p + "PartRev", linked, false), row, 4);
        l->addWidget(label("Version", linked), row, 5);
        l->addWidget(addEdit(p + "PartVer", linked, false), row, 6);
    }
    l->setColumnStretch(2, 3);
    l->setColumnStretch(4, 1);
    l->setColumnStretch(6, 1);

    auto* material = new QGroupBox(" Material Information", contentArea());
    auto* m = new QGridLayout(material);
    m->setContentsMargins(6, 4, 6, 4);
    m->setVerticalSpacing(3);
    m->addWidget(addLockButton(Lock::Material, material), 0, 0);
    m->addWidget(label("Material Designation", material), 0, 1);
    m->addWidget(addCombo("Material", material, true), 0, 2, 1, 7);
    m->addWidget(label("Treatment", material), 1, 1);
    m->addWidget(addCombo("Treatment", material, true), 1, 2, 1, 7);
    const std::array<std::tuple<Lock, const char*, const char*>, 3> amounts = {
        {{Lock::Surface, "Surface", "Surface / mm2"},
         {Lock::Volume, "Volume", "Volume / cm3"},
         {Lock::Weight, "Weight", "Weight / g"}}};
    // Each amount takes three columns of row 2: lock button, caption and edit. Volume, with i = 1,
    // lands in columns 3, 4 and 5, which is why columns 2, 5 and 8 are the ones that stretch.
    for (int i = 0; i < 3; ++i) {
        const auto& [lock, field, caption] = amounts[size_t(i)];
        m->addWidget(addLockButton(lock, material), 2, 3 * i);
        m->addWidget(label(caption, material), 2, 3 * i + 1);
        m->addWidget(addEdit(field, material, false), 2, 3 * i + 2);
    }
    m->setColumnStretch(2, 1);
    m->setColumnStretch(5, 1);
    m->setColumnStretch(8, 1);

    CreatorFillBtn->setObjectName("CreatorFillBtn");
    CreatorFillBtn->setToolTip("Take current user as creator");
    ApproverFillBtn->setObjectName("ApproverFillBtn");
    ApproverFillBtn->setToolTip("Take current user as approver");
    // The fill buttons start disabled, and showLockLook enables each one when its lock is in the
    // manual state.
    for (QToolButton* fill : {CreatorFillBtn, ApproverFillBtn}) {
        fill->setIcon(QIcon(":/cartouchier/user.png"));
        fill->setEnabled(false);
    }
    connect(CreatorFillBtn, &QToolButton::clicked, this, [this] { CreatorFillBtnClick(); });
    connect(ApproverFillBtn, &QToolButton::clicked, this, [this] { ApproverFillBtnClick(); });

    // Always editable, always light red.
    for (const char* field : {"Tolerance", "Scale"})
        setColour(edit(field), QPalette::Base, kLightRed);
    setColour(combo("Status"), QPalette::Base, kLightRed);
    setColour(combo("Status"), QPalette::Button, kLightRed);  // a drop-down list paints this
    setColour(combo("Treatment"), QPalette::Base, kLightRed);
    // Tessa_DRW_SurfaceKeyPress: only numbers go into these, typed or pasted.
    for (const char* field : {"Tolerance", "Surface", "Volume", "Weight"})
        MyFunctions::SetKeyRule(edit(field), numberKey);
    // No edit menu on a right click.
    for (const char* field : {"Scale", "Size", "Sheet", "Approve_Date"})
        edit(field)->setContextMenuPolicy(Qt::NoContextMenu);
    combo("Name")->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);

    connect(combo("Name"), &QComboBox::activated, this,
            [this](int index) { Tessa_DRW_NameSelect(index); });
    connect(combo("Material"), &QComboBox::activated, this,
            [this](int index) { Tessa_DRW_MaterialSelect(index); });
    connect(combo("Treatment"), &QComboBox::activated, this,
            [this](int index) { Tessa_DRW_TreatmentSelect(index); });
    // Tessa_DRW_NameChange, Tessa_DRW_MaterialChange, Tessa_DRW_TreatmentChange: what the user
    // types goes into the entry that typing edits.
    connect(combo("Name")->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { comboEdited(combo("Name"), CBNamePos, text); });
    // The lambda reads the position when the user types, not when the signal is connected, so the
    // text goes to the entry selected at that moment.
    connect(combo("Material")->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { comboEdited(combo("Material"), CBMatPos, text); });
    connect(combo("Treatment")->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { comboEdited(combo("Treatment"), CBTreatPos, text); });

    auto* getCurrValues = new QPushButton(this);  // never visible: loading the values as a click
    getCurrValues->setObjectName("GetCurrValues");
    getCurrValues->hide();
    connect(getCurrValues, &QPushButton::clicked, this, [this] { GetCurrValuesClick(); });

    auto* layout = new QVBoxLayout(contentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(drawing);
    layout->addWidget(linked);
    layout->addWidget(material);
    setDesignedClientSize(639, 450);
    setFixedSize(size());  // grown where the texts need it, not resizable
}

// A Lock's numeric value is its slot in locks_ and lockButtons_. readLocks and writeLocks count by
// position in lockSpecs() instead, so the enumerators must run from 0 in the same order as that
// table.
size_t OptionFormTB::index(Lock lock) {
    return size_t(lock);
}

// The parent widget owns the edit; edits_ only points to it. For a field without a lock, such as
// "Number", the enabled state given here is final, while showLockLook changes it for the fields of
// a lock.
QLineEdit* OptionFormTB::addEdit(const std::string& field, QWidget* parent, bool enabled) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(qs("Tessa_DRW_" + field));
    edit->setEnabled(enabled);
    edits_[field] = edit;
    return edit;
}

QComboBox* OptionFormTB::addCombo(const std::string& field, QWidget* parent, bool editable) {
    auto* box = new QComboBox(parent);
    box->setObjectName(qs("Tessa_DRW_" + field));
    if (editable) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);  // what is typed stays as typed
        // Both entries must exist from the start: values are later stored with setItemText, which
        // does nothing for an index that is not there.
        box->addItems({QString(), QString()});
    }
    combos_[field] = box;
    return box;
}

// Stores the button in its lock's slot, where showLockLook looks for it. All eight buttons must
// therefore exist before readToolOptions paints the locks.
QToolButton* OptionFormTB::addLockButton(Lock lock, QWidget* parent) {
    const LockSpec& spec = specOf(lock);
    auto* button = new QToolButton(parent);
    button->setObjectName(spec.button);
    button->setToolTip(spec.hint);
    button->setIcon(QIcon(":/cartouchier/lock.png"));
    button->setAutoRaise(true);
    lockButtons_[index(lock)] = button;
    connect(button, &QToolButton::clicked, this, [this, lock] { switchLock(lock); });
    return button;
}

// Qt's short date format is asked for the separator first, and the C library's numeric format is
// the second choice. The order of year, month and day does not follow the locale.
QString OptionFormTB::today() {
    const QDate date = QDate::currentDate();
    const std::string separator =
        dateSeparator(QLocale().dateFormat(QLocale::ShortFormat).toStdString(), nl_langinfo(D_FMT));
    return qs(dateText(date.year(), date.month(), date.day(), separator));
}

QString OptionFormTB::userName() {
    return qs(MyFunctions::GetWindowsUserName());
}

// The positions are reset and the locks read first, because painting and filling both depend on
// them: manual() reads locks_, and showMaterialLook also looks at CBMatPos.
void OptionFormTB::readToolOptions() {
    CBNamePos = 0;
    CBMatPos = 0;
    CBTreatPos = 0;
    locks_ = readLocks(settings().toolKey());
    for (const LockSpec& spec : lockSpecs())
        showLockLook(spec.lock);
    GetCurrValuesClick();
}

// Fields the user cannot edit here, such as "Number" and "Sheet", are read with act(), while
// "Tolerance" and "Scale", which are always open, are read with curr(). The title takes its first
// entry from act() and its second from curr(). Fields under a lock are left to fillLockedFields,
// which chooses the source by the lock's state.
void OptionFormTB::GetCurrValuesClick() {
    for (const char* field : {"Number", "Rev", "Ver", "Size", "Sheet"})
        edit(field)->setText(qs(exchange_.act(field)));
    for (const char* field : {"Tolerance", "Scale"})
        edit(field)->setText(qs(exchange_.curr(field)));
    combo("Name")->setItemText(0, qs(exchange_.act("Name")));
    combo("Name")->setItemText(1, qs(exchange_.curr("Name_de")));
    combo("Name")->setCurrentIndex(0);
    combo("Status")->setCurrentText(qs(statusEntry(exchange_.curr("Status"))));
    combo("Material")->setItemText(1, qs(exchange_.curr("Material_de")));
    combo("Treatment")->setItemText(0, qs(exchange_.curr("Treatment")));
    combo("Treatment")->setItemText(1, qs(exchange_.curr("Treatment_de")));
    combo("Treatment")->setCurrentIndex(0);
    for (const LockSpec& spec : lockSpecs())
        fillLockedFields(spec.lock);
    showNameLook();
    updateReadOnly();
    // "Tolerance" has no lock, so fillLockedFields never records it. validateToolInputs needs this
    // starting text to tell the macro's value from the user's.
    shownNumbers_["Tolerance"] = edit("Tolerance")->text().toStdString();
}

// Replaces whatever the lock's fields hold, including text the user has typed. Exchange::locked
// picks the source: the curr value in the manual state, otherwise the act value, or the user name
// and today's date for creator and approver.
void OptionFormTB::fillLockedFields(Lock lock) {
    const bool isManual = manual(lock);
    const std::string user = userName().toStdString();
    const std::string date = today().toStdString();
    for (const char* field : specOf(lock).fields) {
        const QString value = qs(exchange_.locked(lock, field, isManual, user, date));
        if (lock == Lock::Material) {
            // Entry 1 shows, and typing edits what shows.
            combo("Material")->setItemText(0, value);
            combo("Material")->setCurrentIndex(0);
            CBMatPos = 0;
        } else {
            setLimitedText(edit(field), value, limitOf(field));
            shownNumbers_[field] = value.toStdString();
        }
    }
}

// Open lock: the edits are enabled and light red. Closed lock: they are disabled and grey, and for
// creator and approver the fill button goes with them. The material returns early because its
// field is a combo box, which edit() would not find.
void OptionFormTB::showLockLook(Lock lock) {
    const bool isManual = manual(lock);
    lockButtons_[index(lock)]->setIcon(
        QIcon(isManual ? ":/cartouchier/unlock.png" : ":/cartouchier/lock.png"));
    if (lock == Lock::Material) {
        showMaterialLook();
        return;
    }
    for (const char* field : specOf(lock).fields) {
        edit(field)->setEnabled(isManual);
        setColour(edit(field), QPalette::Base, isManual ? kLightRed : kGrey);
    }
    if (lock == Lock::Creator) CreatorFillBtn->setEnabled(isManual);
    if (lock == Lock::Approver) ApproverFillBtn->setEnabled(isManual);
}

// The material box is never disabled, so its second entry can be chosen even under a closed lock.
// The locked look is therefore only painted: grey applies when the lock is closed and the first
// entry is current.
void OptionFormTB::showMaterialLook() {
    const bool isManual = manual(Lock::Material);
    const bool chosenSecond = CBMatPos == 1;
    setColour(combo("Material"), QPalette::Base, isManual || chosenSecond ? kLightRed : kGrey);
    setColour(combo("Material"), QPalette::Text,
              isManual || chosenSecond ? windowText() : greyText());
}

// The title has no lock, so its look depends on the chosen entry alone: grey for index 0, light
// red for index 1.
void OptionFormTB::showNameLook() {
    const bool second = CBNamePos == 1;
    setColour(combo("Name"), QPalette::Base, second ? kLightRed : kGrey);
    setColour(combo("Name"), QPalette::Text, second ? windowText() : greyText());
}

// The state is flipped first because the later steps read it through manual(). Filling then
// discards the field's former content, so closing and reopening a lock brings back the stored curr
// value, not what was typed.
void OptionFormTB::switchLock(Lock lock) {
    locks_[index(lock)] = !locks_[index(lock)];
    showLockLook(lock);
    fillLockedFields(lock);
    // fillLockedFields has just put CBMatPos back to 0, after showLockLook painted with the old
    // position. If the second entry was current when the lock closes, the first pass paints light
    // red and only this one paints grey.
    if (lock == Lock::Material) showMaterialLook();
    updateReadOnly();
}

void OptionFormTB::CreatorFillBtnClick() {
    edit("Creator")->setText(userName());
    edit("Create_Date")->setText(today());
}

void OptionFormTB::ApproverFillBtnClick() {
    edit("Approver")->setText(userName());
    edit("Approve_Date")->setText(today());
}

// The activated signal comes from a choice by the user, not from setCurrentIndex, so code that
// changes the index has to keep CBNamePos in step itself.
void OptionFormTB::Tessa_DRW_NameSelect(int index) {
    CBNamePos = index;
    showNameLook();
    updateReadOnly();
}

// The index counts from 0, so "Entry 1" in the comment below is index 0.
void OptionFormTB::Tessa_DRW_MaterialSelect(int index) {
    CBMatPos = index;
    // Entry 1 in the manual state keeps the look it has.
    if (index == 1 || !manual(Lock::Material)) showMaterialLook();
    updateReadOnly();
}

void OptionFormTB::Tessa_DRW_TreatmentSelect(int index) {
    CBTreatPos = index;
}

// Must run after each change of a position or of the material lock. Read-only stops typing but
// leaves the list usable, so the user can still switch entries. Treatment is absent because both
// of its entries are always editable.
void OptionFormTB::updateReadOnly() {
    // Entry 1 of the title is the macro's; entry 1 of the material is while the lock derives it.
    combo("Name")->lineEdit()->setReadOnly(CBNamePos == 0);
    combo("Material")->lineEdit()->setReadOnly(CBMatPos == 0 && !manual(Lock::Material));
}

// With NoInsert, typed text stays in the line edit, so it is copied into the entry that
// writeToolOptions reads. Changing the current entry makes the combo box set its line edit again,
// which sends the cursor to the end; without the restore, typing in mid-word would jump. That
// reset does not emit textEdited, so this method is not called again.
void OptionFormTB::comboEdited(QComboBox* box, int position, const QString& text) {
    const int cursor = box->lineEdit()->cursorPosition();
    box->setItemText(position, text);
    if (box->currentIndex() == position) box->lineEdit()->setCursorPosition(cursor);
}

// Each number field is compared with the text recorded when it was filled. The first field that
// fails shows a message with its caption and returns false, so later fields are not checked.
bool OptionFormTB::validateToolInputs() {
    // What the user entered into a number field is a number's characters; the macro's own value
    // stays as it came.
    const std::pair<const char*, const char*> numbers[] = {{"Tolerance", "Tolerance"},
                                                           {"Surface", "Surface / mm2"},
                                                           {"Volume", "Volume / cm3"},
                                                           {"Weight", "Weight / g"}};
    for (const auto& [field, label] : numbers) {
        const std::string text = edit(field)->text().toStdString();
        if (MyFunctions::EnteredTextFollowsKeyRule(text, shownNumbers_[field], numberKey)) continue;
        showMessage(QString("%1 may hold digits, \",\" and \".\" only.").arg(label), "Cartouchier",
                    MessageKind::Error);
        return false;
    }
    return true;
}

// The loop takes the plain edits; combo box names are not in edits_ and are added below. "Number",
// "Rev", "Ver", "Size" and "Sheet" are not in appliedFields, so they are not written back.
void OptionFormTB::writeToolOptions() {
    std::map<std::string, std::string> values;
    for (const char* field : appliedFields()) {
        const std::string name = field;
        if (edits_.count(name)) values[name] = edit(name)->text().toStdString();
    }
    // Both entries are saved whichever one is showing: for the title, index 0 goes to "Name" and
    // index 1 to "Name_de".
    auto entries = [&](const char* field, const char* second) {
        values[field] = combo(field)->itemText(0).toStdString();
        values[second] = combo(field)->itemText(1).toStdString();
    };
    entries("Name", "Name_de");
    entries("Material", "Material_de");
    entries("Treatment", "Treatment_de");
    values["Status"] = combo("Status")->currentText().toStdString();
    writeActValues(settings().toolKey(), values);
}

// Width and height fall back separately to the form's present size when none is stored. The result
// is fixed again, since the constructor's fixed size would otherwise hold.
void OptionFormTB::restoreSize() {
    // The size is the macro's or the user's, never stored by the dialog; with GUIOnly the
    // form keeps its own width.
    const int w = guiOnly() ? width() : settings().storedWidth().value_or(width());
    const int h = settings().storedHeight().value_or(height());
    // No smaller than the texts need.
    const QSize size = sizeForTexts(w, h);
    move(-size.width(), -size.height());
    setFixedSize(size);
}

// The lock states are saved with the geometry and not in writeToolOptions, so storing them does
// not depend on the field values being written.
void OptionFormTB::storeGeometry() {
    ToolDialog::storeGeometry();
    writeLocks(settings().toolKey(), locks_);
}

}  // namespace cartouchier
