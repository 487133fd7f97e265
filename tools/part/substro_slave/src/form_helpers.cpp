/*
 * Holds the look and behaviour shared by the forms: colours, grid set-up, field checks with their
 * message, and modal display. The two field checks return true for acceptable text and otherwise
 * go through refuse, which marks the field and tells the user. Sizes and positions are taken from
 * the widgets at the time of the call, so titles and dialog sizes must be set beforehand.
 */
#include "form_helpers.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <algorithm>

#include "myfunctions/colors.h"
#include "tooldialog/placement.h"

namespace substro {

QColor editColour() {
    return MyFunctions::WindowsColor(0xF5F7F4);
}

QColor errorColour() {
    return MyFunctions::WindowsColor(0x5151FF);
}

// Changes a copy of the field's palette and gives it back, so its other colours stay. A colour set
// here takes precedence over the one inherited from styleForm.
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
    // Without this a form used as a child widget would not paint its own Window colour.
    form->setAutoFillBackground(true);
    QFont font("Tahoma");
    // A size in pixels does not grow with the font resolution of the screen, unlike one in points.
    font.setPixelSize(11);
    form->setFont(font);
}

void setUpGrid(QTableWidget* grid) {
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A selected row would turn every title bold, wider than its column.
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setStyleSheet(
        "QHeaderView::section { background-color: rgb(128, 128, 128); color: white;"
        " padding-left: 2px; padding-top: 2px; }");
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells change only through code, not by typing.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A right click only emits customContextMenuRequested; the owner of the grid has to connect it
    // to show a menu.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
}

// Columns are widened but never narrowed: one of 50 with a title needing 72 becomes 72, one of 120
// stays. Hidden columns are skipped, since setting a width is pointless while they are not shown.
void fitTitles(QTableWidget* grid, int columns) {
    for (int c = 0; c < columns; ++c)
        if (!grid->isColumnHidden(c))
            grid->setColumnWidth(
                c, std::max(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c)));
}

namespace {

bool refuse(QWidget* field, const char* message) {
    // Coloured before the message, so the field is already marked while the user reads it. The
    // colour is not reset here afterwards.
    setFieldColour(field, errorColour());
    atCursor(message, "Material Management", MyFunctions::mtInformation);
    return false;
}

}  // namespace

bool fieldHolds(QWidget* field, const QString& text, const QString& programText,
                const MyFunctions::KeyRule& rule, const char* message) {
    if (MyFunctions::EnteredTextFollowsKeyRule(text.toStdString(), programText.toStdString(), rule))
        return true;
    return refuse(field, message);
}

bool fitsRecordField(QWidget* field, const QString& text, const char* message) {
    if (MyFunctions::FitsRecordField(text.toStdString())) return true;
    return refuse(field, message);
}

MyFunctions::ModalResult atCursor(const std::string& text, const char* title,
                                  MyFunctions::TMsgDlgType type,
                                  MyFunctions::TMsgDlgButtons buttons,
                                  MyFunctions::TMsgDlgButtons defaultButton) {
    return MyFunctions::ShowMessageAtCursor(q(text), title, type, buttons, 0, defaultButton);
}

// The dialog is the main form while it runs, and the previous one is put back afterwards. Nested
// calls therefore unwind in the right order, each restoring the form it found.
int runModal(QDialog* dialog) {
    QWidget* front = MyFunctions::MainForm();
    MyFunctions::SetMainForm(dialog);
    const int result = dialog->exec();
    MyFunctions::SetMainForm(front);
    return result;
}

// Half the difference in size is the offset. A dialog 400 wide on a form 300 wide gets -50 and
// sticks out equally on both sides.
void centreOn(QWidget* dialog, const QWidget* on) {
    const QRect frame = on->geometry();
    dialog->move(frame.left() + tooldialog::roundHalfEven(frame.width() - dialog->width(), 2),
                 frame.top() + tooldialog::roundHalfEven(frame.height() - dialog->height(), 2));
}

}  // namespace substro
