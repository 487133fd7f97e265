// Pagesmith in real windows: in this process for its checks, messages and folder pickers, and
// started as the launcher starts it for what CATIA gets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "myfunctions/key_rule_field.h"
#include "myfunctions/settings.h"
#include "outlookbtn/outlookbtn.h"
#include "pagesmith_form.h"
#include "pagesmith_options.h"
#include "testing/display.h"
#include "testing/one_line_fields.h"
#include "testing/tool_dialog_driver.h"
#include "testing/tool_session.h"
#include "testing/user_input.h"
#include "tooldialog/walk.h"

using namespace tool_session;
using MyFunctions::ReadRegBool;
using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegString;
using pagesmith::OptionFormTB;
using testing_support::clickButton;
using testing_support::ModalAnswers;
using testing_support::showToolDialog;
using testing_support::waitUntilEnded;
namespace fs = std::filesystem;

namespace {

const char* kKey = "Tessa\\Pagesmith";
const QStringList kOptionStart = {"Pagesmith", "OptionStart"};
// The first three names stand in the order of the modes, so the mode number 0 to 2 is also the
// index of its name. The tests rely on that.
const char* kOptions[] = {"RBActiveOnly", "RBAll", "RBFolder", "SourceDir", "TargetDir"};

// "-" stands for a missing value, so a text that is really stored as "-" would count as not
// stored. The tests store none like that.
bool storedText(const char* name) {
    return ReadRegString(kKey, name, "-") != "-";
}

// Holds the session for dialogs that run in this process. The session is built before the
// constructor body, so the launcher is there before a test opens its first dialog.
struct InProcess {
    InProcess() { EXPECT_TRUE(session.startLauncher()); }
    Session session{{}};
    // Gives the tests their folder for files, which belongs to the session and must not be used
    // after it.
    const testing_support::Scratch& scratch() const { return session.scratch(); }
};

}  // namespace

// The folder boxes hold one line: a folder pasted with its line break is stored without it.
TEST(PagesmithDialog, FoldersPastedWithALineBreakAreStoredOnOneLine) {
    InProcess f;
    // Takes the place of the user for message boxes and records each one, so a test can check both
    // what was shown and that nothing was.
    ModalAnswers answers;
    const fs::path target = f.scratch().path("pdf");
    fs::create_directories(target);
    auto form = showToolDialog<OptionFormTB>(kOptionStart);
    ASSERT_EQ(form->state(), tooldialog::DialogState::Open);
    form->RBFolder->setChecked(true);
    // setChecked goes past the event filter and sends no clicked signal. No warning appears, and
    // the source group has to be shown by this call.
    form->RBFolderClick();
    // Two boxes, source and target, which is why the folder mode was chosen first.
    EXPECT_EQ(testing_support::expectFieldsHoldOneLine(form.get()).size(), 2u);
    // The source has to exist in the folder mode; the target folder is simply used for both, so
    // that Apply depends on the pasted text alone.
    form->EditSource->setText(QString::fromStdString(target.string()));
    form->EditTarget->clear();
    // The text carries a line break as it would when copied from an editor or a list. Left in, it
    // would name a folder that does not exist and Apply would be refused.
    ASSERT_TRUE(testing_support::pasteWithCtrlV(form->EditTarget,
                                                QString::fromStdString(target.string()) + "\r\n"));
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    EXPECT_TRUE(answers.messages.empty());
    ASSERT_TRUE(waitUntilEnded(*form));
    // The line break is gone and the final "/" has been added, in the place where the break was.
    EXPECT_EQ(ReadRegString(kKey, "TargetDir", ""), target.string() + "/");
}

