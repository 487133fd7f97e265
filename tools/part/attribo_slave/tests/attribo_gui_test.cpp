// Attribo_slave's dialog in real windows: in this test program for what the controls do, and as
// its macro starts it (with its key, after writing the part's values) for the Escape that wakes
// the waiting macro.

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <tuple>

#include "attribo_form.h"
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
using MyFunctions::WriteRegString;
namespace desktop = platform::desktop;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

const ToolFiles kAttribo{ATTRIBO_SLAVE_PROGRAM, "", ""};

std::vector<QJsonObject> escapes() {
    std::vector<QJsonObject> keys;
    for (const QJsonObject& key : catia_host::readEvents("key"))
        if (key.value("key").toString() == "Esc" && key.value("type").toString() == "down")
            keys.push_back(key);
    return keys;
}

// Started with its key, as its macro starts it.
struct OpenForm : ToolFormUnderTest<attribo::OptionFormTB> {
    explicit OpenForm(Session& session) : ToolFormUnderTest(session, {"Attribo"}) {}
};

}  // namespace

TEST(AttriboForm, ChosenModelTypeIsStoredAsItsShortText) {
    Session session({});
    WriteRegString("Tessa\\Attribo", "#Tessa_ModelType", "Part Model");
    WriteRegString("Tessa\\Attribo", "#Tessa_Thickness", "2");
    OpenForm open(session);
    EXPECT_EQ(open->CBModelType->currentText(), "Part Model");
    EXPECT_TRUE(open->CBModelType->lineEdit()->isReadOnly());

    open->CBModelType->setCurrentIndex(1);
    emit open->CBModelType->activated(1);
    ASSERT_TRUE(testing_support::waitUntil(
        [&] { return open->CBModelType->currentText() == "Kinematic"; }));
    open->EThickness->setText("1,5");
    open->EDiameter->setText("1,5,2");
    QTest::keyClick(open->EThickness, Qt::Key_A);       // refused
    QTest::keyClick(open->EThickness, Qt::Key_Return);  // applies
    EXPECT_EQ(ReadRegString("Tessa\\Attribo", "#Tessa_ModelType", ""), "Kinematic");
    EXPECT_EQ(ReadRegString("Tessa\\Attribo", "#Tessa_Thickness", ""), "1.5");
    EXPECT_EQ(ReadRegString("Tessa\\Attribo", "#Tessa_Diameter", ""), "1.5,2");
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 0);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 1);  // true at show, never false
}

// Each drop-down list opened with the mouse shows every entry whole, also where the box is
// narrower than its entries or shows only its button.
TEST(AttriboForm, DropDownListsShowEveryEntryWhole) {
    Session session({});
    WriteRegString("Tessa\\Attribo", "UsedMilestone_0", "Design freeze of the second prototype");
    WriteRegString("Tessa\\Attribo", "UsedDate_0", "24.12.2025");
    OpenForm open(session);
    for (QComboBox* box :
         {open->CBModelType, open->CBCommodity, open->CBMilestone, open->CBDueDate}) {
        SCOPED_TRACE(box->objectName().toStdString());
        ASSERT_GT(box->count(), 0);
        // A click on the box's button.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
        QWidget* list = box->view()->window();
        ASSERT_TRUE(testing_support::waitUntil([&] { return list->isVisible(); }));
        QTest::qWait(100);
        const QFontMetrics metrics(box->view()->font());
        for (int i = 0; i < box->count(); ++i) {
            const QRect shown = box->view()->visualRect(box->model()->index(i, 0));
            EXPECT_GE(box->view()->viewport()->width() - 2 * 3,
                      metrics.horizontalAdvance(box->itemText(i)))
                << box->itemText(i).toStdString();
            EXPECT_GE(shown.width(), metrics.horizontalAdvance(box->itemText(i)));
        }
        for (const std::string& cut : testing_support::clippedTexts(list))
            ADD_FAILURE() << cut;
        testing_support::saveWindowPicture(
            list, "window-Attribo " + box->objectName().toStdString() + " list");
        box->hidePopup();
        ASSERT_TRUE(testing_support::waitUntil([&] { return !list->isVisible(); }));
    }
}

