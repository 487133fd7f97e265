// Sheetbinder in real windows against the CATIA stand-in and its automation state: in this
// process for the list, the checks and the file dialog, and started as the launcher starts it for
// what CATIA gets and for its size in the real window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileSystemModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include "myfunctions/key_rule_field.h"
#include "myfunctions/settings.h"
#include "sheetbinder_form.h"
#include "sheetbinder_options.h"
#include "testing/display.h"
#include "testing/one_line_fields.h"
#include "testing/tool_dialog_driver.h"
#include "testing/tool_session.h"
#include "tooldialog/walk.h"

using namespace tool_session;
using MyFunctions::ReadRegBool;
using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegInteger;
using MyFunctions::WriteRegString;
using sheetbinder::OptionFormTB;
using testing_support::clickButton;
using testing_support::ModalAnswers;
using testing_support::showToolDialog;
using testing_support::waitUntilEnded;
namespace fs = std::filesystem;
namespace desktop = platform::desktop;

namespace {

const char* kKey = "Tessa\\Sheetbinder";
const QStringList kOptionStart = {"Sheetbinder", "OptionStart"};

QStringList listed(const QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

// The CATIA stand-in with open documents (name and folder), the active one counted from 1.
std::vector<std::string> hostArguments(const Session& session,
                                       const std::vector<std::string>& documents, int active) {
    QJsonArray list;
    for (const std::string& name : documents)
        list.append(QJsonObject{
            {"name", QString::fromStdString(name)},
            {"fullName",
             QString::fromStdString((session.scratch().path("work") / name).string())}});
    const fs::path state = session.scratch().write(
        "state.json", QJsonDocument(QJsonObject{{"documents", list}, {"activeDocument", active}})
                          .toJson()
                          .toStdString());
    return {"--state", state.string()};
}

const std::vector<std::string> kSession = {"Frame.CATDrawing", "A.CATPart", "B.CATProduct"};

}  // namespace

TEST(SheetbinderDialog, ListsOpenPartsAndProductsAndFiltersThem) {
    Session session({});
    ASSERT_TRUE(session.startCatia(hostArguments(session, kSession, 1)));
    ASSERT_TRUE(session.startLauncher());
    ModalAnswers answers;
    auto form = showToolDialog<OptionFormTB>(kOptionStart);
    ASSERT_EQ(form->state(), tooldialog::DialogState::Open);
    EXPECT_EQ(listed(form->ListBox1), (QStringList{"A.CATPart", "B.CATProduct"}));
    EXPECT_EQ(form->openDialogFolder().toStdString(),
              session.scratch().path("work").string() + "/");
    // The filter holds one line, whatever is pasted (the pointed document is never typed).
    EXPECT_EQ(testing_support::expectFieldsHoldOneLine(form.get()).size(), 1u);

    // Enter in the filter box filters; it does not apply.
    form->EditFilter->setFocus();
    QTest::keyClicks(form->EditFilter, "a.cat");
    QTest::keyClick(form->EditFilter, Qt::Key_Return);
    EXPECT_EQ(listed(form->ListBox1), QStringList{"A.CATPart"});
    EXPECT_EQ(form->state(), tooldialog::DialogState::Open);
    ASSERT_TRUE(clickButton(form.get(), "ResetBtn"));
    EXPECT_EQ(listed(form->ListBox1), (QStringList{"A.CATPart", "B.CATProduct"}));
    EXPECT_EQ(form->EditFilter->text(), "a.cat");
    form->EditFilter->clear();
    ASSERT_TRUE(clickButton(form.get(), "FilterBtn"));
    EXPECT_EQ(listed(form->ListBox1).size(), 2);

    // A click picks; a double click picks and applies.
    const QRect second = form->ListBox1->visualItemRect(form->ListBox1->item(1));
    QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(form->EDatei->text(), "B.CATProduct");
    EXPECT_EQ(form->state(), tooldialog::DialogState::Open);
    const QRect first = form->ListBox1->visualItemRect(form->ListBox1->item(0));
    // As the user double-clicks: press and release, then the double click and its release.
    QTest::mouseClick(form->ListBox1->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(form->ListBox1->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseRelease(form->ListBox1->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_EQ(ReadRegString(kKey, "PointedDocumentPath", ""), "A.CATPart");
    EXPECT_TRUE(ReadRegBool(kKey, "RBViewByView", false));
    EXPECT_FALSE(ReadRegBool(kKey, "RBAllViews", true));
    EXPECT_TRUE(answers.messages.empty());
}

// Without CATIA the list reports why it is empty, and the dialog stays usable: the file dialog
// picks the document, Apply stores it.
TEST(SheetbinderDialog, WithoutCatiaTheListFailsAndTheFileDialogWorks) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    ModalAnswers answers;
    const fs::path part = session.scratch().write("parts/Bracket.CATPart", "part");
    answers.fileAnswer = QString::fromStdString(part.string());
    auto form = showToolDialog<OptionFormTB>(kOptionStart);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !answers.messages.empty(); }));
    EXPECT_EQ(answers.messages[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(answers.messages[0].text.startsWith("CATIA does not run"))
        << answers.messages[0].text.toStdString();
    EXPECT_EQ(form->ListBox1->count(), 0);
    EXPECT_EQ(form->state(), tooldialog::DialogState::Open);
    EXPECT_TRUE(form->isVisible());

    ASSERT_TRUE(clickButton(form.get(), "OpenBtn"));
    EXPECT_EQ(form->EDatei->text().toStdString(), part.string());
    form->RBAllViews->setChecked(true);
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_EQ(ReadRegString(kKey, "PointedDocumentPath", ""), part.string());
    EXPECT_TRUE(ReadRegBool(kKey, "RBAllViews", false));
    EXPECT_EQ(answers.messages.size(), 1u);
}

// The file dialog opens in the drawing's folder and offers parts and products whatever the
// letter case of their extension.
TEST(SheetbinderDialog, FileDialogOpensInTheDrawingsFolder) {
    Session session({});
    ASSERT_TRUE(session.startCatia(hostArguments(session, kSession, 1)));
    ASSERT_TRUE(session.startLauncher());
    for (const char* name : {"Frame.CATDrawing", "a.catpart", "B.CATProduct", "c.CATPART", "d.txt"})
        session.scratch().write(std::string("work/") + name, "x");
    ModalAnswers answers;
    QStringList offered;
    answers.whileShowing = [&](QWidget* dialog) {
        auto* view = dialog->findChild<QListView*>("listView");
        ASSERT_NE(view, nullptr);
        testing_support::waitUntil([&] {
            offered.clear();
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < view->model()->rowCount(root); ++row)
                offered << view->model()->index(row, 0, root).data().toString();
            return offered.size() >= 3;
        });
    };
    auto form = showToolDialog<OptionFormTB>(kOptionStart);
    ASSERT_TRUE(clickButton(form.get(), "OpenBtn"));
    ASSERT_EQ(answers.fileDialogFolders.size(), 1u);
    EXPECT_EQ(answers.fileDialogFolders[0].toStdString(), session.scratch().path("work").string());
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"B.CATProduct", "a.catpart", "c.CATPART"}));
    EXPECT_EQ(form->EDatei->text(), "");  // cancelled
    form->close();
    ASSERT_TRUE(waitUntilEnded(*form));
}

