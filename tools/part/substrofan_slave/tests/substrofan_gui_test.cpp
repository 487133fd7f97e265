// Substrofan_slave's window in real windows: in this test program for the list, the filter and
// the macros CATIA receives, and as its macro starts it (with its key, after writing hs.dat).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "myfunctions/settings.h"
#include "substrofan_form.h"
#include "testing/display.h"
#include "testing/one_line_fields.h"
#include "testing/tool_form.h"
#include "tooldialog/walk.h"

using namespace tool_session;
using namespace std::chrono_literals;
using MyFunctions::ReadRegInteger;
using testing_support::answerNextMessage;
namespace desktop = platform::desktop;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

const ToolFiles kSubstrofan{SUBSTROFAN_SLAVE_PROGRAM, "", ""};

const char* const kHandBack =
    "Gearbox\r\n"
    "A-100+01 Housing;Steel;7,85; \r\n"
    "B-200 Cover;None;0;#6a> not loaded\r\n"
    "A-100+01 Housing;Steel;7,85; \r\n"
    "C-300 Shaft;Alu;2,7; \r\n"
    "D-400 Pin;;;#2> no material\r\n"
    "X\"1 Nut;Steel;7,85;#6a> not loaded\r\n";

std::string line5(const QJsonObject& macro) {
    const std::string content = macro.value("content").toString().toStdString();
    size_t start = 0;
    for (int i = 0; i < 4; ++i)
        start = content.find("\r\n", start) + 2;
    return content.substr(start, content.find("\r\n", start) - start);
}

// Started with its key, as its macro starts it.
struct OpenForm : ToolFormUnderTest<substrofan::Form1> {
    explicit OpenForm(Session& session) : ToolFormUnderTest(session, {"Substrofan"}) {}
};

}  // namespace

TEST(SubstrofanForm, ListFilterAndHintCounter) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    OpenForm open(session);
    EXPECT_EQ(open->ProductLabel->text(), " Gearbox");
    EXPECT_EQ(open->Grid->rowCount(), 5);
    EXPECT_EQ(open->Grid->currentRow(), 0);
    EXPECT_EQ(open->HintsCounter->text(), "3");
    EXPECT_EQ(open->HintsCounter->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(open->HintsCounter->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 1);

    open->FilterBtn->click();
    EXPECT_TRUE(open->FilterHintsItem->isChecked());
    EXPECT_EQ(open->Grid->rowCount(), 3);
    EXPECT_EQ(open->Grid->item(0, 0)->text(), "B-200 Cover");
    open->FilterHintsItem->trigger();  // the menu item switches it off again
    EXPECT_FALSE(open->FilterHintsItem->isChecked());
    EXPECT_EQ(open->Grid->rowCount(), 5);

    session.scratch().write("temp/hs.dat", "Gearbox\r\nA-100 Housing;Steel;7,85; \r\n");
    open->DoHandShakeFileClick();
    EXPECT_EQ(open->HintsCounter->text(), "0");
    EXPECT_EQ(open->HintsCounter->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(open->HintsCaption->palette().color(QPalette::WindowText), QColor(128, 128, 128));
}

// The search field holds one line, whatever is pasted.
TEST(SubstrofanForm, TheSearchFieldHoldsOneLine) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    OpenForm open(session);
    EXPECT_EQ(testing_support::expectFieldsHoldOneLine(&*open).size(), 1u);
}

TEST(SubstrofanForm, SearchBeginsAfterTheCurrentRowAndWraps) {
    Session session({});
    session.scratch().write("temp/hs.dat", kHandBack);
    OpenForm open(session);
    open->SearchEdit->setText("housing");  // row 1 only
    auto seen = answerNextMessage("Yes");
    open->SearchBtn->click();
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->title, "End of list!");
    EXPECT_EQ(seen->text, "Start from the beginning?");
    EXPECT_EQ(open->Grid->currentRow(), 0);

    open->SearchEdit->setText("pin");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(open->SearchEdit, &enter);  // Enter searches, and only that
    EXPECT_EQ(open->Grid->currentRow(), 3);
    EXPECT_TRUE(open->isVisible());

    open->SearchEdit->clear();
    auto empty = answerNextMessage();
    open->SearchBtn->click();
    EXPECT_EQ(empty->text, "Enter search string first!");
    EXPECT_EQ(empty->title, "Search...");
}

