/*
 * Runs Monikeron's main dialog with its choice of levels, and the modal window behind the More
 * button with the naming options. That second window is created once and kept, so its controls
 * hold their values between openings, and the main dialog reads, checks and writes them even if it
 * was never opened. UpDown keeps a number and its edit in step in both directions. When a needed
 * separator or position is missing, validation marks the field and opens the second window on it.
 */
#include "monikeron_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "myfunctions/colors.h"
#include "myfunctions/controls.h"
#include "myfunctions/form_place.h"
#include "myfunctions/key_rule_field.h"
#include "myfunctions/messages.h"
#include "myfunctions/settings.h"

namespace monikeron {
namespace {

// The lowest byte is red: 0xF5F7F4 is red 244, green 247, blue 245.
const QColor kEditColour = MyFunctions::WindowsColor(0xF5F7F4);
const QColor kFormColour = MyFunctions::WindowsColor(0xDBDBDB);
const QColor kMarkColour = MyFunctions::WindowsColor(0x5151FF);

void setEditColour(QLineEdit* edit, const QColor& colour) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, colour);
    edit->setPalette(palette);
}

}  // namespace

UpDown::UpDown(QLineEdit* buddy, QWidget* parent) : QWidget(parent), buddy_(buddy) {
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_})
        b->setFixedSize(16, 10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(up_);
    layout->addWidget(down_);
    connect(up_, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });
    // A digit typed into the edit is the position, as the control reads its buddy.
    connect(buddy_, &QLineEdit::textChanged, this, [this](const QString& text) {
        bool ok = false;
        const int typed = text.toInt(&ok);
        // Text that is no number in range leaves the position alone: clear a 3 and click the up
        // arrow, and the step still starts from 3.
        if (ok && typed >= kFirstPosition && typed <= kLastPosition) position_ = typed;
    });
}

// The number passes through shownPosition first, so the edit and position_ agree. Setting the text
// runs the handler above, which reads the same number back and writes no text, so the two do not
// call each other in a loop.
void UpDown::setPosition(int position) {
    position_ = shownPosition(position);
    buddy_->setText(QString::number(position_));
}

void UpDown::stepBy(int steps) {
    setPosition(position_ + steps);
}