// Nothing picked, nothing stored, or only blanks stored: Apply is refused with nothing written;
// a stored document is shown and applied again.
TEST(SheetbinderDialog, ApplyNeedsAPointedDocument) {
    Session session({});
    ASSERT_TRUE(session.startCatia(hostArguments(session, kSession, 1)));
    ASSERT_TRUE(session.startLauncher());
    for (const char* storedPath : {"", "   ", " B.CATProduct"}) {
        SCOPED_TRACE(storedPath);
        resetProductRoot(MyFunctions::ReadRegString("Tessa", "CatiaHwnd1", ""));
        if (*storedPath) WriteRegString(kKey, "PointedDocumentPath", storedPath);
        ModalAnswers answers;
        auto form = showToolDialog<OptionFormTB>(kOptionStart);
        EXPECT_EQ(form->EDatei->text(), storedPath);
        ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
        if (std::string(storedPath).find('B') == std::string::npos) {
            ASSERT_EQ(answers.messages.size(), 1u);
            EXPECT_EQ(answers.messages[0].text, "Please select \"New Pointed Document\" first!");
            EXPECT_EQ(answers.messages[0].title, "Error!");
            EXPECT_EQ(answers.messages[0].icon, QMessageBox::Critical);
            EXPECT_EQ(form->state(), tooldialog::DialogState::Open);
            EXPECT_FALSE(stored(kKey, "RBViewByView"));
            EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -5), 1);
            form->close();
            ASSERT_TRUE(waitUntilEnded(*form));
        } else {
            ASSERT_TRUE(waitUntilEnded(*form));
            EXPECT_TRUE(answers.messages.empty());
            EXPECT_EQ(ReadRegString(kKey, "PointedDocumentPath", ""), " B.CATProduct");
            EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -5), 0);
        }
    }
}

