// A field's key rule holds on every way a user enters text, entered as the user enters it; the
// program's own texts stay as the program set them. Every line edit holds one line: fields
// without a rule of their own, those of combo and spin boxes and of Qt's file dialog, and fields
// whose form gave them a validator or a maximum length.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QWidget>

#include "myfunctions/key_rule_field.h"
#include "qt_app.h"
#include "testing/one_line_fields.h"
#include "testing/user_input.h"
#include "testing/wait.h"

using MyFunctions::KeyRule;
using testing_support::InputPath;

namespace {

// A tolerance: digits and "."; "," becomes ".".
std::string pointNumber(char32_t c) {
    if (c == ',') return ".";
    if ((c >= '0' && c <= '9') || c == '.') return std::string(1, char(c));
    return {};
}

// A name: letters, digits and "_"; a blank becomes "_", "ä" becomes "AE".
std::string name(char32_t c) {
    if (c == ' ') return "_";
    if (c == U'ä') return "AE";
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
        return std::string(1, char(c));
    return {};
}

struct Form {
    QApplication& app = testApplication();
    QWidget window;
    QLineEdit* edit = new QLineEdit(&window);
    QComboBox* combo = new QComboBox(&window);
    Form() {
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(combo);
        window.resize(320, 90);
        window.show();
    }
};

const InputPath kPaths[] = {InputPath::Typed,        InputPath::CtrlV,       InputPath::ShiftInsert,
                            InputPath::MiddleButton, InputPath::ContextMenu, InputPath::Drop};

}  // namespace

TEST(KeyRuleField, EveryPathTakesWhatTheRuleTakes) {
    Form form;
    MyFunctions::SetKeyRule(form.edit, pointNumber);
    MyFunctions::SetKeyRule(form.combo, pointNumber);
    struct Case {
        const char* entered;
        const char* taken;
    };
    // Typed keys cannot make line breaks: those are pasted and dropped only.
    const Case typedCases[] = {{"0,1x;q", "0.1"}, {"1.5", "1.5"}, {";", ""}};
    const Case pastedCases[] = {{"0,1x;q", "0.1"}, {"2\n5", "25"}, {"\r\n;", ""}};
    for (QWidget* field : {static_cast<QWidget*>(form.edit), static_cast<QWidget*>(form.combo)}) {
        for (InputPath path : kPaths) {
            const auto& cases = path == InputPath::Typed ? typedCases : pastedCases;
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(field->metaObject()->className()) + " " +
                             testing_support::inputPathName(path) + " " + c.entered);
                form.edit->setText("7");
                form.combo->setEditText("7");
                ASSERT_TRUE(testing_support::enterText(field, c.entered, path));
                const QString text =
                    field == form.edit ? form.edit->text() : form.combo->currentText();
                EXPECT_EQ(text, QString("7") + c.taken);
            }
        }
    }
}

TEST(KeyRuleField, TheProgramsTextStaysAsItIsAndTheUsersEditsAroundItAreRuled) {
    Form form;
    MyFunctions::SetKeyRule(form.edit, pointNumber);
    form.edit->setText("±0,1 mm");  // as the macro left it
    EXPECT_EQ(form.edit->text(), "±0,1 mm");
    ASSERT_TRUE(testing_support::pressKey(form.edit, Qt::Key_End));
    ASSERT_TRUE(testing_support::typeKeys(form.edit, "a,5"));
    EXPECT_EQ(form.edit->text(), "±0,1 mm.5");
    ASSERT_TRUE(testing_support::pressKey(form.edit, Qt::Key_Home));
    ASSERT_TRUE(testing_support::pasteWithCtrlV(form.edit, "x2"));
    EXPECT_EQ(form.edit->text(), "2±0,1 mm.5");
    // Entries of the list are the program's too.
    MyFunctions::SetKeyRule(form.combo, pointNumber);
    form.combo->addItems({"0.1", "1;2"});
    form.combo->setCurrentIndex(1);
    EXPECT_EQ(form.combo->currentText(), "1;2");
}

TEST(KeyRuleField, TheCompleterOffersOnlyWhatTheRuleTakes) {
    Form form;
    form.combo->addItems({"1;5", "10", "1,25"});
    MyFunctions::SetKeyRule(form.combo, pointNumber);
    form.combo->setEditText("");
    ASSERT_TRUE(testing_support::typeKeys(form.combo, "1"));
    // The first entry the rule takes completes the typed text; the others are not offered.
    EXPECT_EQ(form.combo->currentText(), "10");
    QCompleter* completer = form.combo->completer();
    ASSERT_NE(completer, nullptr);
    completer->setCompletionPrefix("1");
    EXPECT_EQ(completer->completionCount(), 1);
}

