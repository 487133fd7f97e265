/*
 * Builds the picker's two secondary dialogs: one edits a field's colour, caption and hint, the
 * other asks for a palette name. In the colour dialog the edits feed a preview field through their
 * change signals, and the preview holds the result. In the name dialog each way of applying runs
 * through ApplyBtnClick, which cleans and checks the name and closes the dialog only when it is
 * accepted. Both share the helpers for window style, size, edits and buttons, and are sized again
 * whenever their texts are set.
 */
#include "palette_dialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "myfunctions/colors.h"
#include "myfunctions/form_place.h"
#include "myfunctions/messages.h"
#include "palette_book.h"

namespace tintora {
namespace {

// Background of a refused name, until the next key press in the edit.
const QColor kMarkColour = MyFunctions::WindowsColor(0x5151FF);

// A secondary dialog of the picker: a tool window on top of the others (its owner is a normal
// window meanwhile), in the owner's colours and font.
void styleAsToolWindow(QDialog* dialog, QWidget* owner, const QString& caption) {
    dialog->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint);
    dialog->setWindowTitle(caption);
    dialog->setModal(true);
    dialog->setPalette(owner->palette());
    dialog->setFont(owner->font());
    dialog->setAutoFillBackground(true);
}

// The designed size, or larger where the texts the dialog shows need it; its centre stays where
// it was.
void fitToTexts(QDialog* dialog, QSize designed) {
    // Resizing keeps the top left corner, so the centre is noted first and the dialog moved
    // afterwards: growing from 200 to 300 pixels wide moves it 50 to the left.
    const QPoint centre = dialog->pos() + dialog->rect().center();
    dialog->setFixedSize(MyFunctions::SizeForTexts(dialog, designed));
    dialog->move(centre - dialog->rect().center());
}

// An edit at least as wide as designed, wider where its text needs it.
QLineEdit* edit(const char* name, QWidget* parent, int width) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(width);
    return e;
}

// The picker's dialog buttons: at least their designed size.
QPushButton* dialogButton(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumSize(75, 25);
    // QDialog would otherwise let the Enter key press one of these buttons, on top of the
    // returnPressed signal that FormEdit handles itself.
    b->setAutoDefault(false);
    return b;
}

// Labels and hints live in ";"-separated palette lines: a ";" would shift the colour out of its
// place, so the edits do not take one.
void refuseSeparator(QLineEdit* e) {
    // The edit is the validator's parent and deletes it with itself.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[^;]*"), e));
}

void setEditColour(QLineEdit* e, const QColor& colour) {
    // Changes a copy of this edit's own palette, so the dialog's palette keeps the normal base
    // colour to go back to.
    QPalette p = e->palette();
    p.setColor(QPalette::Base, colour);
    e->setPalette(p);
}

}  // namespace

QPushButton* placedButton(const QString& text, const char* name, QWidget* parent, QRect geometry) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(geometry);
    b->setAutoDefault(false);
    return b;
}