// Mode x source exists x target (missing, not writable, fine) x final "/" typed or not: the
// message of the first failed check with nothing written, or the six values.
TEST(PagesmithDialog, ApplyChecksTheFoldersThenStoresTheSixValues) {
    // The session is shared by all 36 combinations, 3 modes by 2 sources by 3 targets by 2
    // endings, while the dialog is new for each one.
    InProcess f;
    ModalAnswers answers;
    const fs::path source = f.scratch().path("drawings");
    const fs::path target = f.scratch().path("pdf");
    fs::create_directories(source);
    fs::create_directories(target);
    // A regular file, so that a path below it is certain not to exist.
    f.scratch().write("file", "x");
    enum Target { Missing, NotWritable, Fine };
    for (int mode = 0; mode < 3; ++mode)
        for (bool sourceExists : {false, true})
            for (Target t : {Missing, NotWritable, Fine})
                for (bool finalSlash : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "mode " << mode << " source " << sourceExists << " target " << t
                                 << " final / " << finalSlash);
                    // Each combination must start with nothing stored. Otherwise the values of an
                    // earlier Apply would be found by the checks that a refused one wrote nothing.
                    resetProductRoot("");
                    answers.messages.clear();
                    // Below a regular file nothing exists, for root too; /proc takes no file.
                    std::string sourceText =
                        sourceExists ? source.string() : f.scratch().path("file/x").string();
                    // "gone" is never created. /proc does exist, so it passes the check for a
                    // missing folder and fails only at the one for writing.
                    std::string targetText = t == Missing ? (f.scratch().path("gone")).string()
                                             : t == NotWritable ? std::string("/proc")
                                                                : target.string();
                    if (finalSlash) {
                        sourceText += "/";
                        targetText += "/";
                    }
                    auto form = showToolDialog<OptionFormTB>(kOptionStart);
                    ASSERT_EQ(form->state(), tooldialog::DialogState::Open);
                    QRadioButton* modes[] = {form->RBActiveOnly, form->RBAll, form->RBFolder};
                    modes[mode]->setChecked(true);
                    // Needed because setChecked does not bring the source group and the height
                    // into line by itself.
                    form->RBFolderClick();
                    form->EditSource->setText(QString::fromStdString(sourceText));
                    form->EditTarget->setText(QString::fromStdString(targetText));
                    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));

                    // Follows the order of checkFolders. With mode 2, no source and no target, the
                    // source message is expected and the target is not mentioned. In modes 0 and 1
                    // a missing source makes no difference.
                    const char* expected = mode == 2 && !sourceExists ? pagesmith::kSourceMissing
                                           : t == Missing             ? pagesmith::kTargetMissing
                                           : t == NotWritable ? pagesmith::kTargetNotWritable
                                                              : nullptr;
                    // The boxes show the folders with their final "/" either way.
                    EXPECT_TRUE(form->EditTarget->text().endsWith('/'));
                    if (expected) {
                        // One message only, even when both folders are wrong.
                        ASSERT_EQ(answers.messages.size(), 1u);
                        EXPECT_EQ(answers.messages[0].text, expected);
                        EXPECT_EQ(answers.messages[0].title, "Tessa - Error!");
                        EXPECT_EQ(answers.messages[0].icon, QMessageBox::Information);
                        EXPECT_EQ(form->state(), tooldialog::DialogState::Open);
                        // A refused Apply must write none of the five options. A name counts as
                        // written when either of the two helpers finds it.
                        for (const char* name : kOptions)
                            EXPECT_FALSE(stored(kKey, name) || storedText(name)) << name;
                        EXPECT_FALSE(stored(kKey, "InstantStart"));
                        // The flag already stands at 1 while the dialog is open and goes to 0 only
                        // when Apply succeeds, so a refusal still counts as aborted.
                        EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -5), 1);
                        // The refused dialog is still open and has to be closed before the next
                        // combination opens its own.
                        form->close();
                        ASSERT_TRUE(waitUntilEnded(*form));
                        continue;
                    }
                    EXPECT_TRUE(answers.messages.empty());
                    ASSERT_TRUE(waitUntilEnded(*form));
                    // The fallback is the opposite of the expected value, so an option that was
                    // not written fails. For mode 1, RBAll falls back to false but must read true.
                    for (int i = 0; i < 3; ++i)
                        EXPECT_EQ(ReadRegBool(kKey, kOptions[i], i != mode), i == mode);
                    // The text is stored with one final "/", whether or not it was typed. In modes
                    // 0 and 1 this also covers a source that does not exist: it is stored all the
                    // same, because it was never checked.
                    EXPECT_EQ(ReadRegString(kKey, "SourceDir", ""),
                              finalSlash ? sourceText : sourceText + "/");
                    EXPECT_EQ(ReadRegString(kKey, "TargetDir", ""),
                              finalSlash ? targetText : targetText + "/");
                    // The sixth value, which is written together with the five options and is
                    // absent after a refusal.
                    EXPECT_TRUE(stored(kKey, "InstantStart"));
                    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -5), 0);
                }
}

