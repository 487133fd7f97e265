// Keepwise_slave's dialog in real windows: in this test program for the list, the migration and
// what Apply and Cancel leave for the save macro, and as the macro starts it (with its key, after
// writing hs.dat).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTableView>
#include <QTest>

#include "keepwise_form.h"
#include "myfunctions/settings.h"
#include "outlookbtn/outlookbtn.h"
#include "testing/display.h"
#include "testing/small_disk.h"
#include "testing/tool_dialog_driver.h"
#include "testing/tool_form.h"
#include "testing/window_check.h"

using namespace tool_session;
using namespace std::chrono_literals;
using MyFunctions::ReadRegInteger;
using MyFunctions::WriteRegBool;
using testing_support::answerNextMessage;
using testing_support::Scratch;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

const ToolFiles kKeepwise{KEEPWISE_SLAVE_PROGRAM, "", ""};
const char* const kKey = "Tessa\\Keepwise";

// Started with its key, as the save macro starts it.
struct OpenForm : ToolFormUnderTest<keepwise::OptionFormTB> {
    explicit OpenForm(Session& session) : ToolFormUnderTest(session, {"Keepwise"}) {}
    QString cell(int row, int column) const {
        return (*this)->documents->index(row, column).data().toString();
    }
    void clickRow(int row) const {
        QTableView* grid = (*this)->StringGrid1;
        const QRect rect = grid->visualRect((*this)->documents->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    }
};

std::filesystem::path handBack(const Session& session) {
    return session.scratch().temp() / "hs.dat";
}

}  // namespace

// Filtered to the unsaved documents, the second one shown is migrated with the mouse and applied:
// the macro finds exactly that status changed and the abort flag false.
TEST(KeepwiseForm, MigrateAndApplyHandTheStatusBack) {
    Session session({});
    const std::string a = session.scratch().write("P1/a.CATPart", "x").string();
    const std::string b = session.scratch().write("P1/b.CATPart", "x").string();
    const std::string before = "a.CATPart;modified;yes;none;d;" + a + "\r\n" +
                               "s.CATPart;saved;yes;none;d;" + a + "\r\n" +
                               "b.CATPart;modified;yes;none;d;" + b + "\r\n";
    session.scratch().write("temp/hs.dat", before);
    OpenForm open(session);
    EXPECT_EQ(open->windowTitle(), "Keepwise");
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 1);
    EXPECT_EQ(open->documents->rowCount(), 3);
    EXPECT_TRUE(open->MigrateAllBtn->isEnabled());
    EXPECT_FALSE(open->PDFBtn->isEnabled());

    QTest::mouseClick(open->FilterModBtn, Qt::LeftButton);
    ASSERT_EQ(open->documents->rowCount(), 2);
    open.clickRow(1);
    EXPECT_EQ(open.cell(1, 0), "b.CATPart");
    ASSERT_TRUE(open->MigrateBtn->isEnabled());
    QTest::mouseClick(open->MigrateBtn, Qt::LeftButton);
    EXPECT_EQ(open.cell(1, 1), "new");
    open.apply()->click();
    ASSERT_TRUE(testing_support::waitUntilEnded(*open));

    std::string after = before;
    after.replace(after.find("b.CATPart;modified"), 18, "b.CATPart;new");
    EXPECT_EQ(Scratch::read(handBack(session)), after);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 0);
    EXPECT_TRUE(stored(kKey, "Top"));
    EXPECT_TRUE(stored(kKey, "Width"));
}

// The warning is the only question: Cancel keeps the dialog open with nothing written, Yes
// applies.
TEST(KeepwiseForm, WarningCancelKeepsTheDialogYesApplies) {
    Session session({});
    const auto file = session.scratch().write("P1/ro.CATPart", "x");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    const std::string before = "ro.CATPart;modified;yes;someone;d;" + file.string() + "\r\n";
    session.scratch().write("temp/hs.dat", before);
    OpenForm open(session);
    EXPECT_EQ(open.cell(0, 2), "write-protected");

    auto first = answerNextMessage("Cancel");
    open.apply()->click();
    ASSERT_TRUE(first->shown);
    EXPECT_EQ(first->title, "Tessa");
    EXPECT_EQ(first->text.toStdString(),
              "One or more documents are modified but write protected and will not be saved!");
    EXPECT_EQ(open->state(), tooldialog::DialogState::Open);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 1);
    EXPECT_EQ(Scratch::read(handBack(session)), before);

    auto second = answerNextMessage("Yes");
    open.apply()->click();
    ASSERT_TRUE(second->shown);
    ASSERT_TRUE(testing_support::waitUntilEnded(*open));
    EXPECT_EQ(Scratch::read(handBack(session)), before);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 0);
}

