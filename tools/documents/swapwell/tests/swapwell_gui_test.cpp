// Swapwell_slave's dialog in real windows: in this test program for the ticks and the answer
// lines, and as the rename macro starts it.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "myfunctions/settings.h"
#include "swapwell_form.h"
#include "testing/display.h"
#include "testing/small_disk.h"
#include "testing/tool_dialog_driver.h"
#include "testing/tool_form.h"
#include "testing/window_check.h"

using namespace tool_session;
using namespace std::chrono_literals;
using MyFunctions::ReadRegInteger;
using MyFunctions::WriteRegBool;
using testing_support::ModalAnswers;
using testing_support::Scratch;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

const ToolFiles kSwapwell{SWAPWELL_SLAVE_PROGRAM, "", ""};
const char* const kKey = "Tessa\\Swapwell";
const char* const kElements =
    "1;Part1\\Body;Pad;Pad.1\r\n2;Part1;Publication;Pub.1\r\n3;Part1\\Body;Pocket;Pocket.1\r\n";

struct OpenForm : ToolFormUnderTest<swapwell::OptionFormTB> {
    explicit OpenForm(Session& session) : ToolFormUnderTest(session, {"Swapwell"}) {}
};

std::string answer(const Session& session) {
    return Scratch::read(session.scratch().temp() / "hs.dat");
}

}  // namespace

// The answers the macro finds after Apply, for the ticks as shown and as changed.
TEST(SwapwellForm, ApplyWritesOneAnswerLinePerElement) {
    struct Case {
        const char* name;
        std::function<void(swapwell::OptionFormTB&)> act;
        const char* expected;
    } cases[] = {
        {"as shown", [](swapwell::OptionFormTB&) {}, "1;\r\n2;skip\r\n3;\r\n"},
        {"none", [](swapwell::OptionFormTB& form) { form.NoneBtn->click(); },
         "1;skip\r\n2;skip\r\n3;skip\r\n"},
        {"space on the first, at once applied",
         [](swapwell::OptionFormTB& form) {
             form.NoneBtn->click();
             form.CheckListBox1->setFocus();
             form.CheckListBox1->setCurrentRow(0);
             QTest::keyClick(form.CheckListBox1, Qt::Key_Space);
         },
         "1;\r\n2;skip\r\n3;skip\r\n"},
        {"space on the publication",
         [](swapwell::OptionFormTB& form) {
             form.CheckListBox1->setFocus();
             form.CheckListBox1->setCurrentRow(1);
             QTest::keyClick(form.CheckListBox1, Qt::Key_Space);
         },
         "1;\r\n2;skip\r\n3;\r\n"},
    };
    for (const Case& c : cases) {
        Session session({});
        session.scratch().write("temp/hs.dat", kElements);
        OpenForm open(session);
        ModalAnswers answers;  // once the application runs, whose timer answers the messages
        EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 1) << c.name;
        EXPECT_EQ(open->ticks(), (std::vector<bool>{true, false, true})) << c.name;
        c.act(*open);
        open.apply()->click();
        ASSERT_TRUE(testing_support::waitUntilEnded(*open)) << c.name;
        EXPECT_EQ(answer(session), c.expected) << c.name;
        EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 0) << c.name;
        EXPECT_TRUE(answers.messages.empty()) << c.name;
    }
}