FormCustomColor::FormCustomColor(QWidget* owner) : QDialog(owner) {
    setObjectName("FormCustomColor");
    styleAsToolWindow(this, owner, " Set Custom Color");

    auto* colour = new QGroupBox(" Color ", this);
    Preview = new ColorField("Preview", colour);
    Preview->setFixedSize(45, 18);
    DefineColorBtn = dialogButton("Define Color...", "DefineColorBtn", colour);
    DefineColorBtn->setMinimumSize(108, 23);
    auto* colourGrid = new QGridLayout(colour);
    colourGrid->addWidget(Preview, 0, 0, 1, 2);
    colourGrid->addWidget(DefineColorBtn, 0, 2, 1, 4);
    // Permits an empty edit and numbers above 255; RGBEditChange deals with both.
    auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
    const char* names[] = {"EditR", "EditG", "EditB"};
    const char* captions[] = {"R:", "G:", "B:"};
    // Pointers to the members, so that the loop can create the three edits and store them.
    QLineEdit** edits[] = {&EditR, &EditG, &EditB};
    for (int i = 0; i < 3; ++i) {
        // Captions take the even columns and edits the odd ones, 0 to 5 in all; the preview above
        // spans columns 0 and 1, the button 2 to 5.
        colourGrid->addWidget(new QLabel(captions[i], colour), 1, 2 * i);
        *edits[i] = edit(names[i], colour, 34);
        (*edits[i])->setValidator(digits);
        colourGrid->addWidget(*edits[i], 1, 2 * i + 1);
        // RGBEditChange reads all three edits, so none may be given a text before this loop is
        // done.
        connect(*edits[i], &QLineEdit::textChanged, this, [this] { RGBEditChange(); });
    }

    auto* info = new QGroupBox(" Info ", this);
    EditLabel = edit("EditLabel", info, 133);
    EditHint = edit("EditHint", info, 133);
    auto* infoGrid = new QGridLayout(info);
    infoGrid->addWidget(new QLabel("Label:", info), 0, 0);
    infoGrid->addWidget(EditLabel, 0, 1);
    infoGrid->addWidget(new QLabel("Hint:", info), 1, 0);
    infoGrid->addWidget(EditHint, 1, 1);
    refuseSeparator(EditLabel);
    refuseSeparator(EditHint);
    connect(EditLabel, &QLineEdit::textChanged, this,
            [this](const QString& text) { Preview->setText(text); });
    // Typing a hint switches it on and clearing it switches it off.
    connect(EditHint, &QLineEdit::textChanged, this,
            [this](const QString& text) { Preview->setHint(text, !text.isEmpty()); });

    ApplyBtn = dialogButton("Apply", "ApplyBtn", this);
    CancelBtn = dialogButton("Cancel", "CancelBtn", this);
    auto* groups = new QHBoxLayout;
    groups->addWidget(colour);
    groups->addWidget(info, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addLayout(groups, 1);
    layout->addLayout(buttons);
    fitToTexts(this, kDesignedSize);
    connect(DefineColorBtn, &QPushButton::clicked, this, [this] { DefineColorBtnClick(); });
    // Nothing is copied on Apply: the preview already holds colour, caption and hint.
    connect(ApplyBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// The order matters. Filling the three number edits runs RGBEditChange, which gives the preview a
// plain RGB value and a contrast font colour; the field's own values must therefore be set after
// them, or a system colour would turn into a fixed one.
void FormCustomColor::preset(const ColorField& field) {
    const QColor shown = drawnColour(field.colour());
    EditR->setText(QString::number(shown.red()));
    EditG->setText(QString::number(shown.green()));
    EditB->setText(QString::number(shown.blue()));
    // The field's own colour value, so that a named or system colour stays what it was when the
    // user changes nothing.
    Preview->setColour(field.colour());
    Preview->setFontColour(field.fontColour());
    EditLabel->setText(field.text());
    Preview->setText(field.text());
    EditHint->setText(field.hint());
    // Comes after the edit's text, whose change signal switches any non-empty hint on; this
    // restores a hint that the field has switched off.
    Preview->setHint(field.hint(), field.hintShown());
    fitToTexts(this, kDesignedSize);
}

void FormCustomColor::RGBEditChange() {
    int values[3];
    QLineEdit* edits[] = {EditR, EditG, EditB};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = edits[i]->text().toInt(&ok);
        // An empty edit, as while a number is being retyped, or one too large for int leaves the
        // preview as it is.
        if (!ok) return;
    }
    // Values above 255 wrap around: 300 counts as 44.
    const Colour colour = MakeColorRGB(values[0], values[1], values[2]);
    Preview->setColour(colour);
    Preview->setFontColour(contrastFontColour(colour));
}

void FormCustomColor::DefineColorBtnClick() {
    const QColor chosen = chooseColour(drawnColour(Preview->colour()), this, "Define Color");
    // Cancelled: edits and preview stay as they are.
    if (!chosen.isValid()) return;
    // The preview follows through the edits' signals and passes through mixed colours until the
    // last one is set. Choosing the colour already shown changes no text, so the preview keeps its
    // own value, even a system colour.
    EditR->setText(QString::number(chosen.red()));
    EditG->setText(QString::number(chosen.green()));
    EditB->setText(QString::number(chosen.blue()));
}

FormEdit::FormEdit(QWidget* owner) : QDialog(owner) {
    setObjectName("FormEdit");
    styleAsToolWindow(this, owner, QString());
    Edit1 = edit("Edit1", this, 227);
    CancelBtn = dialogButton("Cancel", "CancelBtn", this);
    ApplyBtn = dialogButton("Apply", "ApplyBtn", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addWidget(ApplyBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 10, 8, 8);
    layout->addWidget(Edit1);
    layout->addStretch();
    layout->addLayout(buttons);
    fitToTexts(this, kDesignedSize);
    // Lets eventFilter see the edit's key presses and take the refusal mark away.
    Edit1->installEventFilter(this);
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { ApplyBtnClick(); });
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool FormEdit::ask(const QString& caption, const QString& text) {
    setWindowTitle(caption);
    Edit1->setText(text);
    fitToTexts(this, kDesignedSize);
    // Removes a mark left from an earlier call.
    setEditColour(Edit1, palette().color(QPalette::Base));
    // Only ApplyBtnClick sets this to 0, so Cancel, Escape and closing the window all make ask
    // return false.
    Abbruch = 1;
    exec();
    return Abbruch == 0;
}

std::string FormEdit::name() const {
    return Edit1->text().toStdString();
}

void FormEdit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Edit1->setFocus();
    // The first key typed replaces the suggested name.
    Edit1->selectAll();
}

bool FormEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter submits the name again, so it does not clear the mark. The key is not consumed
        // here and still reaches the edit.
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            setEditColour(Edit1, palette().color(QPalette::Base));
    }
    return QDialog::eventFilter(watched, event);
}

// The cleaned name goes back into the edit first, so the user sees it and the checks test what
// name() will return: "a/b" is checked as "a_b". Blank is tested before taken, and an unset
// nameTaken skips the second check.
void FormEdit::ApplyBtnClick() {
    Edit1->setText(QString::fromStdString(cleanPaletteName(name())));
    // A blank name would make a palette file named only by its extension.
    const char* refusal = Edit1->text().trimmed().isEmpty() ? kNameMissing
                          : nameTaken && nameTaken(name())  ? kNameExists
                                                            : nullptr;
    if (refusal) {
        setEditColour(Edit1, kMarkColour);
        MyFunctions::ShowMessageAtCursor(refusal, kMessageTitle, MyFunctions::mtWarning,
                                         MyFunctions::mbOK);
        // The dialog stays open with the cleaned name for another try, and Abbruch stays 1.
        return;
    }
    Abbruch = 0;
    accept();
}

}  // namespace tintora
