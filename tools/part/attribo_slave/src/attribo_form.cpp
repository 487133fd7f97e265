/*
 * Builds the part-parameter dialog and moves its values between the widgets and the macro's tool
 * key. The constructor places the controls and connects them to small handlers; readToolOptions
 * fills the fields from the key and writeToolOptions stores them at Apply. The recent lists and
 * the calendar just copy into the milestone and due-date edits, which hold the values that are
 * stored. validateToolInputs compares the dimensions with the texts readToolOptions recorded, so
 * that reading has to come first.
 */
#include "attribo_form.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "myfunctions/colors.h"
#include "myfunctions/controls.h"
#include "myfunctions/key_rule_field.h"
#include "myfunctions/settings.h"

namespace attribo {
namespace {

// WindowsColor takes red from the lowest byte: 0xF5F7F4 gives red 0xF4 (244), green 0xF7 (247) and
// blue 0xF5 (245); 0x5151FF gives red 255 with green and blue 81.
const QColor kEditColour = MyFunctions::WindowsColor(0xF5F7F4);
const QColor kInvalidColour = MyFunctions::WindowsColor(0x5151FF);

QStringList toQt(const std::vector<std::string>& list) {
    QStringList result;
    for (const std::string& s : list)
        result << QString::fromStdString(s);
    return result;
}

// Keeps the box's order, oldest entry first, because addRecent drops from the front of the list.
std::vector<std::string> entriesOf(const QComboBox* box) {
    std::vector<std::string> entries;
    for (int i = 0; i < box->count(); ++i)
        entries.push_back(box->itemText(i).toStdString());
    return entries;
}

// A narrow combo box beside an edit: only its drop-down button shows.
QComboBox* recentBox(QWidget* parent, const char* name, int x, int y) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setGeometry(x, y, 18, 21);
    return box;
}

}  // namespace