// An empty text must not be turned into "/", which would name the root folder. It stays empty and
// is refused with the message for a missing target.
TEST(PagesmithDialog, EmptyTargetStaysEmptyAndIsRefused) {
    InProcess f;
    ModalAnswers answers;
    auto form = showToolDialog<OptionFormTB>(kOptionStart);
    // Nothing is stored, so the mode is the active drawing and the empty source plays no part. The
    // message can only come from the target.
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    EXPECT_EQ(form->EditTarget->text(), "");
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0].text, pagesmith::kTargetMissing);
    form->close();
    ASSERT_TRUE(waitUntilEnded(*form));
}

// A press of the mouse or the space bar on the folder mode, while another mode is chosen, warns
// before the folder mode takes effect; on the chosen folder mode nothing shows.
TEST(PagesmithDialog, FolderModeWarnsBeforeItTakesEffect) {
    // Neither round applies the dialog, so no options are stored and the second round starts from
    // the default mode again.
    InProcess f;
    for (bool mouse : {true, false}) {
        SCOPED_TRACE(mouse ? "mouse" : "space");
        // New for each round, so that the count of messages starts from zero.
        ModalAnswers answers;
        std::vector<bool> folderModeWhileWarning;
        auto form = showToolDialog<OptionFormTB>(kOptionStart);
        // Runs while the message is on screen and notes whether the folder mode was already
        // checked at that moment. It is set after the dialog exists, because it looks into the
        // form.
        answers.whileShowing = [&](QWidget*) {
            folderModeWhileWarning.push_back(form->RBFolder->isChecked());
        };
        EXPECT_EQ(form->height(), OptionFormTB::kHeight);
        EXPECT_FALSE(form->SourceGroup->isVisible());
        // The same step by mouse or by keyboard. The space bar needs the focus on the button
        // first, while the mouse click goes to it directly.
        auto press = [&] {
            if (mouse) {
                QTest::mouseClick(form->RBFolder, Qt::LeftButton);
            } else {
                form->RBFolder->setFocus();
                QTest::keyClick(form->RBFolder, Qt::Key_Space);
            }
        };
        press();
        // Exactly one message: the click that the event filter makes after the warning must not
        // bring a second one.
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages[0].title, "Tessa - Warning!");
        EXPECT_EQ(answers.messages[0].text,
                  "If drawing is already loaded - Risk of data lost!\n\rPlease save and close "
                  "all drawings first.\n\r\n\rNo check for loadable release level!");
        EXPECT_EQ(answers.messages[0].icon, QMessageBox::Warning);
        // A single false means that the warning was shown once and the old mode was still chosen
        // while it stood there.
        EXPECT_EQ(folderModeWhileWarning, std::vector<bool>{false});
        // After the warning the mode is chosen without a second press, and the source group and
        // the height have followed.
        EXPECT_TRUE(form->RBFolder->isChecked());
        EXPECT_TRUE(form->SourceGroup->isVisible());
        EXPECT_EQ(form->height(), OptionFormTB::kFolderHeight);
        // The folder mode is checked by now, so the event filter lets this press through and the
        // count stays at one.
        press();
        EXPECT_EQ(answers.messages.size(), 1u);
        // Back to another mode: the source folder goes.
        QTest::mouseClick(form->RBAll, Qt::LeftButton);
        EXPECT_FALSE(form->SourceGroup->isVisible());
        // The designed height at least, as the texts need it in the desktop's font.
        EXPECT_GE(form->height(), OptionFormTB::kHeight);
        // The lower bound allows for a larger font. This upper bound shows that the form really
        // shrank from its folder height.
        EXPECT_LT(form->height(), OptionFormTB::kFolderHeight);
        form->close();
        ASSERT_TRUE(waitUntilEnded(*form));
    }
}

