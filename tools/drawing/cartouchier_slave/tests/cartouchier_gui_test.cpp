// Cartouchier_slave in real windows against the CATIA stand-in: in this process for its locks,
// combo boxes and key filter, and started with its key as its macro starts it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QToolButton>
#include <clocale>

#include "cartouchier_form.h"
#include "myfunctions/colors.h"
#include "myfunctions/key_rule_field.h"
#include "myfunctions/process.h"
#include "myfunctions/settings.h"
#include "testing/display.h"
#include "testing/one_line_fields.h"
#include "testing/tool_dialog_driver.h"
#include "testing/tool_session.h"
#include "testing/user_input.h"
#include "title_block.h"
#include "tooldialog/walk.h"

using namespace tool_session;
using namespace cartouchier;
using MyFunctions::ReadRegBool;
using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegInteger;
using MyFunctions::WriteRegString;
using testing_support::clickButton;
using testing_support::showToolDialog;
using testing_support::waitUntil;
using testing_support::waitUntilEnded;
namespace desktop = platform::desktop;

namespace {

const char* kKey = "Tessa\\Cartouchier";
// The program alone: its macro lies beside it under another name and is CATIA's.
const ToolFiles kProgram{CARTOUCHIER_SLAVE_PROGRAM, {}, {}};
const QStringList kStart = {"Cartouchier"};
const QColor kGrey = MyFunctions::WindowsColor(0xF5F7F4);
const QColor kLightRed = MyFunctions::WindowsColor(0xF2F3FF);

const char* kFields[] = {
    "Number",       "Name",       "Name_de",    "Rev",         "Ver",         "Tolerance",
    "Scale",        "Size",       "Sheet",      "Creator",     "Create_Date", "Approver",
    "Approve_Date", "Status",     "PartNumber", "PartRev",     "PartVer",     "SymPartNumber",
    "SymPartRev",   "SymPartVer", "Material",   "Material_de", "Treatment",   "Treatment_de",
    "Surface",      "Volume",     "Weight"};

// The values a macro hands over: "c" (held) or "a" (offered) before the field name.
void writeExchange() {
    for (const char* field : kFields) {
        WriteRegString(kKey, currValueName(field), std::string("c") + field);
        WriteRegString(kKey, actValueName(field), std::string("a") + field);
    }
}

std::string actWritten(const char* field) {
    return ReadRegString(kKey, actValueName(field), "");
}

std::string today(const char* separator) {
    const QDate date = QDate::currentDate();
    return dateText(date.year(), date.month(), date.day(), separator);
}

// What a field under a lock shows.
std::string expectedShown(Lock lock, const std::string& field, bool manual) {
    if (manual) return "c" + field;
    if (lock == Lock::Creator || lock == Lock::Approver)
        return field.find("_Date") != std::string::npos ? OptionFormTB::today().toStdString()
                                                        : MyFunctions::GetWindowsUserName();
    return "a" + field;
}

std::string shown(OptionFormTB& form, Lock lock, const std::string& field) {
    if (lock == Lock::Material) return form.combo("Material")->itemText(0).toStdString();
    return form.edit(field)->text().toStdString();
}

}  // namespace