OptionFormTB::OptionFormTB(const QStringList& arguments)
    : ToolDialog(attribo::parameters(), arguments) {
    // Controls stand where they were designed; a narrowed form cuts off the engineering values.
    QWidget* area = contentArea();
    // 393 is the right edge of the engineering group (250 + 143). readToolOptions takes this
    // minimum width back when it hides that group, as the narrow form is smaller than it.
    area->setMinimumSize(393, 236);

    auto* general = new QGroupBox(" General ", area);
    general->setGeometry(0, 0, 240, 52);
    auto* modelLabel = new QLabel("Model Type", general);
    modelLabel->setGeometry(10, 22, 70, 16);
    CBModelType = new QComboBox(general);
    CBModelType->setObjectName("CBModelType");
    CBModelType->setGeometry(84, 19, 148, 22);
    // Editable although nothing can be typed: only then can the box show a text that is no entry
    // of its list, such as the stored "Part Model" for the entry "Part Model   [BOM item]".
    CBModelType->setEditable(true);
    CBModelType->lineEdit()->setReadOnly(true);  // only chosen from the list, never typed
    CBModelType->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    CBModelType->setInsertPolicy(QComboBox::NoInsert);
    CBModelType->addItems(toQt(kModelTypes));
    // Adding entries to an empty box selects the first one; clearing the text keeps that from
    // looking like a choice.
    CBModelType->setEditText("");

    auto* program = new QGroupBox(" Program Management Related ", area);
    program->setGeometry(0, 58, 240, 150);
    auto* commodityLabel = new QLabel("Commodity", program);
    commodityLabel->setGeometry(10, 22, 70, 16);
    CBCommodity = new QComboBox(program);
    CBCommodity->setObjectName("CBCommodity");
    CBCommodity->setGeometry(84, 19, 148, 22);
    CBCommodity->setEditable(true);
    // Here the user may type a commodity of their own; without NoInsert, Enter would add it to the
    // list as well.
    CBCommodity->setInsertPolicy(QComboBox::NoInsert);
    CBCommodity->addItems(toQt(kCommodities));
    auto* milestoneLabel = new QLabel("Project Milestone:", program);
    milestoneLabel->setGeometry(10, 52, 120, 16);
    EMilestone = new QLineEdit(program);
    EMilestone->setObjectName("EMilestone");
    EMilestone->setGeometry(10, 70, 204, 21);
    CBMilestone = recentBox(program, "CBMilestone", 214, 70);
    auto* dueLabel = new QLabel("Due Date", program);
    dueLabel->setGeometry(10, 100, 60, 16);
    auto* formatLabel = new QLabel("[dd.mm.yyy]", program);
    formatLabel->setGeometry(70, 100, 80, 16);
    EDueDate = new QLineEdit(program);
    EDueDate->setObjectName("EDueDate");
    // Edit, recent box and calendar button stand edge to edge: 10 + 186 = 196, 196 + 18 = 214, and
    // 214 + 18 = 232, the right edge of the commodity box.
    EDueDate->setGeometry(10, 118, 186, 21);
    CBDueDate = recentBox(program, "CBDueDate", 196, 118);
    DTPDueDate = new QToolButton(program);
    DTPDueDate->setObjectName("DTPDueDate");
    DTPDueDate->setGeometry(214, 118, 18, 21);
    DTPDueDate->setArrowType(Qt::DownArrow);
    calendar = new QCalendarWidget(this);
    // A popup is a window of its own, so the calendar can reach beyond the dialog and closes at a
    // click outside it. Closing it that way leaves the due date unchanged.
    calendar->setWindowFlags(Qt::Popup);
    calendar->setObjectName("DTPDueDateCalendar");

    auto* engineering = new QGroupBox(" Engineering Related ", area);
    engineering->setGeometry(250, 0, 143, 208);
    EThickness = dimensionEdit(engineering, "EThickness", "Thickness [mm]", 0);
    EDiameter = dimensionEdit(engineering, "EDiameter", "Diameter [mm]", 1);
    ELength = dimensionEdit(engineering, "ELength", "Length [mm]", 2);
    EWidth = dimensionEdit(engineering, "EWidth", "Width [mm]", 3);
    EHeight = dimensionEdit(engineering, "EHeight", "Height [mm]", 4);

    setDesignedClientSize(409, 315);
    // The boxes stand at their designed widths; their lists show every entry whole, also the
    // recent entries of the boxes that show only their button.
    for (QComboBox* box : {CBModelType, CBCommodity, CBMilestone, CBDueDate})
        MyFunctions::DropDownShowsEntriesWhole(box);

    UpdateText.setSingleShot(true);  // not running as designed
    connect(&UpdateText, &QTimer::timeout, this, [this] { UpdateTextTimer(); });
    // activated comes from the user's choice and not from setCurrentIndex, so filling the lists in
    // readToolOptions runs none of these three handlers.
    connect(CBModelType, &QComboBox::activated, this, [this] { CBModelTypeSelect(); });
    connect(CBMilestone, &QComboBox::activated, this, [this] { CBMilestoneChange(); });
    connect(CBDueDate, &QComboBox::activated, this, [this] { CBDueDateChange(); });
    // textChanged comes for typing and for setText alike, so a date from the recent list or the
    // calendar is coloured without a call of its own.
    connect(EDueDate, &QLineEdit::textChanged, this, [this] { EDueDateChange(); });
    EDueDate->installEventFilter(this);
    connect(DTPDueDate, &QToolButton::clicked, this, [this] {
        DTPDueDateEnter();
        // The calendar is a top-level window and is placed in screen coordinates, hence
        // mapToGlobal; the point is the lower left corner of the button.
        calendar->move(DTPDueDate->mapToGlobal(QPoint(0, DTPDueDate->height())));
        calendar->show();
    });
    // Qt reports a mouse click with clicked, and Enter or a double click with activated. If both
    // arrive, the second merely sets the same date again.
    connect(calendar, &QCalendarWidget::clicked, this, [this] { DTPDueDateCloseUp(); });
    connect(calendar, &QCalendarWidget::activated, this, [this] { DTPDueDateCloseUp(); });
}