// A stored folder mode has to open with the source folder showing and the full height at once. No
// click takes place here, so this depends on the dialog bringing its layout into line after
// reading the options.
TEST(PagesmithDialog, StoredFolderModeOpensTall) {
    InProcess f;
    // Stored as the dialog itself would store it, with the other mode set to false.
    WriteRegBool(kKey, "RBActiveOnly", false);
    WriteRegBool(kKey, "RBFolder", true);
    WriteRegString(kKey, "SourceDir", "/drawings/");
    auto form = showToolDialog<OptionFormTB>(kOptionStart);
    EXPECT_TRUE(form->RBFolder->isChecked());
    EXPECT_TRUE(form->SourceGroup->isVisible());
    EXPECT_EQ(form->height(), OptionFormTB::kFolderHeight);
    EXPECT_EQ(form->EditSource->text(), "/drawings/");
    form->close();
    ASSERT_TRUE(waitUntilEnded(*form));
}

// While a picker is open the form is a normal window, so that the picker can come in front of
// it; the chosen folder goes into the picker's own box.
TEST(PagesmithDialog, FolderPickersFillTheirBoxes) {
    InProcess f;
    ModalAnswers answers;
    const fs::path chosen = f.scratch().path("chosen");
    fs::create_directories(chosen);
    // The folder with which the picker is answered. Clearing it later stands for a cancel.
    answers.fileAnswer = QString::fromStdString(chosen.string());
    auto form = showToolDialog<OptionFormTB>(kOptionStart);
    std::vector<bool> onTopWhilePicking;
    // Notes during each picker whether the form still has the flag that keeps it on top.
    answers.whileShowing = [&](QWidget*) {
        onTopWhilePicking.push_back(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    };
    // The source button can be clicked only while its group shows, so the folder mode is set
    // first, without the warning.
    form->RBFolder->setChecked(true);
    form->RBFolderClick();
    // Both boxes are empty at the start, so a picker that filled the wrong one would leave the
    // other without its folder.
    for (TOutlookBtn* button : {form->TargetBtn, form->SourceBtn}) {
        QTest::mouseClick(button, Qt::LeftButton);
        // The flag has to be back as soon as each picker has closed, not just at the end.
        EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
    // One entry for each picker, and the flag was off in both.
    EXPECT_EQ(onTopWhilePicking, (std::vector<bool>{false, false}));
    // Compared as paths and not as texts, since it is the folder that counts here.
    EXPECT_EQ(fs::path(form->EditTarget->text().toStdString()), chosen);
    EXPECT_EQ(fs::path(form->EditSource->text().toStdString()), chosen);
    // Cancelled: the box keeps its text.
    answers.fileAnswer.clear();
    // A text that differs from the earlier choice, so that it can be told apart from a box that
    // was filled again.
    form->EditTarget->setText("/kept");
    QTest::mouseClick(form->TargetBtn, Qt::LeftButton);
    EXPECT_EQ(form->EditTarget->text(), "/kept");
    form->close();
    ASSERT_TRUE(waitUntilEnded(*form));
}

// As the launcher starts it: a refused Apply leaves the dialog open with nothing stored; a
// valid one stores the folders with their final "/" and hands CATIA the macro.
TEST(PagesmithProgram, RefusesAMissingTargetAndHandsCatiaItsMacroOnceItExists) {
    const ToolFiles pagesmith = TOOL_FILES(PAGESMITH);
    Session session({pagesmith});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    const fs::path source = session.scratch().path("drawings");
    const fs::path target = session.scratch().path("pdf");
    // The source alone is created. The target is named in the options but missing, which makes the
    // first Apply fail.
    fs::create_directories(source);
    WriteRegBool(kKey, "RBActiveOnly", false);
    WriteRegBool(kKey, "RBFolder", true);
    // Both folders are stored without a final "/", so a later read shows whether Apply has written
    // them: with the "/" it has, without it has not.
    WriteRegString(kKey, "SourceDir", source.string());
    WriteRegString(kKey, "TargetDir", target.string());

    auto tool = session.startTool("Pagesmith", {"Pagesmith"});
    platform::desktop::WindowHandle dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    platform::desktop::WindowHandle box = 0;
    // Return is pressed until the program shows a message box, and the condition keeps the handle
    // of that box for the steps below.
    ASSERT_TRUE(pressReturnUntil(dialog, [&] { return (box = messageBoxOf(tool->pid())) != 0; }));
    // The caption as the message gives it (the desktop may add the program's name after it).
    EXPECT_TRUE(platform::desktop::windowInfo(box)->caption.starts_with("Tessa - Error!"));
    ASSERT_TRUE(answerMessageBox(box));
    // Answering the message must lead back to the dialog and not end the program.
    EXPECT_TRUE(tool->running());
    EXPECT_EQ(ReadRegString(kKey, "SourceDir", ""), source.string());  // not written
    EXPECT_FALSE(stored(kKey, "InstantStart"));
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -5), 1);
    // Closing after the refusal ends the program normally with 0, but no macro may have reached
    // CATIA.
    ASSERT_EQ(session.closeDialogUntilEnded(*tool), 0);
    EXPECT_TRUE(session.settledMacros().empty());

    // With the target folder there, the same Apply goes through.
    fs::create_directories(target);
    tool = session.startTool("Pagesmith", {"Pagesmith"});
    dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    // The stored values are applied unchanged. This time the condition is that the program ends,
    // as no message box should hold it up.
    ASSERT_TRUE(pressReturnUntil(dialog, [&] { return !tool->running(); }));
    ASSERT_EQ(tool->wait(5s), 0);
    const std::vector<QJsonObject> macros = session.settledMacros();
    // Counts the macros of the whole session, so the refused first start must not have added one.
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].value("content").toString().toStdString(),
              expectedPlainCopy(pagesmith.plain));
    // The fallbacks are the opposite of what is expected, so a missing value would fail in each of
    // these three lines.
    EXPECT_TRUE(ReadRegBool(kKey, "RBFolder", false));
    EXPECT_FALSE(ReadRegBool(kKey, "RBActiveOnly", true));
    EXPECT_FALSE(ReadRegBool(kKey, "RBAll", true));
    EXPECT_EQ(ReadRegString(kKey, "SourceDir", ""), source.string() + "/");
    EXPECT_EQ(ReadRegString(kKey, "TargetDir", ""), target.string() + "/");
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -5), 0);
}