// The five dimensions take a number's characters however the user enters them, and Apply writes
// them with their first "," as "."; the model type takes nothing, not even pasted.
TEST(AttriboForm, DimensionsTakeNumbersHoweverEntered) {
    using testing_support::InputPath;
    Session session({});
    WriteRegString("Tessa\\Attribo", "#Tessa_ModelType", "Part Model");
    OpenForm open(session);
    const std::tuple<QLineEdit*, InputPath, const char*, const char*> entered[] = {
        {open->EThickness, InputPath::Typed, "1,5 mm;x", "1,5"},
        {open->EDiameter, InputPath::CtrlV, "2,5;\r\n7", "2,57"},
        {open->ELength, InputPath::MiddleButton, "L=30;", "30"},
        {open->EWidth, InputPath::Drop, "4.5\n", "4.5"},
        {open->EHeight, InputPath::ShiftInsert, "-6e2", "62"},
    };
    for (const auto& [edit, path, text, held] : entered) {
        SCOPED_TRACE(edit->objectName().toStdString() + ", " +
                     testing_support::inputPathName(path));
        ASSERT_TRUE(testing_support::enterText(edit, text, path));
        EXPECT_EQ(edit->text(), held);
    }
    ASSERT_TRUE(testing_support::pasteWithMiddleButton(open->CBModelType, "Info"));
    EXPECT_EQ(open->CBModelType->currentText(), "Part Model");
    ASSERT_TRUE(testing_support::pressKey(open->EThickness, Qt::Key_Return));  // applies
    EXPECT_EQ(ReadRegString("Tessa\\Attribo", "#Tessa_Thickness", ""), "1.5");
    EXPECT_EQ(ReadRegString("Tessa\\Attribo", "#Tessa_Diameter", ""), "2.57");
    EXPECT_EQ(ReadRegString("Tessa\\Attribo", "#Tessa_Length", ""), "30");
    EXPECT_EQ(ReadRegString("Tessa\\Attribo", "#Tessa_Width", ""), "4.5");
    EXPECT_EQ(ReadRegString("Tessa\\Attribo", "#Tessa_Height", ""), "62");
    EXPECT_EQ(ReadRegString("Tessa\\Attribo", "#Tessa_ModelType", ""), "Part Model");
}

// Every field holds one line, whatever is pasted; a milestone pasted with its line break is
// stored without it.
TEST(AttriboForm, EveryFieldHoldsOneLine) {
    Session session({});
    WriteRegString("Tessa\\Attribo", "#Tessa_ModelType", "Part Model");
    OpenForm open(session);
    const std::vector<QString> walked = testing_support::expectFieldsHoldOneLine(&*open);
    for (const char* field : {"CBCommodity", "EMilestone", "EDueDate", "EThickness", "EHeight"})
        EXPECT_NE(std::find(walked.begin(), walked.end(), field), walked.end()) << field;
    open->EMilestone->clear();
    ASSERT_TRUE(testing_support::pasteWithCtrlV(open->EMilestone, "Design freeze\r\n"));
    ASSERT_TRUE(testing_support::pressKey(open->EThickness, Qt::Key_Return));  // applies
    EXPECT_EQ(ReadRegString("Tessa\\Attribo", "#Tessa_Milestone", ""), "Design freeze");
}

TEST(AttriboForm, DueDateColourCaretAndCalendar) {
    Session session({});
    OpenForm open(session);
    QLineEdit* due = open->EDueDate;
    const std::pair<const char*, QColor> colours[] = {
        {"24.12.2025", QColor(244, 247, 245)},
        {"31.02.2024", QColor(255, 81, 81)},
        {"", QColor(255, 81, 81)},
    };
    for (auto [text, colour] : colours) {
        due->setText(text);
        EXPECT_EQ(due->palette().color(QPalette::Base), colour) << text;
    }

    due->setText("24.12.2025");
    // A click into the year (the caret lands after "24.12.20").
    const int x = 4 + due->fontMetrics().horizontalAdvance("24.12.20");
    QTest::mouseClick(due, Qt::LeftButton, {}, QPoint(x, due->height() / 2));
    ASSERT_TRUE(testing_support::waitUntil([&] { return due->hasSelectedText(); }));
    EXPECT_EQ(due->selectedText(), "2025");

    QTest::mouseClick(open->DTPDueDate, Qt::LeftButton);  // opens at today
    ASSERT_TRUE(testing_support::waitUntil([&] { return open->calendar->isVisible(); }));
    testing_support::expectShownWhole(open->calendar, "Attribo calendar");
    EXPECT_EQ(open->calendar->selectedDate(), QDate::currentDate());
    open->calendar->setSelectedDate(QDate(2026, 3, 9));
    emit open->calendar->clicked(QDate(2026, 3, 9));
    EXPECT_EQ(due->text(), "09.03.2026");
    EXPECT_FALSE(open->calendar->isVisible());
}