// Adds one caption and edit to the engineering group, 37 pixels per row: row 4 has its caption at
// 166 and its edit from 182 to 203, inside the group's 208. Both widgets belong to the group. The
// label is also kept for the message of validateToolInputs.
QLineEdit* OptionFormTB::dimensionEdit(QGroupBox* group, const char* name, const char* label,
                                       int row) {
    auto* caption = new QLabel(label, group);
    caption->setGeometry(10, 18 + row * 37, 120, 16);
    auto* edit = new QLineEdit(group);
    edit->setObjectName(name);
    edit->setGeometry(10, 34 + row * 37, 122, 21);
    edit->installEventFilter(this);  // Enter applies
    MyFunctions::SetKeyRule(edit, dimensionKey);
    dimensionLabels_[edit] = label;
    return edit;
}

// The box shows the whole entry after a choice. The short delay lets it finish that before
// UpdateTextTimer puts the shortened text in its place.
void OptionFormTB::CBModelTypeSelect() {
    UpdateText.start(5);
}

void OptionFormTB::UpdateTextTimer() {
    UpdateText.stop();
    // Changes the shown text and not the selected index. writeToolOptions reads currentText, so
    // this short form is what gets stored: "Kinematic" for the second entry.
    CBModelType->setEditText(
        QString::fromStdString(modelTypeText(CBModelType->currentText().toStdString())));
    CBModelType->lineEdit()->selectAll();
}

void OptionFormTB::CBMilestoneChange() {
    EMilestone->setText(CBMilestone->currentText());
}

void OptionFormTB::CBDueDateChange() {
    EDueDate->setText(CBDueDate->currentText());
}

// The colour is a hint and blocks nothing: Apply stores an invalid date too. An empty text counts
// as invalid.
void OptionFormTB::EDueDateChange() {
    QPalette palette = EDueDate->palette();
    palette.setColor(QPalette::Base,
                     isValidDate(EDueDate->text().toStdString()) ? kEditColour : kInvalidColour);
    EDueDate->setPalette(palette);
}

void OptionFormTB::EDueDateClick() {
    // dateSelection returns start and length, as setSelection takes them. For "24.12.2025" with
    // the caret at 8 that is (6, 4), which selects "2025"; without a result the caret stays where
    // it is.
    if (auto part = dateSelection(EDueDate->text().toStdString(), EDueDate->cursorPosition()))
        EDueDate->setSelection(part->first, part->second);
}

void OptionFormTB::DTPDueDateEnter() {
    // The calendar always opens at today's date.
    calendar->setSelectedDate(QDate::currentDate());
}

void OptionFormTB::DTPDueDateCloseUp() {
    const QDate date = calendar->selectedDate();
    calendar->hide();
    // Replaces whatever was typed. The 9th of March 2026 becomes "09.03.2026", a form that
    // isValidDate accepts and dateSelection can divide.
    EDueDate->setText(QString::fromStdString(formatDate(date.year(), date.month(), date.day())));
}

bool OptionFormTB::eventFilter(QObject* watched, QEvent* event) {
    // The due date leaves here before the key handling below, so Enter in it does not click Apply
    // from this filter.
    if (watched == EDueDate) {
        if (event->type() == QEvent::MouseButtonRelease) {
            // Once the edit has put its caret where the click was.
            QTimer::singleShot(0, this, [this] { EDueDateClick(); });
        }
        return ToolDialog::eventFilter(watched, event);
    }
    // EThicknessKeyPress, the key handler of the five dimension edits: Enter applies; what they
    // take of typed or pasted text is their key rule's.
    if (event->type() != QEvent::KeyPress) return ToolDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Key_Return is the main key and Key_Enter the one on the number pad. Returning true ends the
    // key here, so the edit does not handle it after Apply was clicked.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        applyButton()->click();
        return true;
    }
    return ToolDialog::eventFilter(watched, event);
}