// The dialog short and tall, the warning of the folder mode, the folder picker, and the refusal of
// each folder that does not do.
TEST(Walk, PagesmithWindows) {
    TESSA_WALK_ONLY();
    InProcess f;
    // A long path with spaces in its names, to show how the source box copes with one.
    const fs::path source = f.scratch().path("drawings/Body in white/Doors and closures");
    fs::create_directories(source);
    auto form = showToolDialog<OptionFormTB>(kOptionStart);  // looked at as it opens
    ASSERT_EQ(form->state(), tooldialog::DialogState::Open);
    // Goes through a real mouse click, because the warning hangs on the press and setChecked would
    // not bring it up.
    tool_walk::walkMessages(
        {{"folder mode warning", [&] { QTest::mouseClick(form->RBFolder, Qt::LeftButton); }}});
    // The steps below use the source box and its button, so the folder mode must have taken
    // effect.
    ASSERT_TRUE(form->SourceGroup->isVisible());
    form->EditSource->setText(QString::fromStdString(source.string()));
    testing_support::expectShownWhole(form.get(), "Pagesmith in folder mode");
    tool_walk::walkFileDialog([&] { QTest::mouseClick(form->SourceBtn, Qt::LeftButton); });
    // Builds an action that is run later by the walk. The two folders are copied into it, because
    // the arguments are gone by the time it runs, while the form is reached by reference and must
    // outlive the walk.
    const auto apply = [&](const fs::path& from, const std::string& to) {
        return [&form, from, to] {
            form->EditSource->setText(QString::fromStdString(from.string()));
            form->EditTarget->setText(QString::fromStdString(to));
            clickButton(form.get(), "ApplyBtn");
        };
    };
    // Each step spoils one folder and keeps the others good enough to reach that check: the source
    // first, then the target, then the right to write to it. A refused Apply leaves the dialog
    // open, so the next step can use the same form.
    tool_walk::walkMessages({{"source missing", apply(f.scratch().path("gone"), source.string())},
                             {"target missing", apply(source, f.scratch().path("gone").string())},
                             {"target not writable", apply(source, "/proc")}});
    form->close();
    ASSERT_TRUE(waitUntilEnded(*form));
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Asked before QApplication is built, because its constructor ends the process when there is
    // no display to connect to.
    testing_support::requireDisplay();
    QApplication app(argc, argv);
    MyFunctions::InstallOneLineFields();  // as the program does
    return RUN_ALL_TESTS();
}
