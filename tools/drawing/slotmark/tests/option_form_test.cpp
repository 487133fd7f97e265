// Slotmark's dialog as a real window: the two radio buttons are one choice, whatever pair was
// stored, and Apply writes the pair that the user sees.

#include "option_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <optional>
#include <string>

#include "myfunctions/settings.h"
#include "testing/display.h"
#include "testing/tool_session.h"
#include "testing/window_check.h"

using namespace std::chrono_literals;
using MyFunctions::ReadRegBool;
using MyFunctions::WriteRegBool;
using slotmark::Choice;
using testing_support::waitUntil;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

QApplication& testApplication() {
    static int argc = 1;
    static char name[] = "slotmark_gui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);  // never destroyed
    return *app;
}

// Slotmark's form, started for its options only (the launcher's "Change Options"), whose end
// leaves the test program running.
class Form : public slotmark::OptionFormTB {
public:
    Form() : OptionFormTB({"Slotmark", "OptionStart"}) {}

protected:
    void endProgram() override { hide(); }
};

const char* kToolKey = "Tessa\\Slotmark";

std::string shownAs(std::optional<bool> value) {
    return value ? (*value ? "true" : "false") : "missing";
}

// A click on the button's round indicator, as the user clicks it.
void click(QRadioButton* button) {
    const int middle = button->height() / 2;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(middle, middle));
}

}  // namespace

// Stored pair x the radio button the user clicks (or none) -> the buttons shown, and the pair
// that Apply writes.
TEST(SlotmarkForm, RadioButtonsAreOneChoice) {
    testApplication();
    tool_session::Session session({});
    ASSERT_TRUE(session.startLauncher());

    struct Stored {
        std::optional<bool> with, without;  // nullopt: not stored
        Choice shown;
    } storedPairs[] = {
        {std::nullopt, std::nullopt, Choice::WithHistory},
        {true, false, Choice::WithHistory},
        {false, true, Choice::WithOutHistory},
        {true, true, Choice::WithOutHistory},
        {false, false, Choice::None},
    };
    for (const Stored& stored : storedPairs) {
        for (Choice pick : {Choice::None, Choice::WithHistory, Choice::WithOutHistory}) {
            SCOPED_TRACE(testing::Message() << "stored " << shownAs(stored.with) << "/"
                                            << shownAs(stored.without) << " click " << int(pick));
            tool_session::resetProductRoot("");
            if (stored.with) WriteRegBool(kToolKey, "WithHistory", *stored.with);
            if (stored.without) WriteRegBool(kToolKey, "WithOutHistory", *stored.without);

            Form form;
            form.show();
            ASSERT_TRUE(waitUntil([&] { return form.state() == tooldialog::DialogState::Open; }));
            auto* rbWith = form.findChild<QRadioButton*>("RBWith");
            auto* rbWithOut = form.findChild<QRadioButton*>("RBWithOut");
            ASSERT_TRUE(rbWith && rbWithOut);
            EXPECT_EQ(form.choice(), stored.shown);
            EXPECT_FALSE(rbWith->isChecked() && rbWithOut->isChecked());

            if (pick != Choice::None) click(pick == Choice::WithHistory ? rbWith : rbWithOut);
            const Choice expected = pick != Choice::None ? pick : stored.shown;
            EXPECT_EQ(rbWith->isChecked(), expected == Choice::WithHistory);
            EXPECT_EQ(rbWithOut->isChecked(), expected == Choice::WithOutHistory);

            QTest::mouseClick(form.findChild<QPushButton*>("ApplyBtn"), Qt::LeftButton);
            ASSERT_EQ(form.state(), tooldialog::DialogState::Ended);
            EXPECT_EQ(ReadRegBool(kToolKey, "WithHistory", !(expected == Choice::WithHistory)),
                      expected == Choice::WithHistory);
            EXPECT_EQ(
                ReadRegBool(kToolKey, "WithOutHistory", !(expected == Choice::WithOutHistory)),
                expected == Choice::WithOutHistory);
        }
    }
}

// Clicking back and forth keeps one button checked; Apply writes the last one.
TEST(SlotmarkForm, ClickingBackAndForth) {
    testApplication();
    tool_session::Session session({});
    ASSERT_TRUE(session.startLauncher());
    WriteRegBool(kToolKey, "WithHistory", false);
    WriteRegBool(kToolKey, "WithOutHistory", false);
    Form form;
    form.show();
    ASSERT_TRUE(waitUntil([&] { return form.state() == tooldialog::DialogState::Open; }));
    auto* rbWith = form.findChild<QRadioButton*>("RBWith");
    auto* rbWithOut = form.findChild<QRadioButton*>("RBWithOut");
    for (QRadioButton* button : {rbWithOut, rbWith, rbWith, rbWithOut}) {
        click(button);
        EXPECT_TRUE(button->isChecked());
        EXPECT_NE(rbWith->isChecked(), rbWithOut->isChecked());
    }
    // The dialog's logo is there, as in every tool dialog.
    auto* logo = form.findChild<QLabel*>("Logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_FALSE(logo->pixmap().isNull());
    EXPECT_TRUE(logo->isVisible());

    QTest::mouseClick(form.findChild<QPushButton*>("ApplyBtn"), Qt::LeftButton);
    ASSERT_EQ(form.state(), tooldialog::DialogState::Ended);
    EXPECT_FALSE(ReadRegBool(kToolKey, "WithHistory", true));
    EXPECT_TRUE(ReadRegBool(kToolKey, "WithOutHistory", false));
}

// The dialog with a choice stored; it shows no message of its own.
TEST(Walk, SlotmarkWindows) {
    TESSA_WALK_ONLY();
    testApplication();
    tool_session::Session session({});
    ASSERT_TRUE(session.startLauncher());
    WriteRegBool(kToolKey, "WithHistory", true);
    Form form;
    form.show();
    ASSERT_TRUE(waitUntil([&] { return form.state() == tooldialog::DialogState::Open; }));
    testing_support::expectShownWhole(&form);
    form.close();
}