TEST(AttriboForm, RecentListsAndNarrowFormWithoutMaterial) {
    Session session({});
    for (int i = 0; i < 5; ++i)
        WriteRegString("Tessa\\Attribo", "UsedMilestone_" + std::to_string(i),
                       i == 1 ? "" : "M" + std::to_string(i));
    WriteRegBool("Tessa\\Attribo", "MatExists", false);
    OpenForm open(session);
    // 270 pixels as designed, or what the buttons need in this desktop's fonts; the engineering
    // values out of sight.
    EXPECT_GE(open->width(), 270);
    EXPECT_LT(open->width(), 409);
    EXPECT_FALSE(open->EThickness->isVisible());
    EXPECT_EQ(open->CBMilestone->count(), 4);  // the empty entry is skipped
    open->CBMilestone->setCurrentIndex(2);
    emit open->CBMilestone->activated(2);
    EXPECT_EQ(open->EMilestone->text(), "M3");
    open->EMilestone->setText("M9");
    open->EWidth->setText("7,5");  // out of sight, still written
    open.apply()->click();
    EXPECT_EQ(ReadRegString("Tessa\\Attribo", "#Tessa_Width", ""), "7.5");
    const char* expected[] = {"M0", "M2", "M3", "M4", "M9"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ReadRegString("Tessa\\Attribo", "UsedMilestone_" + std::to_string(i), ""),
                  expected[i]);
}

// Started by its macro with its key: Cancel leaves the macro's values, keeps UserAbort true and
// posts one Escape; without the launcher the tool ends at once and still posts it.
TEST(AttriboSession, CancelAndMissingLauncherBothWakeTheMacroOnce) {
    Session session({kAttribo});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    WriteRegString("Tessa\\Attribo", "#Tessa_Milestone", "P1");
    WriteRegBool("Tessa", "UserAbort", false);  // as a last Apply left it

    auto tool = session.startTool("Attribo_slave", {"Attribo"});
    desktop::WindowHandle dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 1);
    ASSERT_TRUE(activateAndWait(dialog));
    desktop::postKey(dialog, kEscape);  // Cancel
    ASSERT_EQ(tool->wait(10s), 0);
    EXPECT_TRUE(waitUntil([] { return escapes().size() == 1; }));
    EXPECT_EQ(ReadRegString("Tessa\\Attribo", "#Tessa_Milestone", ""), "P1");
    EXPECT_FALSE(stored("Tessa\\Attribo", "UsedMilestone_0"));
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 1);

    session.clearRecord();
    session.stopLauncher();
    auto alone = session.startTool("Attribo_slave", {"Attribo"});
    ASSERT_EQ(alone->wait(10s), 0);
    EXPECT_TRUE(waitUntil([] { return escapes().size() == 1; }));
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 1);
    EXPECT_TRUE(session.settledMacros().empty());
    EXPECT_EQ(escapes().size(), 1u);
}

// The dialog with long recent milestones, its calendar, the narrow dialog of a part without a
// material, and the refusal of a dimension that is no number.
TEST(Walk, AttriboWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    WriteRegString("Tessa\\Attribo", "#Tessa_ModelType", "Part Model");
    WriteRegString("Tessa\\Attribo", "UsedMilestone_0", "Design freeze of the second prototype");
    WriteRegString("Tessa\\Attribo", "UsedDate_0", "24.12.2025");
    {
        OpenForm open(session);  // looked at as it opens
        QTest::mouseClick(open->DTPDueDate, Qt::LeftButton);
        ASSERT_TRUE(testing_support::waitUntil([&] { return open->calendar->isVisible(); }));
        testing_support::expectShownWhole(open->calendar, "Attribo calendar");
        open->calendar->hide();
        // A thickness that came in by a way the key filter does not see.
        tool_walk::walkMessages({{"dimension not a number", [&] {
                                      open->EThickness->setText("1,5 mm");
                                      open.apply()->click();
                                  }}});
    }
    WriteRegBool("Tessa\\Attribo", "MatExists", false);
    OpenForm narrow(session);  // looked at as it opens
}
