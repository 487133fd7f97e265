// The input harness against plain Qt fields: whatever way it enters a text, the field gets it as
// a user's input (the field's own signals for user edits fire), and nothing else happens.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "testing/display.h"
#include "testing/forms.h"
#include "testing/user_input.h"
#include "testing/wait.h"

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

// A click reaches the widget under the point, also in a window without the focus; a right click
// opens the widget's menu, and a click into the menu chooses there.
TEST(UserInput, ClicksAndTheMenuOfARightClick) {
    Window window;
    auto* button = new QPushButton("Press", &window.form);
    window.form.layout()->addWidget(button);
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
    QMenu menu;
    menu.addAction("First");
    QAction* second = menu.addAction("Second");
    QAction* chosen = nullptr;
    QObject::connect(&menu, &QMenu::triggered, [&](QAction* action) { chosen = action; });
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(button, &QWidget::customContextMenuRequested,
                     [&](const QPoint& at) { menu.popup(button->mapToGlobal(at)); });
    ASSERT_TRUE(testing_support::waitUntil([&] { return button->isVisible(); }));

    ASSERT_TRUE(testing_support::clickAt(button, button->rect().center()));
    EXPECT_EQ(pressed, 1);
    ASSERT_TRUE(testing_support::clickAt(button, QPoint(4, 4), Qt::RightButton));
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    ASSERT_TRUE(testing_support::clickAt(&menu, menu.actionGeometry(second).center()));
    EXPECT_EQ(chosen, second);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(pressed, 1);
}