TEST(SwapwellForm, ClickOnAPublicationSaysItCannotBeRenamed) {
    Session session({});
    session.scratch().write("temp/hs.dat", kElements);
    OpenForm open(session);
    auto seen = testing_support::answerNextMessage("OK");
    QListWidget* names = open->CheckListBox1;
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                      names->visualItemRect(names->item(1)).center());
    ASSERT_TRUE(testing_support::waitUntil([&] { return seen->shown; }));
    EXPECT_EQ(seen->title, "Search and Replace");
    EXPECT_EQ(seen->text, "Publications are not supported!");
    EXPECT_EQ(open->ticks(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(open->ListBox1, (QStringList{"1;", "2;skip", "3;"}));
}

TEST(SwapwellForm, ListsShareTheCurrentRowAndTheScrollPosition) {
    Session session({});
    std::string many;
    for (int i = 1; i <= 60; ++i)
        many += std::to_string(i) + ";Part" + std::to_string(i) + ";Pad;Pad." + std::to_string(i) +
                "\r\n";
    session.scratch().write("temp/hs.dat", many);
    OpenForm open(session);
    QListWidget* lists[] = {open->CheckListBox1, open->ListBox3, open->ListBox2};
    for (QListWidget* leader : lists) {
        for (int row : {7, 42}) {
            leader->setCurrentRow(row);
            for (QListWidget* list : lists)
                EXPECT_EQ(list->currentRow(), row);
        }
        for (int top : {3, 20}) {
            leader->verticalScrollBar()->setValue(top);
            for (QListWidget* list : lists)
                EXPECT_EQ(list->verticalScrollBar()->value(), top);
        }
    }
    EXPECT_EQ(open->CheckListBox1->width(),
              tooldialog::roundHalfEven(4LL * open->Panel->width(), 11));
}

// Cancel: the macro finds an empty file and the abort flag true; the place and size are kept.
TEST(SwapwellForm, CancelEmptiesTheFile) {
    Session session({});
    session.scratch().write("temp/hs.dat", kElements);
    OpenForm open(session);
    QTest::mouseClick(open.button("CancelBtn"), Qt::LeftButton);
    ASSERT_TRUE(testing_support::waitUntilEnded(*open));
    EXPECT_TRUE(std::filesystem::exists(session.scratch().temp() / "hs.dat"));
    EXPECT_EQ(answer(session), "");
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 1);
    for (const char* name : {"Top", "Left", "Width", "Height"})
        EXPECT_TRUE(stored(kKey, name));
}

// As the rename macro starts it: without the launcher it ends at once, the list as it was.
TEST(SwapwellSession, NoLauncherEndsAtOnce) {
    Session session({kSwapwell});
    session.scratch().write("temp/hs.dat", kElements);
    WriteRegBool("Tessa", "UserAbbort", false);
    auto alone = session.startTool("Swapwell_slave", {"Swapwell"});
    ASSERT_EQ(alone->wait(10s), 0);
    EXPECT_EQ(answer(session), kElements);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 1);
    EXPECT_FALSE(stored(kKey, "Top"));
}

// The window walk: the dialog with elements as the rename macro lists them, and each of its
// messages.
TEST(Walk, SwapwellWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    // On a file system of its own, which turns read-only before Apply writes the answer.
    testing_support::SmallDisk disk(session.scratch().temp(), 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    {
        // The list that cannot be read, said once the dialog stands.
        auto missing = testing_support::answerNextMessage("OK");
        OpenForm open(session);
        ASSERT_TRUE(testing_support::waitUntil([&] { return missing->shown; }));
    }
    session.scratch().write(
        "temp/hs.dat",
        "1;1234L+001+GEARBOX HOUSING LEFT+230101\\PartBody;Pad;Bearing seat pad.1\r\n"
        "2;1234L+001+GEARBOX HOUSING LEFT+230101;Publication;Bearing seat axis\r\n"
        "3;1234L+001+GEARBOX HOUSING LEFT+230101\\PartBody;Pocket;Oil drain pocket.1\r\n"
        "4;1234L+001+GEARBOX HOUSING LEFT+230101\\Geometrical Set.1;Plane;Plane.1\r\n");
    OpenForm open(session);
    // A publication cannot be renamed.
    auto publication = testing_support::answerNextMessage("OK");
    QListWidget* names = open->CheckListBox1;
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                      names->visualItemRect(names->item(1)).center());
    ASSERT_TRUE(testing_support::waitUntil([&] { return publication->shown; }));
    // The answer that cannot be handed back.
    ASSERT_TRUE(disk.makeReadOnly()) << disk.why();
    auto failed = testing_support::answerNextMessage("OK");
    open.apply()->click();
    ASSERT_TRUE(testing_support::waitUntil([&] { return failed->shown; }));
    EXPECT_TRUE(failed->text.startsWith("The answer cannot be handed back"))
        << failed->text.toStdString();
}
