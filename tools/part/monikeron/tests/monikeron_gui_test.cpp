// Monikeron's dialog in real windows: in this test program for what the controls do, and as the
// launcher starts it for what CATIA receives.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>

#include "monikeron_form.h"
#include "myfunctions/colors.h"
#include "myfunctions/settings.h"
#include "testing/display.h"
#include "testing/one_line_fields.h"
#include "testing/tool_form.h"
#include "testing/user_input.h"
#include "tooldialog/walk.h"

using namespace tool_session;
using namespace std::chrono_literals;
using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegInteger;
using MyFunctions::WriteRegString;
using testing_support::answerNextMessage;
namespace desktop = platform::desktop;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

const ToolFiles kMonikeron = TOOL_FILES(MONIKERON);

using OpenForm = ToolFormUnderTest<monikeron::OptionFormTB>;

}  // namespace

TEST(MonikeronForm, FirstStartAllLevelsNothingTickedNotOnTop) {
    Session session({});
    OpenForm open(session);
    EXPECT_TRUE(open->allLevels()->isChecked());
    EXPECT_FALSE(open->firstLevel()->isChecked());
    monikeron::FormMore* more = open->moreForm();
    for (QCheckBox* box : {more->CBJustAPart, more->CBIgnore, more->CBRecount})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_FALSE(more->EditSeparator->isEnabled());
    // Not kept on top; the window it has for that is the one the form knows as its own.
    EXPECT_TRUE(waitUntil([&] { return !open->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }));
    EXPECT_EQ(open->winId(), open->windowHandle()->winId());
    EXPECT_EQ(more->windowTitle(), "FormMore");
}

