#include "palette_dialogs.h"

#include <QColorDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "myfunctions/colors.h"
#include "myfunctions/messages.h"
#include "palette_book.h"

namespace tintora {
namespace {

const QColor kMarkColour = MyFunctions::WindowsColor(0x5151FF);

// A secondary dialog of the picker: a tool window on top of the others (its owner is a normal
// window meanwhile), in the owner's colours and font.
void styleAsToolWindow(QDialog* dialog, QWidget* owner, const QString& caption, int w, int h) {
    dialog->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowStaysOnTopHint);
    dialog->setWindowTitle(caption);
    dialog->setModal(true);
    dialog->setPalette(owner->palette());
    dialog->setFont(owner->font());
    dialog->setAutoFillBackground(true);
    dialog->setFixedSize(w, h);
}

QLineEdit* edit(const char* name, QWidget* parent, QRect geometry) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(geometry);
    return e;
}

QLabel* label(const QString& text, QWidget* parent, QPoint at) {
    auto* l = new QLabel(text, parent);
    l->move(at);
    return l;
}

// Labels and hints live in ";"-separated palette lines: a ";" would shift the colour out of its
// place, so the edits do not take one.
void refuseSeparator(QLineEdit* e) {
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[^;]*"), e));
}

void setEditColour(QLineEdit* e, const QColor& colour) {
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
    styleAsToolWindow(this, owner, " Set Custom Color", 401, 135);

    auto* colour = new QGroupBox(" Color ", this);
    colour->setGeometry(6, 4, 190, 96);
    Preview = new ColorField("Preview", colour);
    Preview->setGeometry(12, 22, 45, 18);
    DefineColorBtn = placedButton("Define Color...", "DefineColorBtn", colour, {70, 19, 108, 23});
    auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this);
    const char* names[] = {"EditR", "EditG", "EditB"};
    const char* captions[] = {"R:", "G:", "B:"};
    QLineEdit** edits[] = {&EditR, &EditG, &EditB};
    for (int i = 0; i < 3; ++i) {
        label(captions[i], colour, {12 + 58 * i, 63});
        *edits[i] = edit(names[i], colour, {28 + 58 * i, 59, 34, 21});
        (*edits[i])->setValidator(digits);
        connect(*edits[i], &QLineEdit::textChanged, this, [this] { RGBEditChange(); });
    }

    auto* info = new QGroupBox(" Info ", this);
    info->setGeometry(202, 4, 193, 96);
    label("Label:", info, {10, 25});
    EditLabel = edit("EditLabel", info, {50, 21, 133, 21});
    label("Hint:", info, {10, 63});
    EditHint = edit("EditHint", info, {50, 59, 133, 21});
    refuseSeparator(EditLabel);
    refuseSeparator(EditHint);
    connect(EditLabel, &QLineEdit::textChanged, this,
            [this](const QString& text) { Preview->setText(text); });
    connect(EditHint, &QLineEdit::textChanged, this,
            [this](const QString& text) { Preview->setHint(text, !text.isEmpty()); });

    ApplyBtn = placedButton("Apply", "ApplyBtn", this, {240, 106, 75, 25});
    CancelBtn = placedButton("Cancel", "CancelBtn", this, {320, 106, 75, 25});
    connect(DefineColorBtn, &QPushButton::clicked, this, [this] { DefineColorBtnClick(); });
    connect(ApplyBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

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
    Preview->setHint(field.hint(), field.hintShown());
}

void FormCustomColor::RGBEditChange() {
    int values[3];
    QLineEdit* edits[] = {EditR, EditG, EditB};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = edits[i]->text().toInt(&ok);
        if (!ok) return;
    }
    const Colour colour = MakeColorRGB(values[0], values[1], values[2]);
    Preview->setColour(colour);
    Preview->setFontColour(contrastFontColour(colour));
}

void FormCustomColor::DefineColorBtnClick() {
    const QColor chosen =
        QColorDialog::getColor(drawnColour(Preview->colour()), this, "Define Color");
    if (!chosen.isValid()) return;
    EditR->setText(QString::number(chosen.red()));
    EditG->setText(QString::number(chosen.green()));
    EditB->setText(QString::number(chosen.blue()));
}

FormEdit::FormEdit(QWidget* owner) : QDialog(owner) {
    setObjectName("FormEdit");
    styleAsToolWindow(this, owner, QString(), 243, 79);
    Edit1 = edit("Edit1", this, {8, 10, 227, 21});
    CancelBtn = placedButton("Cancel", "CancelBtn", this, {80, 46, 75, 25});
    ApplyBtn = placedButton("Apply", "ApplyBtn", this, {160, 46, 75, 25});
    Edit1->installEventFilter(this);
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { ApplyBtnClick(); });
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { ApplyBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool FormEdit::ask(const QString& caption, const QString& text) {
    setWindowTitle(caption);
    Edit1->setText(text);
    setEditColour(Edit1, palette().color(QPalette::Base));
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
    Edit1->selectAll();
}

bool FormEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            setEditColour(Edit1, palette().color(QPalette::Base));
    }
    return QDialog::eventFilter(watched, event);
}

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
        return;
    }
    Abbruch = 0;
    accept();
}

}  // namespace tintora