// Eight locks, each shown in its stored state and then switched: the padlock, the texts, the
// enabled state and the colour of its fields; Apply writes what shows, whatever the state.
TEST(CartouchierDialog, LockTable) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    for (bool startManual : {false, true}) {
        SCOPED_TRACE(startManual ? "stored manual" : "stored automatic");
        resetProductRoot("");
        writeExchange();
        for (const LockSpec& spec : lockSpecs())
            WriteRegBool(kKey, spec.storedAs, startManual);
        auto form = showToolDialog<OptionFormTB>(kStart);
        ASSERT_EQ(form->state(), tooldialog::DialogState::Open);

        auto check = [&](bool manual) {
            for (const LockSpec& spec : lockSpecs()) {
                SCOPED_TRACE(spec.button);
                EXPECT_EQ(form->manual(spec.lock), manual);
                EXPECT_EQ(form->lockButton(spec.lock)->toolTip(), spec.hint);
                for (const char* field : spec.fields) {
                    EXPECT_EQ(shown(*form, spec.lock, field),
                              expectedShown(spec.lock, field, manual))
                        << field;
                    if (spec.lock == Lock::Material) {
                        EXPECT_TRUE(form->combo("Material")->isEnabled());
                    } else {
                        EXPECT_EQ(form->edit(field)->isEnabled(), manual) << field;
                        EXPECT_EQ(form->edit(field)->palette().color(QPalette::Base),
                                  manual ? kLightRed : kGrey)
                            << field;
                    }
                }
            }
            EXPECT_EQ(form->CreatorFillBtn->isEnabled(), manual);
            EXPECT_EQ(form->ApproverFillBtn->isEnabled(), manual);
        };
        check(startManual);
        for (const LockSpec& spec : lockSpecs())
            QTest::mouseClick(form->lockButton(spec.lock), Qt::LeftButton);
        check(!startManual);

        ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
        ASSERT_TRUE(waitUntilEnded(*form));
        for (const LockSpec& spec : lockSpecs()) {
            EXPECT_EQ(ReadRegBool(kKey, spec.storedAs, startManual), !startManual) << spec.storedAs;
            for (const char* field : spec.fields)
                EXPECT_EQ(actWritten(field), expectedShown(spec.lock, field, !startManual))
                    << field;
        }
        // Always-editable fields go back as shown; the drawing's own values are not written.
        EXPECT_EQ(actWritten("Tolerance"), "cTolerance");
        EXPECT_EQ(actWritten("Scale"), "cScale");
        EXPECT_EQ(actWritten("Treatment"), "cTreatment");
        EXPECT_EQ(actWritten("Treatment_de"), "cTreatment_de");
        EXPECT_EQ(actWritten("Material_de"), "cMaterial_de");
        for (const char* field : {"Number", "Rev", "Ver", "Size", "Sheet"})
            EXPECT_EQ(actWritten(field), std::string("a") + field) << field;
        EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -5), 0);
    }
}

// The title's first entry is the macro's; its second entry takes what is typed, and only it
// changes. The fill button takes the user and today for the creator.
TEST(CartouchierDialog, TitleEntriesAndFillButton) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    writeExchange();
    auto form = showToolDialog<OptionFormTB>(kStart);
    QComboBox* name = form->combo("Name");
    EXPECT_EQ(name->currentText(), "aName");
    EXPECT_EQ(name->itemText(1), "cName_de");
    EXPECT_EQ(name->palette().color(QPalette::Base), kGrey);
    name->lineEdit()->setFocus();
    QTest::keyClicks(name->lineEdit(), "xyz");
    QTest::keyClick(name->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(name->currentText(), "aName");

    QTest::keyClick(name, Qt::Key_Down);  // the second entry, as the user picks it
    EXPECT_EQ(form->CBNamePos, 1);
    EXPECT_EQ(name->currentText(), "cName_de");
    EXPECT_EQ(name->palette().color(QPalette::Base), kLightRed);
    name->lineEdit()->selectAll();
    QTest::keyClicks(name->lineEdit(), "Halter");
    EXPECT_EQ(name->itemText(1), "Halter");
    EXPECT_EQ(name->itemText(0), "aName");

    // The creator lock is manual by default: the fill button takes the user and today.
    form->edit("Creator")->setText("someone");
    QTest::mouseClick(form->CreatorFillBtn, Qt::LeftButton);
    EXPECT_EQ(form->edit("Creator")->text().toStdString(), MyFunctions::GetWindowsUserName());
    EXPECT_EQ(form->edit("Create_Date")->text(), OptionFormTB::today());

    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_EQ(actWritten("Name"), "aName");
    EXPECT_EQ(actWritten("Name_de"), "Halter");
    EXPECT_EQ(actWritten("Creator"), MyFunctions::GetWindowsUserName());
}