// With "Just a part of part name" ticked, an empty separator or position: the message, the edit
// marked red, the More form opened again, and nothing written.
TEST(MonikeronForm, JustAPartWithoutSeparatorOrPositionWritesNothing) {
    struct Case {
        const char* separator;
        const char* position;
        const char* message;
        const char* markedEdit;
    } cases[] = {
        {"", "4", monikeron::kNoSeparator, "EditSeparator"},
        {"-", "", monikeron::kNoPosition, "EditPos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markedEdit);
        Session session({});
        WriteRegBool("Tessa\\xxx", "CBJustAPart", true);
        OpenForm open(session);
        monikeron::FormMore* more = open->moreForm();
        EXPECT_TRUE(more->EditSeparator->isEnabled());
        more->EditSeparator->setText(c.separator);
        more->EditPos->setText(c.position);

        auto seen = answerNextMessage();
        QColor marked;
        bool reopened = false;
        testing_support::whenModalShows<monikeron::FormMore>([&](monikeron::FormMore* shown) {
            reopened = true;
            marked = shown->findChild<QLineEdit*>(c.markedEdit)->palette().color(QPalette::Base);
            shown->close();
        });
        open.apply()->click();
        ASSERT_TRUE(seen->shown);
        EXPECT_EQ(seen->title, "Tessa");
        EXPECT_EQ(seen->text, c.message);
        EXPECT_EQ(seen->icon, QMessageBox::Information);
        EXPECT_TRUE(reopened);
        EXPECT_EQ(marked, QColor(255, 81, 81));
        EXPECT_FALSE(stored("Tessa\\xxx", "RBAllLevels"));
        EXPECT_FALSE(stored("Tessa\\xxx", "InstantStart"));
        EXPECT_TRUE(open->isVisible());
    }
}

// The More form opened with its button shows every caption whole in this desktop's fonts, at
// least at its designed size.
TEST(MonikeronForm, MoreFormShowsItsTextsWhole) {
    Session session({});
    WriteRegBool("Tessa\\xxx", "CBJustAPart", true);
    OpenForm open(session);
    bool shownWhole = false;
    testing_support::whenModalShows<monikeron::FormMore>([&](monikeron::FormMore* shown) {
        EXPECT_GE(shown->width(), 394);
        EXPECT_GE(shown->height(), 159);
        testing_support::expectShownWhole(shown);
        shownWhole = true;
        shown->OKBtn->click();
    });
    ASSERT_TRUE(testing_support::clickButton(&*open, "MoreBtn"));
    EXPECT_TRUE(shownWhole);
}

// The separator and the position take what their keys take however entered, on one line: no
// comma, one digit from 1 to 9.
TEST(MonikeronForm, SeparatorAndPositionKeepTheirRulesWhenPasted) {
    Session session({});
    WriteRegBool("Tessa\\xxx", "CBJustAPart", true);
    OpenForm open(session);
    bool walked = false;
    testing_support::whenModalShows<monikeron::FormMore>([&](monikeron::FormMore* shown) {
        EXPECT_EQ(
            testing_support::expectFieldsHoldOneLine(shown, {"EditSeparator"}, QChar(',')).size(),
            2u);
        shown->EditSeparator->clear();
        EXPECT_TRUE(testing_support::pasteWithCtrlV(shown->EditSeparator, ",_\r\n"));
        shown->EditPos->clear();
        EXPECT_TRUE(testing_support::dropText(shown->EditPos, "0 7"));
        walked = true;
        shown->OKBtn->click();
    });
    ASSERT_TRUE(testing_support::clickButton(&*open, "MoreBtn"));
    ASSERT_TRUE(walked);
    EXPECT_EQ(open->moreForm()->EditSeparator->text(), "_");
    EXPECT_EQ(open->moreForm()->EditPos->text(), "7");
    open.apply()->click();
    EXPECT_EQ(ReadRegString("Tessa\\xxx", "EditSeparator", ""), "_");
    EXPECT_EQ(ReadRegInteger("Tessa\\xxx", "EditPos", -1), 7);
}

TEST(MonikeronForm, StoredPositionZeroShowsAndWritesOne) {
    Session session({});
    WriteRegInteger("Tessa\\xxx", "EditPos", 0);
    OpenForm open(session);
    EXPECT_EQ(open->moreForm()->EditPos->text(), "1");
    open.apply()->click();
    EXPECT_EQ(ReadRegInteger("Tessa\\xxx", "EditPos", -1), 1);
    EXPECT_EQ(ReadRegInteger("Tessa\\xxx", "RBAllLevels", -1), 1);
}

TEST(MonikeronForm, ZephornTicksIgnoreAgainAfterItWasUntickedAndApplied) {
    Session session({});
    WriteRegString("Tessa", "CustomerID", "zephorn");
    {
        OpenForm open(session);
        QCheckBox* ignore = open->moreForm()->CBIgnore;
        EXPECT_TRUE(ignore->isChecked());
        ignore->click();
        open.apply()->click();
        EXPECT_EQ(ReadRegInteger("Tessa\\xxx", "CBIgnore", -1), 0);
    }
    OpenForm again(session);
    EXPECT_TRUE(again->moreForm()->CBIgnore->isChecked());
}

// InstantStart applied: the next start by the launcher hands CATIA the macro at once and ends,
// without showing a form.
TEST(MonikeronSession, InstantStartHandsOverTheMacroWithoutAForm) {
    Session session({kMonikeron});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    auto first = session.startTool("Monikeron", {"Monikeron"});
    desktop::WindowHandle dialog = session.waitForDialog(*first);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(pressReturnUntil(dialog, [&] { return !first->running(); }));
    ASSERT_EQ(session.settledMacros().size(), 1u);
    EXPECT_EQ(ReadRegInteger("Tessa\\Monikeron", "EditPos", -1), 1);
    session.clearRecord();

    WriteRegBool("Tessa\\Monikeron", "InstantStart", true);  // as ticked and applied
    auto next = session.startTool("Monikeron", {"Monikeron"});
    EXPECT_EQ(session.waitForDialog(*next, 10s), 0u);  // it ended without showing one
    ASSERT_EQ(next->wait(5s), 0);
    const auto macros = session.settledMacros();
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].value("content").toString().toStdString(),
              expectedPlainCopy(kMonikeron.plain));
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 0);
}

// The dialog, its More form, and the refusals of a missing separator and position, after which
// the More form opens again.
TEST(Walk, MonikeronWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    WriteRegBool("Tessa\\xxx", "CBJustAPart", true);
    OpenForm open(session);  // looked at as it opens
    monikeron::FormMore* more = open->moreForm();
    tool_walk::walkWindow<monikeron::FormMore>(
        [&] { testing_support::clickButton(&*open, "MoreBtn"); },
        [](monikeron::FormMore* shown) { shown->OKBtn->click(); });
    const auto missing = [&](const char* separator, const char* position) {
        return [&open, more, separator, position] {
            more->EditSeparator->setText(separator);
            more->EditPos->setText(position);
            // The More form that opens again after the message.
            testing_support::whenModalShows<monikeron::FormMore>(
                [](monikeron::FormMore* shown) { shown->close(); });
            open.apply()->click();
        };
    };
    tool_walk::walkMessages(
        {{"no separator", missing("", "4")}, {"no position", missing("-", "")}});
}