TEST(SheetbinderDialog, SizeTheUserGaveIsStoredAtClose) {
    Session session({});
    ASSERT_TRUE(session.startCatia(hostArguments(session, kSession, 1)));
    ASSERT_TRUE(session.startLauncher());
    auto form = showToolDialog<OptionFormTB>(kOptionStart);
    EXPECT_EQ(form->size(), QSize(464, 390));
    form->resize(640, 520);
    form->resize(100, 100);  // never below the designed size
    EXPECT_EQ(form->size(), QSize(464, 390));
    form->resize(640, 520);
    form->close();
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_EQ(ReadRegInteger(kKey, "Width", 0), 640);
    EXPECT_EQ(ReadRegInteger(kKey, "Height", 0), 520);
}

// As the launcher starts it: a part as the active document ends the tool after the warning,
// with nothing stored but the abort flag.
TEST(SheetbinderProgram, EndsAfterTheWarningWhenNoDrawingIsActive) {
    const ToolFiles sheetbinder = TOOL_FILES(SHEETBINDER);
    Session session({sheetbinder});
    ASSERT_TRUE(session.startCatia(hostArguments(session, kSession, 2)));
    ASSERT_TRUE(session.startLauncher());
    auto tool = session.startTool("Sheetbinder", {"Sheetbinder"});
    desktop::WindowHandle box = 0;
    ASSERT_TRUE(
        testing_support::waitUntil([&] { return (box = messageBoxOf(tool->pid())) != 0; }, 8s));
    EXPECT_TRUE(desktop::windowInfo(box)->caption.starts_with("Sheetbinder"));
    ASSERT_TRUE(answerMessageBox(box));
    ASSERT_EQ(tool->wait(5s), 0);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -5), 1);
    for (const char* name : {"Top", "Left", "Width", "Height", "RBViewByView"})
        EXPECT_FALSE(stored(kKey, name)) << name;
    EXPECT_TRUE(session.settledMacros().empty());
}