// Cancel: the list is gone, the abort flag stays true, the options are stored all the same.
TEST(KeepwiseForm, CancelDeletesTheListAndStoresTheOptions) {
    Session session({});
    WriteRegBool(kKey, "DoPDF", true);
    const auto drawing = session.scratch().write("P1/A.CATDrawing", "x");
    session.scratch().write("temp/hs.dat",
                            "A.CATDrawing;modified;yes;none;d;" + drawing.string() + "\r\n");
    OpenForm open(session);
    ASSERT_TRUE(open->PDFBtn->isEnabled());
    EXPECT_TRUE(open->doPDF());
    QTest::mouseClick(open->PDFBtn, Qt::LeftButton);
    EXPECT_FALSE(open->doPDF());
    open->NoOwnerHint->setChecked(false);
    open->DoOpenDoc->setChecked(false);
    QTest::keyClick(open->StringGrid1, Qt::Key_Escape);
    ASSERT_TRUE(testing_support::waitUntilEnded(*open));

    EXPECT_FALSE(std::filesystem::exists(handBack(session)));
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 1);
    EXPECT_EQ(ReadRegInteger(kKey, "DoPDF", -1), 0);
    EXPECT_EQ(ReadRegInteger(kKey, "OwnerChangeHint", -1), 0);
    EXPECT_EQ(ReadRegInteger(kKey, "ProtectionHint", -1), 1);
    EXPECT_EQ(ReadRegInteger(kKey, "DoOpenDoc", -1), 0);
}

// Without a list the dialog says which file it missed, once it stands on the screen; Apply then
// only ends it.
TEST(KeepwiseForm, MissingListIsNamedAndApplyOnlyEnds) {
    Session session({});
    auto seen = answerNextMessage("OK");
    OpenForm open(session);
    ASSERT_TRUE(testing_support::waitUntil([&] { return seen->shown; }));
    EXPECT_TRUE(seen->text.contains(QString::fromStdString(handBack(session).string())))
        << seen->text.toStdString();
    EXPECT_EQ(open->documents->rowCount(), 1);
    EXPECT_FALSE(open->MigrateBtn->isEnabled());
    EXPECT_FALSE(open->MigrateAllBtn->isEnabled());
    open.apply()->click();
    ASSERT_TRUE(testing_support::waitUntilEnded(*open));
    EXPECT_FALSE(std::filesystem::exists(handBack(session)));
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 0);
}

// As the macro starts it: Escape cancels; without the launcher the tool ends at its first
// activation, leaving the list and writing nothing but the abort flag.
TEST(KeepwiseSession, EscapeCancelsAndNoLauncherEndsAtOnce) {
    Session session({kKeepwise});
    ASSERT_TRUE(session.startLauncher());
    const std::string list = "a.CATPart;saved;yes;none;d;/nowhere/a.CATPart\r\n";
    session.scratch().write("temp/hs.dat", list);
    auto tool = session.startTool("Keepwise_slave", {"Keepwise"});
    const auto dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(activateAndWait(dialog));
    platform::desktop::postKey(dialog, kEscape);
    ASSERT_EQ(tool->wait(10s), 0);
    EXPECT_FALSE(std::filesystem::exists(handBack(session)));
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 1);

    resetProductRoot("");
    session.stopLauncher();
    session.scratch().write("temp/hs.dat", list);
    WriteRegBool("Tessa", "UserAbort", false);
    auto alone = session.startTool("Keepwise_slave", {"Keepwise"});
    ASSERT_EQ(alone->wait(10s), 0);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 1);
    EXPECT_EQ(Scratch::read(handBack(session)), list);
    EXPECT_FALSE(stored(kKey, "Top"));
    EXPECT_FALSE(stored(kKey, "DoPDF"));
}