// What CATIA gets from Apply Material and Open in New Window: the template with line 5 holding
// the value as a string literal; a value that would break out of it is refused and nothing is
// handed over.
TEST(SubstrofanForm, GeneratedMacrosAsTheHostReceivesThem) {
    Session session({});
    ASSERT_TRUE(session.startCatia());
    session.scratch().write("temp/hs.dat", kHandBack);
    OpenForm open(session);
    const std::string handBack = (session.scratch().temp() / "hs.dat").string();

    open->ApplyMaterialBtn->click();
    ASSERT_EQ(session.waitForMacros(1).size(), 1u);
    EXPECT_EQ(line5(session.macros()[0]), "MatDatei = \"" + handBack + "\"");
    EXPECT_EQ(session.macros()[0].value("path").toString().toStdString(),
              (session.scratch().temp() / "tmp.catscript").string());
    EXPECT_TRUE(open->isVisible());  // the dialog stays open

    const auto quoted = session.scratch().write("Pro\"dukt.mat", kHandBack);
    open->loadListFile(quoted);
    open->ApplyMaterialBtn->click();
    ASSERT_EQ(session.waitForMacros(2).size(), 2u);
    EXPECT_EQ(line5(session.macros()[1]),
              "MatDatei = \"" + session.scratch().root().string() + "/Pro\"\"dukt.mat\"");

    open->Grid->selectRow(4);  // X"1 Nut
    open->OpenInNewWindowClick();
    ASSERT_EQ(session.waitForMacros(3).size(), 3u);
    EXPECT_EQ(line5(session.macros()[2]), "DocToOpen = \"X\"\"1 Nut\"");

    const auto broken = session.scratch().write("a\nb.mat", kHandBack);
    const std::filesystem::path out = session.scratch().path("out");
    std::filesystem::create_directories(out);
    open->loadListFile(broken);
    auto seen = answerNextMessage();
    open->ApplyMaterialBtn->click();
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->title, "Substrofan");
    // Nothing was handed over: the next macro CATIA gets is the one after it.
    open->loadListFile(session.scratch().temp() / "hs.dat");
    open->ApplyMaterialBtn->click();
    ASSERT_EQ(session.waitForMacros(4).size(), 4u);
    EXPECT_EQ(line5(session.macros()[3]), "MatDatei = \"" + handBack + "\"");
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -1), 1);  // never written false
}

// Started as its macro starts it: the dialog shows the hand-back file, Return applies the
// material (the window stays), and closing posts no Escape.
TEST(SubstrofanSession, StartedByKeyHandsOverTheMaterialMacro) {
    Session session({kSubstrofan});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    session.scratch().write("temp/hs.dat", kHandBack);
    auto tool = session.startTool("Substrofan_slave", {"Substrofan"});
    desktop::WindowHandle dialog = session.waitForDialog(*tool, 8s, "TForm1");
    ASSERT_NE(dialog, 0u);
    // One Return once the window has the focus ("Apply Material" is the active control).
    ASSERT_TRUE(activateAndWait(dialog));
    desktop::postKey(dialog, kReturn);
    ASSERT_EQ(session.waitForMacros(1, 10s).size(), 1u);
    EXPECT_EQ(line5(session.macros()[0]),
              "MatDatei = \"" + (session.scratch().temp() / "hs.dat").string() + "\"");
    EXPECT_TRUE(tool->running());
    ASSERT_EQ(session.closeDialogUntilEnded(*tool, "TForm1"), 0);
    EXPECT_EQ(session.settledMacros().size(), 1u);
    EXPECT_TRUE(catia_host::readEvents("key").empty());
    EXPECT_TRUE(stored("Tessa\\Substrofan", "Top"));
}

// The dialog with a product's parts and their hints, its two file dialogs, the search's two
// messages, the refusal of a list whose path would break the macro and the list that cannot be
// saved.
TEST(Walk, SubstrofanWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    const auto handBack = session.scratch().write("temp/hs.dat", kHandBack);
    OpenForm open(session);  // looked at as it opens
    const auto broken = session.scratch().write("a\nb.mat", kHandBack);
    const std::filesystem::path out = session.scratch().path("out");
    std::filesystem::create_directories(out);
    tool_walk::walkMessages({{"no search text",
                              [&] {
                                  open->SearchEdit->clear();
                                  open->SearchBtn->click();
                              }},
                             {"end of list",
                              [&] {
                                  open->SearchEdit->setText("housing");
                                  open->SearchBtn->click();
                              },
                              "No"},
                             {"path breaks the macro",
                              [&] {
                                  open->loadListFile(broken);
                                  open->ApplyMaterialBtn->click();
                              }},
                             {"list not saved", [&] {
                                  // The folder chosen is gone by the time the list is written.
                                  tool_walk::walkFileDialog(
                                      [&] { open->SaveAsTextFileClick(); },
                                      QString::fromStdString((out / "Gearbox.mat").string()),
                                      "Save as text file",
                                      [&] { std::filesystem::remove_all(out); });
                              }}});
    open->loadListFile(handBack);
    tool_walk::walkFileDialog([&] { open->OpenMaterialListClick(); });
}
