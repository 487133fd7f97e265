// The input harness against plain Qt fields: whatever way it enters a text, the field gets it as
// a user's input (the field's own signals for user edits fire), and nothing else happens.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "testing/display.h"
#include "testing/forms.h"
#include "testing/user_input.h"

using testing_support::InputPath;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

struct Window {
    QApplication& app = testing_support::testApplication();
    QWidget form;
    QLineEdit* edit = new QLineEdit(&form);
    QComboBox* combo = new QComboBox(&form);
    QStringList edited;  // what textEdited reported: only the user's edits

    Window() {
        combo->setEditable(true);
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(edit);
        layout->addWidget(combo);
        form.resize(300, 100);
        QObject::connect(edit, &QLineEdit::textEdited, [this](const QString& t) { edited << t; });
        form.show();
    }
};

const InputPath kPaths[] = {InputPath::Typed,        InputPath::CtrlV,       InputPath::ShiftInsert,
                            InputPath::MiddleButton, InputPath::ContextMenu, InputPath::Drop};

}  // namespace

TEST(UserInput, EveryPathPutsTheTextIntoALineEditAsTheUsersEdit) {
    Window window;
    for (InputPath path : kPaths) {
        SCOPED_TRACE(testing_support::inputPathName(path));
        window.edit->clear();
        window.edited.clear();
        ASSERT_TRUE(testing_support::enterText(window.edit, "Ab;1 x+Z", path));
        EXPECT_EQ(window.edit->text(), "Ab;1 x+Z");
        ASSERT_FALSE(window.edited.isEmpty());
        EXPECT_EQ(window.edited.back(), "Ab;1 x+Z");
    }
}

TEST(UserInput, EveryPathReachesAnEditableComboBox) {
    Window window;
    for (InputPath path : kPaths) {
        SCOPED_TRACE(testing_support::inputPathName(path));
        window.combo->setEditText("");
        ASSERT_TRUE(testing_support::enterText(window.combo, "Q-7", path));
        EXPECT_EQ(window.combo->currentText(), "Q-7");
    }
}

TEST(UserInput, KeysWithModifiersAndCharactersWithoutAKey) {
    Window window;
    bool returned = false;
    QObject::connect(window.edit, &QLineEdit::returnPressed, [&] { returned = true; });
    window.edit->setText("abc");
    ASSERT_TRUE(testing_support::pressKey(window.edit, Qt::Key_Backspace));
    EXPECT_EQ(window.edit->text(), "ab");
    ASSERT_TRUE(testing_support::pressKey(window.edit, Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(window.edit->selectedText(), "ab");
    ASSERT_TRUE(testing_support::pressKey(window.edit, Qt::Key_Return));
    EXPECT_TRUE(returned);
    // A control character has no key: the call fails and types nothing.
    EXPECT_NONFATAL_FAILURE(testing_support::typeKeys(window.edit, "x\ny"), "no key types");
    EXPECT_EQ(window.edit->text(), "ab");
}
