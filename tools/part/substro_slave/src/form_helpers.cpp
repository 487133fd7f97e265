#include "form_helpers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>

#include "myfunctions/colors.h"
#include "platform/window_class.h"
#include "tooldialog/placement.h"

namespace substro {

QColor editColour() {
    return MyFunctions::WindowsColor(0xF5F7F4);
}

QColor errorColour() {
    return MyFunctions::WindowsColor(0x5151FF);
}

void setFieldColour(QWidget* field, const QColor& colour) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, colour);
    field->setPalette(palette);
}

void styleForm(QWidget* form) {
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, MyFunctions::WindowsColor(0xDBDBDB));
    palette.setColor(QPalette::Base, editColour());
    form->setPalette(palette);
    form->setAutoFillBackground(true);
    QFont font("Tahoma");
    font.setPixelSize(11);
    form->setFont(font);
}

void setUpGrid(QTableWidget* grid) {
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->horizontalHeader()->setStyleSheet(
        "QHeaderView::section { background-color: rgb(128, 128, 128); color: white;"
        " padding-left: 2px; padding-top: 2px; }");
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
}

namespace {

class KeyRule : public QObject {
public:
    KeyRule(QObject* parent, std::function<std::optional<char>(char)> rule)
        : QObject(parent), rule_(std::move(rule)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.size() != 1 || text[0].isNull() || text[0] < QChar(0x20) || text[0] == QChar(0x7F))
            return false;  // control keys (backspace, arrows, Enter) pass
        const QChar typed = text[0];
        const std::optional<char> taken =
            typed.unicode() < 0x80 ? rule_(char(typed.unicode())) : std::nullopt;
        if (!taken) return true;
        if (*taken == char(typed.unicode())) return false;
        // The replacement goes in as if it had been typed.
        QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(), QString(QChar(*taken)));
        QCoreApplication::sendEvent(watched, &replaced);
        return true;
    }

private:
    std::function<std::optional<char>(char)> rule_;
};

}  // namespace

void applyKeyRule(QWidget* field, std::function<std::optional<char>(char)> rule) {
    QWidget* target = field;
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        target = combo->lineEdit();
    target->installEventFilter(new KeyRule(target, std::move(rule)));
}

MyFunctions::ModalResult atCursor(const std::string& text, const char* title,
                                  MyFunctions::TMsgDlgType type,
                                  MyFunctions::TMsgDlgButtons buttons) {
    return MyFunctions::ShowMessageAtCursor(q(text), title, type, buttons);
}

int plainMessage(QWidget* owner, const QString& text, const QString& title, int icon, int buttons) {
    QMessageBox box(QMessageBox::Icon(icon), title, text, QMessageBox::StandardButtons(buttons),
                    owner);
    platform::desktop::setFormClassName(&box, MyFunctions::kMessageFormClass);
    return box.exec();
}

int runModal(QDialog* dialog) {
    QWidget* front = MyFunctions::MainForm();
    MyFunctions::SetMainForm(dialog);
    const int result = dialog->exec();
    MyFunctions::SetMainForm(front);
    return result;
}

void centreOn(QWidget* dialog, const QWidget* on) {
    const QRect frame = on->geometry();
    dialog->move(frame.left() + tooldialog::roundHalfEven(frame.width() - dialog->width(), 2),
                 frame.top() + tooldialog::roundHalfEven(frame.height() - dialog->height(), 2));
}

}  // namespace substro