// The owner is also the Qt parent, so this window is destroyed with the main dialog.
FormMore::FormMore(QWidget* owner) : QDialog(owner) {
    setWindowTitle("FormMore");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(owner->font());  // a window of its own takes no font from its owner by itself
    auto* group = new QGroupBox(" More Options ", this);
    CBJustAPart = new QCheckBox("Just a part of part name", group);
    CBJustAPart->setObjectName("CBJustAPart");
    LabelSeparator = new QLabel("Separator:", group);
    EditSeparator = new QLineEdit(group);
    EditSeparator->setObjectName("EditSeparator");
    EditSeparator->setFixedWidth(31);
    LabelPos = new QLabel("Position:", group);
    EditPos = new QLineEdit("1", group);
    EditPos->setObjectName("EditPos");
    EditPos->setMaxLength(1);
    EditPos->setFixedWidth(20);
    UpDownPos = new UpDown(EditPos, group);
    UpDownPos->setObjectName("UpDownPos");
    CBIgnore = new QCheckBox("Ignore instance names, starting with  //     (double slash)", group);
    CBIgnore->setObjectName("CBIgnore");
    CBRecount =
        new QCheckBox("Recount instance numbers  (all sub products will be modified)", group);
    CBRecount->setObjectName("CBRecount");

    auto* pieceRow = new QHBoxLayout;
    pieceRow->addWidget(CBJustAPart);
    pieceRow->addSpacing(12);
    pieceRow->addWidget(LabelSeparator);
    pieceRow->addWidget(EditSeparator);
    pieceRow->addSpacing(8);
    pieceRow->addWidget(LabelPos);
    pieceRow->addWidget(EditPos);
    pieceRow->addWidget(UpDownPos);
    pieceRow->addStretch();
    auto* box = new QVBoxLayout(group);
    box->addLayout(pieceRow);
    box->addWidget(CBIgnore);
    box->addWidget(CBRecount);

    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    fitToTexts();

    // EditSeparatorKeyPress, EditPosKeyPress: no comma in the separator, one digit from 1 to 9 as
    // position, also when pasted.
    MyFunctions::SetKeyRule(EditSeparator, MyFunctions::RefusesSeparator(','));
    // The rule returns what to insert for a character: '7' gives "7", while '0' gives an empty
    // string and is refused. The maximum length of 1 set above keeps it to a single digit.
    MyFunctions::SetKeyRule(EditPos, [](char32_t c) {
        return c >= '1' && c <= '9' ? std::string(1, char(c)) : std::string();
    });
    // Qt emits clicked for the user's action, not for setChecked, so code that sets the tick must
    // call CBJustAPartClick itself, as readToolOptions does.
    connect(CBJustAPart, &QCheckBox::clicked, this, [this] { CBJustAPartClick(); });
    connect(EditSeparator, &QLineEdit::textChanged, this, [this] { EditSeparatorChange(); });
    connect(EditPos, &QLineEdit::textChanged, this, [this] { EditPosChange(); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    CBJustAPartClick();  // disabled as designed
}

// Computed again before each opening, not only at construction. The size is fixed, so the user
// cannot drag it.
void FormMore::fitToTexts() {
    setFixedSize(MyFunctions::SizeForTexts(this, QSize(394, 159)));
}

// Enables or disables the separator and position controls together and repaints both edits, which
// also removes a red mark left by validation.
void FormMore::CBJustAPartClick() {
    const bool on = CBJustAPart->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{LabelSeparator, EditSeparator, LabelPos,
                                                      EditPos, UpDownPos})
        w->setEnabled(on);
    setEditColour(EditSeparator, on ? kEditColour : kFormColour);
    setEditColour(EditPos, on ? kEditColour : kFormColour);
}

// Takes off the mark as soon as the user types. It paints the enabled colour without looking at
// the tick, which matters for the order in readToolOptions.
void FormMore::EditSeparatorChange() {
    setEditColour(EditSeparator, kEditColour);
}

void FormMore::EditPosChange() {
    setEditColour(EditPos, kEditColour);
}

// FormMore is created here because readToolOptions, validateToolInputs and writeToolOptions use
// its controls without testing the pointer.
OptionFormTB::OptionFormTB(const QStringList& arguments)
    : ToolDialog(monikeron::parameters(), arguments) {
    auto* group = new QGroupBox(contentArea());
    allLevels_ = new QRadioButton("All levels ", group);
    allLevels_->setObjectName("RBAllLevels");
    firstLevel_ = new QRadioButton("First level only", group);
    firstLevel_->setObjectName("RBFirstLevel");
    firstLevel_->setChecked(true);  // as designed; the stored default selects all levels
    auto* box = new QVBoxLayout(group);
    box->addWidget(allLevels_);
    box->addWidget(firstLevel_);
    moreBtn_ = new QPushButton("  More", contentArea());
    moreBtn_->setObjectName("MoreBtn");
    auto* layout = new QHBoxLayout(contentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group, 1);
    layout->addWidget(moreBtn_, 0, Qt::AlignBottom);
    setDesignedClientSize(379, 137);

    // Created at program start, after the main form.
    more_ = new FormMore(this);
    connect(moreBtn_, &QPushButton::clicked, this, [this] { MoreBtnClick(); });
}

void OptionFormTB::showEvent(QShowEvent* event) {
    // Unlike the other tool dialogs, not kept on top of other windows. The style changes once the
    // window exists, still out of sight and before the first activation (which the base queues
    // next) places it: a style changed before the window first shows would make the platform
    // re-create it behind Qt's back, and one changed after the placement would hand the user a
    // new window once the first one stood.
    if (!styled_) {
        // A window can be shown more than once; the flag lets only the first show queue the style
        // change.
        styled_ = true;
        QTimer::singleShot(0, this, [this] { MyFunctions::SetStayOnTop(this, false); });
    }
    ToolDialog::showEvent(event);
}

void OptionFormTB::MoreBtnClick() {
    // Comes before the move, which needs the final size.
    more_->fitToTexts();
    // Centres the window on the main dialog. At 394 x 159 its own centre is (196, 79), so a dialog
    // centred on (500, 400) puts its corner at (304, 321).
    more_->move(frameGeometry().center() - more_->rect().center());
    // Blocks until the window closes. The result is not used, so closing it from the title bar
    // keeps the entries just as OK does.
    more_->exec();
}

void OptionFormTB::readToolOptions() {
    customerId_ = MyFunctions::ReadRegString(tooldialog::kProductRoot, "CustomerID", "");
    const Options o = monikeron::readOptions(settings().toolKey(), customerId_);
    // As the two buttons exclude each other, "first level" goes off only when the next call turns
    // "all levels" on. If both are stored as true, all levels wins.
    firstLevel_->setChecked(o.firstLevel);
    allLevels_->setChecked(o.allLevels);
    more_->EditSeparator->setText(QString::fromStdString(o.separator));
    // Also fills EditPos, so the edit needs no call of its own.
    more_->UpDownPos->setPosition(o.position);
    more_->CBIgnore->setChecked(o.ignore);
    more_->CBRecount->setChecked(o.recount);
    // The separator and position controls follow the stored tick.
    more_->CBJustAPart->setChecked(o.justAPart);
    // Has to stay after the separator and position are set: their change handlers paint the edits
    // in the enabled colour, and this call turns them grey again when the tick is off.
    more_->CBJustAPartClick();
}

bool OptionFormTB::validateToolInputs() {
    // The position is checked by the edit's text, because UpDown keeps its last number when the
    // edit is emptied and would hide the gap.
    const Missing missing =
        missingInput(more_->CBJustAPart->isChecked(), more_->EditSeparator->text().toStdString(),
                     more_->EditPos->text().toStdString());
    if (missing == Missing::Nothing) return true;
    QLineEdit* edit = missing == Missing::Separator ? more_->EditSeparator : more_->EditPos;
    showMessage(missing == Missing::Separator ? kNoSeparator : kNoPosition, "Tessa",
                MessageKind::Information);
    // The message's activation may have ended the program (InstantStart ticked meanwhile).
    if (state() != tooldialog::DialogState::Open) return false;
    // Marked before the window opens, since MoreBtnClick returns only after it has closed.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, kMarkColour);
    edit->setPalette(palette);
    MoreBtnClick();
    // Refused even if the user has just filled the gap in that window; the inputs are checked
    // again at the next attempt.
    return false;
}

void OptionFormTB::writeToolOptions() {
    Options o;
    o.firstLevel = firstLevel_->isChecked();
    o.allLevels = allLevels_->isChecked();
    o.justAPart = more_->CBJustAPart->isChecked();
    o.ignore = more_->CBIgnore->isChecked();
    // Separator and position are written with the tick off too, so they are still there when it is
    // set at a later start.
    o.separator = more_->EditSeparator->text().toStdString();
    // Taken from UpDown and not from the text, so an emptied edit still gives the last number in
    // range.
    o.position = more_->UpDownPos->position();
    o.recount = more_->CBRecount->isChecked();
    monikeron::writeOptions(settings().toolKey(), o);
}

}  // namespace monikeron