// Each status icon has a cell as large as itself, inside the grid's visible area.
TEST(KeepwiseForm, StatusIconsShowWhole) {
    Session session({});
    const std::string a = session.scratch().write("P1/a.CATPart", "x").string();
    session.scratch().write("temp/hs.dat", "a.CATPart;modified;yes;none;d;" + a +
                                               "\r\nb.CATPart;new;yes;none;d;/gone/b.CATPart\r\n");
    OpenForm open(session);
    QTableView* grid = open->StringGrid1;
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const QModelIndex index = open->documents->index(row, keepwise::OptionFormTB::kIconColumn);
        const QImage icon = index.data(Qt::DecorationRole).value<QImage>();
        ASSERT_FALSE(icon.isNull());
        const QRect cell = grid->visualRect(index);
        EXPECT_GE(cell.width(), icon.width());
        EXPECT_GE(cell.height(), icon.height());
        EXPECT_LT(cell.right(), grid->viewport()->width());
    }
}

// However long the system writes its dates and the users' names are, the grid shows its texts
// whole: a text column is as wide as its texts need.
TEST(KeepwiseForm, LongDatesAndOwnersShowWhole) {
    Session session({});
    const std::string a = session.scratch().write("P1/a.CATPart", "x").string();
    session.scratch().write("temp/hs.dat",
                            "a.CATPart;saved;write-protected;Maximilian.Schwarzenberger;"
                            "05.03.2024 14:22:10;" +
                                a + "\r\n");
    OpenForm open(session);
    EXPECT_EQ(open.cell(0, 4), "05.03.2024 14:22:10");
    EXPECT_EQ(testing_support::clippedTexts(&*open), std::vector<std::string>{});
}

// The window walk: the dialog with a list as the save macro writes it (designations of the suite,
// drawings among them, the system's dates), and each of its messages.
TEST(Walk, KeepwiseWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    // On a file system of its own, which turns read-only before Apply hands the statuses back.
    testing_support::SmallDisk disk(session.scratch().temp(), 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    {
        // The list that cannot be read, said once the dialog stands.
        auto missing = answerNextMessage("OK");
        OpenForm open(session);
        ASSERT_TRUE(testing_support::waitUntil([&] { return missing->shown; }));
    }
    std::string list;
    const char* const names[] = {"1234L+001+SHAFT+230101.CATPart",
                                 "1234L+001+GEARBOX HOUSING LEFT+230101.CATProduct",
                                 "1235L+002+BEARING SEAT+230101.CATPart",
                                 "1235L+002+BEARING SEAT+230101.CATDrawing",
                                 "Part7.CATPart",
                                 "Product3.CATProduct"};
    int i = 0;
    for (const char* name : names) {
        const auto file = session.scratch().write("P1/" + std::string(name), "x");
        if (i == 0) std::filesystem::permissions(file, std::filesystem::perms::owner_read);
        list += std::string(name) + (i % 3 == 2 ? ";saved;yes;" : ";modified;yes;") +
                (i == 1 ? "Maximilian.Schwarzenberger" : "none") + ";05.03.2024 14:22:10;" +
                file.string() + "\r\n";
        ++i;
    }
    list += "1236L+001+COVER+230101.CATPart;modified;yes;none;;/gone/cover.CATPart\r\n";
    session.scratch().write("temp/hs.dat", list);
    OpenForm open(session);
    ASSERT_EQ(open->documents->rowCount(), 7);

    // The warning about the write-protected and the other owner's documents, cancelled, then
    // answered where the statuses cannot be handed back.
    auto warning = answerNextMessage("Cancel");
    open.apply()->click();
    ASSERT_TRUE(warning->shown);
    ASSERT_TRUE(disk.makeReadOnly()) << disk.why();
    auto yes = std::make_shared<testing_support::SeenMessage>();
    auto failed = std::make_shared<testing_support::SeenMessage>();
    testing_support::whenModalShows<QMessageBox>([yes, failed](QMessageBox* box) {
        // The warning, then the statuses that cannot be handed back.
        testing_support::keepAndAnswer(box, "Yes", *yes);
        testing_support::whenModalShows<QMessageBox>(
            [failed](QMessageBox* next) { testing_support::keepAndAnswer(next, "OK", *failed); });
    });
    open.apply()->click();
    EXPECT_TRUE(yes->shown);
    ASSERT_TRUE(testing_support::waitUntil([&] { return failed->shown; }));
    EXPECT_TRUE(failed->text.startsWith("The statuses cannot be handed back"))
        << failed->text.toStdString();
}