TEST(KeyRuleField, PastedTextConvertedAndPasteKeysSwallowed) {
    Form form;
    MyFunctions::SetKeyRule(form.edit, name, {.rulePastedText = false});
    MyFunctions::SetKeyRule(form.combo, name, {.rulePastedText = true, .pasteKeys = false});
    ASSERT_TRUE(testing_support::typeKeys(form.edit, "a b;c"));
    EXPECT_EQ(form.edit->text(), "a_bc");
    // A paste is converted as typed keys are, less its line breaks; what the rule refuses stays
    // for the field's Apply to clean.
    for (InputPath path :
         {InputPath::CtrlV, InputPath::MiddleButton, InputPath::ContextMenu, InputPath::Drop}) {
        SCOPED_TRACE(testing_support::inputPathName(path));
        form.edit->clear();
        ASSERT_TRUE(testing_support::enterText(form.edit, "ä+b;c\n d", path));
        EXPECT_EQ(form.edit->text(), "AE+b;c_d");
    }
    for (InputPath path : {InputPath::CtrlV, InputPath::ShiftInsert}) {
        SCOPED_TRACE(testing_support::inputPathName(path));
        form.combo->setEditText("");
        ASSERT_TRUE(testing_support::enterText(form.combo, "x", path));
        EXPECT_EQ(form.combo->currentText(), "");
    }
    ASSERT_TRUE(testing_support::pasteWithMiddleButton(form.combo, "a b;c"));
    EXPECT_EQ(form.combo->currentText(), "a_bc");
}

TEST(KeyRuleField, FinalTextChecks) {
    const KeyRule rule = pointNumber;
    EXPECT_TRUE(MyFunctions::FollowsKeyRule("0.15", rule));
    EXPECT_FALSE(MyFunctions::FollowsKeyRule("0,15", rule));  // taken, but not as it is
    EXPECT_FALSE(MyFunctions::FollowsKeyRule("1a", rule));
    EXPECT_FALSE(MyFunctions::FollowsKeyRule("1\n", MyFunctions::TakesEveryCharacter()));
    EXPECT_TRUE(MyFunctions::EnteredTextFollowsKeyRule("1.4301X", "DIN 1.4301", name));
    EXPECT_FALSE(MyFunctions::EnteredTextFollowsKeyRule("1.4301;", "DIN 1.4301", name));
    EXPECT_FALSE(MyFunctions::EnteredTextFollowsKeyRule("a\nb", "a\nb", name));
    EXPECT_EQ(MyFunctions::ApplyKeyRule("0,1x;q\r\n", rule), "0.1");
    EXPECT_EQ(MyFunctions::ApplyKeyRule("ä b", name), "AE_b");
    EXPECT_TRUE(MyFunctions::FitsRecordField("EN 573 AlMg3 +0.1 - anodized"));
    for (const char* text : {"AlMg3;2.66", "Steel\r\n", "a\tb", "x\u2028y"})
        EXPECT_FALSE(MyFunctions::FitsRecordField(text)) << text;
    EXPECT_TRUE(MyFunctions::FitsRecordField("a;b", '~'));
    // A refusal names the first character the field cannot hold.
    EXPECT_EQ(MyFunctions::FirstCharacterNotTaken("0.1;\n", rule), U';');
    EXPECT_EQ(MyFunctions::FirstCharacterNotTaken("AlMg3\t", MyFunctions::TakesEveryCharacter()),
              U'\t');
    EXPECT_FALSE(MyFunctions::FirstCharacterNotTaken("0.15", rule));
    EXPECT_EQ(MyFunctions::FirstControlCharacter("a;b\r\n"), U'\r');
    EXPECT_EQ(MyFunctions::CharacterName(U'\n'), "a line break (LF)");
    EXPECT_EQ(MyFunctions::CharacterName(U'\t'), "a tab");
    EXPECT_EQ(MyFunctions::CharacterName(0x01), "the control character U+0001");
    EXPECT_EQ(MyFunctions::CharacterName(U'\u00e4'), "\"\u00e4\"");
}

namespace {

const InputPath kPastes[] = {InputPath::CtrlV, InputPath::ShiftInsert, InputPath::MiddleButton,
                             InputPath::ContextMenu, InputPath::Drop};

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

}  // namespace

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
    MyFunctions::SetKeyRule(form.combo, pointNumber);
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