// The material's first entry takes what is typed only in the manual state.
TEST(CartouchierDialog, MaterialEntryFollowsItsLock) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    writeExchange();
    auto form = showToolDialog<OptionFormTB>(kStart);
    QComboBox* material = form->combo("Material");
    EXPECT_EQ(material->currentText(), "aMaterial");
    QTest::keyClicks(material->lineEdit(), "x");
    EXPECT_EQ(material->itemText(0), "aMaterial");
    // The second entry is always editable; switching the lock shows the first entry again, and
    // typing then edits the first entry, never the second.
    QTest::keyClick(material, Qt::Key_Down);
    material->lineEdit()->selectAll();
    QTest::keyClicks(material->lineEdit(), "Stahl");
    EXPECT_EQ(material->itemText(1), "Stahl");
    QTest::mouseClick(form->lockButton(Lock::Material), Qt::LeftButton);
    EXPECT_EQ(material->currentIndex(), 0);
    EXPECT_EQ(material->currentText(), "cMaterial");
    material->lineEdit()->selectAll();
    QTest::keyClicks(material->lineEdit(), "S235");
    EXPECT_EQ(material->itemText(0), "S235");
    EXPECT_EQ(material->itemText(1), "Stahl");
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_EQ(actWritten("Material"), "S235");
    EXPECT_EQ(actWritten("Material_de"), "Stahl");
    EXPECT_TRUE(ReadRegBool(kKey, "Lock_Material", false));
}

TEST(CartouchierDialog, StatusPreselectionAndNumberFilter) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    for (const auto& [held, selected] : std::vector<std::pair<const char*, const char*>>{
             {"A", "A"}, {"P", "P"}, {"", "D"}, {"X", "D"}}) {
        SCOPED_TRACE(held);
        resetProductRoot("");
        WriteRegString(kKey, currValueName("Status"), held);
        auto form = showToolDialog<OptionFormTB>(kStart);
        EXPECT_EQ(form->combo("Status")->currentText(), selected);
        // Manual weight, so that it takes typing.
        QTest::mouseClick(form->lockButton(Lock::Weight), Qt::LeftButton);
        const std::pair<const char*, const char*> typed[] = {
            {"12,5", "12,5"}, {"3.25", "3.25"}, {"1a2 b", "12"}, {"-7e", "7"}};
        for (const char* field : {"Tolerance", "Weight"}) {
            for (const auto& [keys, kept] : typed) {
                QLineEdit* edit = form->edit(field);
                edit->clear();
                edit->setFocus();
                QTest::keyClicks(edit, keys);
                EXPECT_EQ(edit->text(), kept) << field << " " << keys;
            }
        }
        ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
        ASSERT_TRUE(waitUntilEnded(*form));
        EXPECT_EQ(actWritten("Status"), selected);
        EXPECT_EQ(actWritten("Weight"), "7");
    }
}

TEST(CartouchierDialog, DatesUseTheLocalesSeparator) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    // "C" writes its short dates with blanks ("d MMM yyyy"): its numeric dates give the "/".
    const std::string timeLocale = setlocale(LC_TIME, nullptr);
    setlocale(LC_TIME, "C.UTF-8");
    for (const auto& [locale, separator] : std::vector<std::pair<const char*, const char*>>{
             {"de_DE", "."}, {"en_US", "/"}, {"C", "/"}}) {
        SCOPED_TRACE(locale);
        QLocale::setDefault(QLocale(locale));
        resetProductRoot("");
        WriteRegBool(kKey, "Lock_Approver", false);
        auto form = showToolDialog<OptionFormTB>(kStart);
        EXPECT_EQ(form->edit("Approve_Date")->text().toStdString(), today(separator));
        form->close();
        ASSERT_TRUE(waitUntilEnded(*form));
    }
    QLocale::setDefault(QLocale::system());
    setlocale(LC_TIME, timeLocale.c_str());
}