// As the launcher starts it: the stored size in the real window, stored again at close; Apply
// with the document of the last run hands CATIA the macro without bringing CATIA to the front.
TEST(SheetbinderProgram, RestoresItsSizeAndHandsTheMacroOverWithoutRaisingCatia) {
    const ToolFiles sheetbinder = TOOL_FILES(SHEETBINDER);
    Session session({sheetbinder});
    ASSERT_TRUE(session.startCatia(hostArguments(session, kSession, 1)));
    ASSERT_TRUE(session.startLauncher());
    WriteRegInteger(kKey, "Width", 600);
    WriteRegInteger(kKey, "Height", 500);
    WriteRegString(kKey, "PointedDocumentPath", "B.CATProduct");

    const desktop::Rect catiaBefore = *desktop::windowRect(session.catiaWindow());
    auto tool = session.startTool("Sheetbinder", {"Sheetbinder"});
    const desktop::WindowHandle dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    const desktop::Rect rect = *desktop::windowRect(dialog);
    EXPECT_EQ(rect.width, 600);
    EXPECT_EQ(rect.height, 500);
    ASSERT_TRUE(activateAndWait(dialog));
    session.clearRecord();
    ASSERT_TRUE(pressReturnUntil(dialog, [&] { return !tool->running(); }));
    ASSERT_EQ(tool->wait(5s), 0);
    const std::vector<QJsonObject> macros = session.settledMacros();
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].value("content").toString().toStdString(),
              expectedPlainCopy(sheetbinder.plain));
    EXPECT_EQ(ReadRegString(kKey, "PointedDocumentPath", ""), "B.CATProduct");
    EXPECT_EQ(ReadRegInteger(kKey, "Width", 0), 600);
    EXPECT_EQ(ReadRegInteger(kKey, "Height", 0), 500);

    // CATIA was not brought to the front: its window keeps its size (the front brings it
    // maximised), and it was never the active window.
    EXPECT_EQ(*desktop::windowRect(session.catiaWindow()), catiaBefore);
    EXPECT_TRUE(catia_host::readEvents("activated").empty());
}

// Without CATIA the list's failure; with a part as the active document the warning, in front of
// the launcher's bar; with a drawing the dialog listing long names, its file dialog, and the
// refusal of an Apply with nothing picked.
TEST(Walk, SheetbinderWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    // Made and shown here: the dialog itself is looked at once CATIA runs, not while its new
    // native window comes and goes around the message.
    auto form = std::make_unique<OptionFormTB>(kOptionStart);
    tool_walk::walkMessages({{"CATIA does not run", [&] { form->show(); }}});
    form->close();
    ASSERT_TRUE(waitUntilEnded(*form));

    const std::vector<std::string> documents = {
        "Frame.CATDrawing", "Rear door hinge bracket, left hand, welded assembly.CATProduct",
        "Rear door hinge bracket, left hand, inner reinforcement plate.CATPart"};
    ASSERT_TRUE(session.startCatia(hostArguments(session, documents, 2)));
    bool inFront = false;
    testing_support::SeenMessage warning;
    testing_support::whenModalShows<QMessageBox>([&](QMessageBox* box) {
        const auto shown = desktop::WindowHandle(box->windowHandle()->winId());
        const desktop::WindowHandle bar = desktop::findWindow("TFormToolBar");
        inFront = testing_support::waitUntil([&] {
            for (const desktop::WindowInfo& window : desktop::topLevelWindows()) {
                if (window.handle == shown) return true;
                if (window.handle == bar) return false;
            }
            return false;
        });
        testing_support::keepAndAnswer(box, "OK", warning);  // looked at first
    });
    // Shown here: the program ends after the warning, before the dialog is seen.
    form = std::make_unique<OptionFormTB>(kOptionStart);
    form->show();
    ASSERT_TRUE(testing_support::waitUntil([&] { return warning.shown; }));
    EXPECT_EQ(warning.text, sheetbinder::kNotADrawing);
    EXPECT_TRUE(inFront);
    // The program ends after the warning.
    ASSERT_TRUE(testing_support::waitUntil([&] { return !form->isVisible(); }));
    testing_support::spendQuitRequest();
    EXPECT_TRUE(inFront);

    resetProductRoot(MyFunctions::ReadRegString("Tessa", "CatiaHwnd1", ""));
    hostArguments(session, documents, 1);               // the drawing active
    form = showToolDialog<OptionFormTB>(kOptionStart);  // looked at as it opens
    ASSERT_EQ(form->ListBox1->count(), 2);
    tool_walk::walkFileDialog([&] { clickButton(form.get(), "OpenBtn"); });
    tool_walk::walkMessages(
        {{"nothing picked", [&] { ASSERT_TRUE(clickButton(form.get(), "ApplyBtn")); }}});
    form->close();
    ASSERT_TRUE(waitUntilEnded(*form));
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testing_support::requireDisplay();
    QApplication app(argc, argv);
    MyFunctions::InstallOneLineFields();  // as the program does
    return RUN_ALL_TESTS();
}
