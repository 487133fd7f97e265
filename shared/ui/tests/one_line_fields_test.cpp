// Every line edit of a program holds one line, entered as the user enters it: fields without a
// rule of their own, those of combo and spin boxes and of Qt's file dialog, and fields whose form
// gave them a validator or a maximum length.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>

#include "myfunctions/key_rule_field.h"
#include "qt_app.h"
#include "testing/one_line_fields.h"
#include "testing/user_input.h"
#include "testing/wait.h"

using testing_support::InputPath;

namespace one_line_test {

const InputPath kPastes[] = {InputPath::CtrlV, InputPath::ShiftInsert, InputPath::MiddleButton,
                             InputPath::ContextMenu, InputPath::Drop};

// A tolerance: digits and "."; "," becomes ".".
std::string decimal(char32_t c) {
    if (c == ',') return ".";
    if ((c >= '0' && c <= '9') || c == '.') return std::string(1, char(c));
    return {};
}

struct Fields {
    QApplication& app = testApplication();
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    QComboBox* combo = new QComboBox(&window);
    QLineEdit* digits = new QLineEdit(&window);  // the form's own validator
    QSpinBox* spin = new QSpinBox(&window);
    Fields() {
        edit->setObjectName("edit");
        combo->setObjectName("combo");
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        digits->setObjectName("digits");
        digits->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), digits));
        spin->setObjectName("spin");
        spin->setRange(0, 100000);
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* field : {static_cast<QWidget*>(edit), static_cast<QWidget*>(combo),
                               static_cast<QWidget*>(digits), static_cast<QWidget*>(spin)})
            layout->addWidget(field);
        window.resize(320, 160);
        window.show();
    }
};

}  // namespace one_line_test

using namespace one_line_test;

TEST(OneLineFields, EveryPasteIntoAFieldWithoutRuleLeavesOutTheControlCharacters) {
    Fields form;
    for (QWidget* field : {static_cast<QWidget*>(form.edit), static_cast<QWidget*>(form.combo)})
        for (InputPath path : kPastes) {
            SCOPED_TRACE(field->objectName().toStdString() + " " +
                         testing_support::inputPathName(path));
            form.edit->setText("7");
            form.combo->setEditText("7");
            ASSERT_TRUE(testing_support::enterText(field, "A\tB\r\nC;D\u0001E\u2028F\n", path));
            const QString text = field == form.edit ? form.edit->text() : form.combo->currentText();
            EXPECT_EQ(text, "7ABC;DEF");
        }
}

TEST(OneLineFields, TheFormsValidatorJudgesTheTextWithoutItsLineBreaks) {
    Fields form;
    for (InputPath path : kPastes) {
        SCOPED_TRACE(testing_support::inputPathName(path));
        form.digits->setText("1");
        ASSERT_TRUE(testing_support::enterText(form.digits, "5000\r\n", path));
        EXPECT_EQ(form.digits->text(), "15000");
        // What the validator refuses stays out as before.
        ASSERT_TRUE(testing_support::enterText(form.digits, "2;3", path));
        EXPECT_EQ(form.digits->text(), "15000");
    }
    form.spin->clear();
    ASSERT_TRUE(testing_support::pasteWithCtrlV(form.spin, "\t42\n"));
    EXPECT_EQ(form.spin->text(), "42");
}

// The rule sees the whole paste; then the field's maximum length cuts what it took.
TEST(OneLineFields, TheMaximumLengthCutsWhatTheRulesTook) {
    Fields form;
    form.edit->setMaxLength(6);
    MyFunctions::SetKeyRule(form.combo, decimal);
    form.combo->lineEdit()->setMaxLength(6);
    for (InputPath path : kPastes) {
        SCOPED_TRACE(testing_support::inputPathName(path));
        form.edit->clear();
        ASSERT_TRUE(testing_support::enterText(form.edit, "\t\t\t\t\t\tabcdefgh", path));
        EXPECT_EQ(form.edit->text(), "abcdef");
        form.combo->setEditText("");
        ASSERT_TRUE(testing_support::enterText(form.combo, "x1,x2x3x4x5x6x7", path));
        EXPECT_EQ(form.combo->currentText(), "1.2345");
    }
}

// Text the program puts in stays as it is; the completer offers no entry with a control
// character.
TEST(OneLineFields, TheProgramsTextStaysAndTheCompleterOffersOneLineEntries) {
    Fields form;
    form.edit->setText("a\tb");
    EXPECT_EQ(form.edit->text(), "a\tb");
    form.combo->addItems({"a\tb", "ab"});
    form.combo->setCurrentIndex(0);
    EXPECT_EQ(form.combo->currentText(), "a\tb");
    form.combo->setEditText("");
    ASSERT_TRUE(testing_support::typeKeys(form.combo, "a"));
    EXPECT_EQ(form.combo->currentText(), "ab");
}

// Qt's own dialogs: the file dialog's name field.
TEST(OneLineFields, TheFileDialogsNameFieldHoldsOneLine) {
    testApplication();
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    ASSERT_TRUE(testing_support::waitUntil([&] { return dialog.isVisible(); }));
    const std::vector<QString> walked = testing_support::expectFieldsHoldOneLine(&dialog);
    EXPECT_FALSE(walked.empty());
}