bool OptionFormTB::validateToolInputs() {
    // A dimension the user entered holds a number's characters; the macro's own value stays.
    for (QLineEdit* edit : {EThickness, EDiameter, ELength, EWidth, EHeight}) {
        // The key rule sees typing and pasting, but not a text put in by setText. "1,5 mm" set
        // that way is refused here with "Thickness [mm] may hold digits, "," and "." only.", and
        // the edits after it are not looked at.
        if (MyFunctions::EnteredTextFollowsKeyRule(edit->text().toStdString(),
                                                   shownDimensions_[edit], dimensionKey))
            continue;
        showMessage(dimensionLabels_[edit] + " may hold digits, \",\" and \".\" only.", "Attribo",
                    MessageKind::Error);
        return false;
    }
    return true;
}

void OptionFormTB::readToolOptions() {
    // A value of its own beside UserAbort, with its own spelling: Apply turns UserAbort false and
    // leaves this one true.
    MyFunctions::WriteRegBool(tooldialog::kProductRoot, "UserAbbort", true);
    const std::string key = settings().toolKey();
    const Parameters p = readParameters(key);
    CBModelType->setEditText(QString::fromStdString(p.modelType));
    CBCommodity->setEditText(QString::fromStdString(p.commodity));
    EMilestone->setText(QString::fromStdString(p.milestone));
    EDueDate->setText(QString::fromStdString(p.dueDate));
    // setText emits nothing when the text stays the same, so an empty stored date in a still empty
    // edit would get no colour without this call.
    EDueDateChange();
    EThickness->setText(QString::fromStdString(p.thickness));
    EDiameter->setText(QString::fromStdString(p.diameter));
    ELength->setText(QString::fromStdString(p.length));
    EWidth->setText(QString::fromStdString(p.width));
    EHeight->setText(QString::fromStdString(p.height));
    for (QLineEdit* edit : {EThickness, EDiameter, ELength, EWidth, EHeight})
        shownDimensions_[edit] = edit->text().toStdString();
    if (!materialExists(key)) {
        // The engineering values out of sight (still written at Apply); the buttons below stay
        // whole.
        EThickness->parentWidget()->hide();
        contentArea()->setMinimumWidth(0);
        // The size is fixed to the narrow width, or to more where the dialog's texts need it; the
        // height stays.
        setFixedSize(sizeForTexts(kNarrowWidth, height()));
    }
    // The recent lists, once: a later activation leaves them as they are.
    CBMilestone->addItems(toQt(readRecent(key, "UsedMilestone_")));
    CBDueDate->addItems(toQt(readRecent(key, "UsedDate_")));
    // Adding the entries selected the first one. With no index the boxes show no choice; the
    // milestone and date edits are not touched by this.
    CBMilestone->setCurrentIndex(-1);
    CBDueDate->setCurrentIndex(-1);
}

// Reads every field, also the engineering edits when they are hidden, so a part without material
// keeps its dimensions. The dimensions go on as entered; writeParameters turns "1,5" into "1.5".
void OptionFormTB::writeToolOptions() {
    const std::string key = settings().toolKey();
    Parameters p;
    p.modelType = CBModelType->currentText().toStdString();
    p.commodity = CBCommodity->currentText().toStdString();
    p.milestone = EMilestone->text().toStdString();
    p.dueDate = EDueDate->text().toStdString();  // as typed, valid or not
    p.thickness = EThickness->text().toStdString();
    p.diameter = EDiameter->text().toStdString();
    p.length = ELength->text().toStdString();
    p.width = EWidth->text().toStdString();
    p.height = EHeight->text().toStdString();
    writeParameters(key, p);

    // The boxes still hold what readToolOptions loaded, since choosing an entry does not change
    // them, so the key need not be read again. The new entry goes into the stored list and not
    // into the open box.
    std::vector<std::string> milestones = entriesOf(CBMilestone);
    addRecent(milestones, p.milestone);
    writeRecent(key, "UsedMilestone_", milestones);
    std::vector<std::string> dates = entriesOf(CBDueDate);
    addRecent(dates, p.dueDate);
    writeRecent(key, "UsedDate_", dates);
}

}  // namespace attribo