// Tolerance, surface, volume and weight take a number's characters however the user enters them;
// Apply writes what they hold, the macro's own value as it came.
TEST(CartouchierDialog, NumberFieldsTakeNumbersHoweverEntered) {
    using testing_support::InputPath;
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    resetProductRoot("");
    WriteRegString(kKey, currValueName("Tolerance"), "\u00B10.1");
    for (const char* lock : {"Lock_Surface", "Lock_Volume", "Lock_Weight"})
        WriteRegBool(kKey, lock, true);
    auto form = showToolDialog<OptionFormTB>(kStart);
    EXPECT_EQ(form->edit("Tolerance")->text(), "\u00B10.1");
    for (const char* field : {"Surface", "Volume", "Weight"}) {
        QLineEdit* edit = form->edit(field);
        for (InputPath path :
             {InputPath::Typed, InputPath::CtrlV, InputPath::MiddleButton, InputPath::Drop}) {
            SCOPED_TRACE(std::string(field) + ", " + testing_support::inputPathName(path));
            edit->clear();
            const char* text = path == InputPath::Typed ? "1,5x;q 2" : "1,5x;q\r\n2";
            ASSERT_TRUE(testing_support::enterText(edit, text, path));
            EXPECT_EQ(edit->text(), "1,52");
        }
    }
    QLineEdit* tolerance = form->edit("Tolerance");
    ASSERT_TRUE(testing_support::pressKey(tolerance, Qt::Key_End));
    ASSERT_TRUE(testing_support::pasteWithMiddleButton(tolerance, "5 mm"));
    EXPECT_EQ(tolerance->text(), "\u00B10.15");
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    for (const char* field : {"Surface", "Volume", "Weight"})
        EXPECT_EQ(actWritten(field), "1,52") << field;
    EXPECT_EQ(actWritten("Tolerance"), "\u00B10.15");
}

// With every lock open, every field of the title block holds one line, whatever is pasted, and
// Apply hands the macro one-line values.
TEST(CartouchierDialog, EveryFieldHoldsOneLine) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    resetProductRoot("");
    writeExchange();
    for (const char* lock : {"Lock_PartNumber", "Lock_SymPartNumber", "Lock_Surface", "Lock_Volume",
                             "Lock_Weight", "Lock_Material", "Lock_Creator", "Lock_Approver"})
        WriteRegBool(kKey, lock, true);
    auto form = showToolDialog<OptionFormTB>(kStart);
    EXPECT_EQ(testing_support::expectFieldsHoldOneLine(form.get()).size(), 17u);
    form->edit("Scale")->clear();
    ASSERT_TRUE(testing_support::pasteWithCtrlV(form->edit("Scale"), "1:2\r\n\t"));
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_EQ(actWritten("Scale"), "1:2");
}

// The size is the macro's: restored (the width only when GUIOnly is false), never stored.
TEST(CartouchierDialog, StoredSizeIsOnlyRead) {
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    for (bool guiOnly : {false, true}) {
        SCOPED_TRACE(guiOnly);
        resetProductRoot("");
        WriteRegBool("Tessa", "GUIOnly", guiOnly);
        WriteRegInteger(kKey, "Width", 700);
        WriteRegInteger(kKey, "Height", 480);
        auto form = showToolDialog<OptionFormTB>(kStart);
        EXPECT_EQ(form->size(), QSize(guiOnly ? 639 : 700, 480));
        form->close();
        ASSERT_TRUE(waitUntilEnded(*form));
        EXPECT_EQ(ReadRegInteger(kKey, "Width", 0), 700);
        EXPECT_EQ(ReadRegInteger(kKey, "Height", 0), 480);
        EXPECT_TRUE(stored(kKey, "Top"));
    }
}

// Cancel after switching a lock: nothing of the title block is written, the lock is kept for the
// next run, and the waiting macro gets one Escape.
TEST(CartouchierDialog, CancelKeepsTheLockAndWakesTheMacroOnce) {
    Session session({});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    writeExchange();
    session.clearRecord();
    auto form = showToolDialog<OptionFormTB>(kStart);
    QTest::mouseClick(form->lockButton(Lock::Weight), Qt::LeftButton);
    ASSERT_TRUE(clickButton(form.get(), "CancelBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    ASSERT_TRUE(keySentinelArrived(session.catiaWindow()));
    EXPECT_EQ(escapeDowns(), 1u);
    EXPECT_TRUE(ReadRegBool(kKey, "Lock_Weight", false));
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -5), 1);
    for (const char* field : kFields)
        EXPECT_EQ(actWritten(field), std::string("a") + field) << field;
}

// As its macro starts it: with its key, after the macro wrote the values; Apply writes them
// back and wakes the macro once.
TEST(CartouchierProgram, AppliesAndWakesTheWaitingMacro) {
    Session session({kProgram});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    writeExchange();
    WriteRegString(kKey, currValueName("Status"), "A");
    session.clearRecord();
    auto tool = session.startTool("Cartouchier_slave", {"Cartouchier"});
    const desktop::WindowHandle dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(desktop::windowInfo(dialog)->caption, "Cartouchier");
    ASSERT_TRUE(pressReturnUntil(dialog, [&] { return !tool->running(); }));
    ASSERT_EQ(tool->wait(5s), 0);
    ASSERT_TRUE(keySentinelArrived(session.catiaWindow()));
    EXPECT_EQ(escapeDowns(), 1u);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -5), 0);
    EXPECT_EQ(actWritten("Status"), "A");
    EXPECT_EQ(actWritten("Creator"), "cCreator");  // manual by default
    EXPECT_EQ(actWritten("Weight"), "aWeight");    // automatic by default
    EXPECT_TRUE(stored(kKey, "Top"));
    EXPECT_TRUE(stored(kKey, "Lock_Weight"));
    EXPECT_FALSE(stored(kKey, "Width"));
    EXPECT_TRUE(session.settledMacros().empty());
}

// Without the launcher's bar the tool ends at once, and still wakes the macro that waits for it.
TEST(CartouchierProgram, WithoutTheLauncherItStillWakesTheMacro) {
    Session session({kProgram});
    ASSERT_TRUE(session.startCatia());
    writeExchange();
    session.clearRecord();
    auto tool = session.startTool("Cartouchier_slave", {"Cartouchier"});
    ASSERT_EQ(tool->wait(8s), 0);
    ASSERT_TRUE(keySentinelArrived(session.catiaWindow()));
    EXPECT_EQ(escapeDowns(), 1u);
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -5), 1);
    for (const char* name : {"Top", "Lock_Weight"})
        EXPECT_FALSE(stored(kKey, name)) << name;
    EXPECT_EQ(actWritten("Weight"), "aWeight");
}

// The title block of a real drawing, long names included, and the refusal of a number field that
// holds more than a number's characters.
TEST(Walk, CartouchierWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    ASSERT_TRUE(session.startLauncher());
    writeExchange();
    const std::pair<const char*, const char*> values[] = {
        {"Number", "4711-0815-203"},
        {"Name", "Bracket for the rear door hinge, left hand"},
        {"Name_de", "Halter fuer das hintere Tuerscharnier, links"},
        {"Material", "X5CrNi18-10 (1.4301) stainless steel sheet"},
        {"Material_de", "X5CrNi18-10 (1.4301) Edelstahlblech"},
        {"Treatment", "Electropolished and passivated"},
        {"Creator", "Konstantin Oberhauser-Lindqvist"},
        {"Weight", "1234,56"}};
    for (const auto& [field, value] : values) {
        WriteRegString(kKey, currValueName(field), value);
        WriteRegString(kKey, actValueName(field), value);
    }
    auto form = showToolDialog<OptionFormTB>(kStart);  // looked at as it opens
    ASSERT_EQ(form->state(), tooldialog::DialogState::Open);
    for (const LockSpec& spec : lockSpecs())
        QTest::mouseClick(form->lockButton(spec.lock), Qt::LeftButton);
    testing_support::expectShownWhole(form.get(), "Cartouchier with its locks switched");
    // A weight that came in by a way the key filter does not see.
    tool_walk::walkMessages({{"weight not a number", [&] {
                                  form->edit("Weight")->setText("12 kg");
                                  clickButton(form.get(), "ApplyBtn");
                              }}});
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
