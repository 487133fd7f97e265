// Paperella's forms in real windows, inside this test program: Apply with its messages, the
// hand-back per mode against the CATIA stand-in, the settings dialog and the start-up lists.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <regex>

#include "catia_host/record.h"
#include "designation.h"
#include "document_list.h"
#include "form_list.h"
#include "form_main.h"
#include "form_setup.h"
#include "form_startup_docs.h"
#include "myfunctions/fields.h"
#include "myfunctions/settings.h"
#include "outlookbtn/outlookbtn.h"
#include "platform/temp_folder.h"
#include "testing/display.h"
#include "testing/forms.h"
#include "testing/one_line_fields.h"
#include "testing/small_disk.h"
#include "testing/tool_session.h"
#include "testing/user_input.h"
#include "testing/window_check.h"

using namespace paperella;
using namespace std::chrono_literals;
using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegInteger;
using MyFunctions::WriteRegString;
using testing_support::answerNextMessage;
using testing_support::FormUnderTest;
using testing_support::Scratch;
using testing_support::waitUntil;
namespace fs = std::filesystem;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

std::string today() {
    const QDate d = QDate::currentDate();
    return dateVariant(d.year(), d.month(), d.day());
}

fs::path handBackFile() {
    return platform::tempFolder() / "hs.dat";
}

// A list folder with DL_Tessa.vzklist, the dialog without a project folder.
fs::path prepareList(const Scratch& scratch, const std::string& bytes = "00000041\r\n") {
    const fs::path list = scratch.write("lists/DL_Tessa.vzklist", bytes);
    WriteRegString(kPaperellaKey, "DocumentListPfad", list.parent_path().string());
    WriteRegBool(kPaperellaKey, "UseProjectDir", false);
    return list;
}

struct Dialog : FormUnderTest<TForm1> {
    explicit Dialog(QStringList arguments) : FormUnderTest(std::move(arguments)) {
        EXPECT_TRUE(waitUntilPlaced());
        testing_support::expectShownWhole(&**this);
    }
};

std::vector<QJsonObject> escapes(const char* type) {
    std::vector<QJsonObject> keys;
    for (const QJsonObject& key : catia_host::readEvents("key"))
        if (key.value("key").toString() == "Esc" && key.value("type").toString() == type)
            keys.push_back(key);
    return keys;
}

// Answers every message box of this program with Yes, or with its only button.
class YesToEveryMessage {
public:
    YesToEveryMessage() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }
    std::vector<std::pair<QString, QString>> seen;  // title and text

private:
    void answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->buttons().isEmpty()) return;
        if (testing_support::lookAtEachMessage()) testing_support::lookAtEachMessage()(box);
        seen.emplace_back(box->windowTitle(), box->text());
        for (QAbstractButton* button : box->buttons()) {
            if (button->text().remove('&') == "Yes") {
                button->click();
                return;
            }
        }
        box->buttons().constFirst()->click();
    }
    QTimer timer_;
};

// Types the text key by key (Latin-1 letters have their key codes, "ä" too).
void typeInto(QWidget* box, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

std::vector<std::string> fileLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::string text = Scratch::read(file);
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace

// In a mode with hidden groups the failing Apply's message comes and goes three times: the
// layout is laid out once, the number fetched once.
TEST(PaperellaForm, FailingApplyKeepsLayoutAndNumber) {
    Scratch scratch;
    const fs::path list = prepareList(scratch);
    Dialog dialog({"Twinnel"});
    ASSERT_TRUE(waitUntil([&] { return dialog->EditPartNumber2->text() == "00000042"; }));
    EXPECT_FALSE(dialog->GroupBox2->isVisible());
    EXPECT_TRUE(dialog->GroupBox1->isVisible());
    const QRect geometry = dialog->geometry();
    const QPoint designation = dialog->GroupBox3->pos();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto seen = answerNextMessage();
        dialog->ApplyBtn->click();
        ASSERT_TRUE(seen->shown);
        EXPECT_EQ(seen->text, "Please enter a document name.");
        EXPECT_EQ(seen->title, "Error!");
        EXPECT_EQ(dialog->EditName->palette().color(QPalette::Base), QColor(255, 81, 81));
        EXPECT_TRUE(dialog->isVisible());
    }
    EXPECT_EQ(dialog->geometry(), geometry);
    EXPECT_EQ(dialog->GroupBox3->pos(), designation);
    EXPECT_EQ(dialog->EditPartNumber2->text(), "00000042");
    EXPECT_EQ(Scratch::read(list), "00000042\r\n");
    EXPECT_FALSE(fs::exists(handBackFile()));
}

// Typed keys as the designer types them: umlauts spelt out, spaces as "_", pasting refused.
TEST(PaperellaForm, KeysIntoTheDesignationBoxes) {
    Scratch scratch;
    prepareList(scratch);
    Dialog dialog({"Blankora"});
    ASSERT_TRUE(waitUntil([&] { return dialog->EditPartNumber2->text() == "00000042"; }));
    QLineEdit* name = dialog->EditName;
    name->setFocus();
    typeInto(name, "ä b");
    EXPECT_EQ(name->text(), "AE_B");
    typeInto(dialog->EditPartNumber2, "x");
    EXPECT_EQ(dialog->EditPartNumber2->text(), "00000042");
    dialog->CBSa->lineEdit()->clear();
    typeInto(dialog->CBSa->lineEdit(), "r");
    EXPECT_EQ(dialog->CBSa->currentText(), "R");
}

// A record that gives up on a locked list leaves the list and hs.dat as they were, and the
// dialog open.
TEST(PaperellaForm, RecordThatGivesUpWritesNothing) {
    Scratch scratch;
    const fs::path list = prepareList(scratch);
    const std::string handBack = "history line\r\n";
    scratch.write("temp/hs.dat", handBack);
    WriteRegString(kPaperellaKey, "sDocumentType", "previous");
    Dialog dialog({"Blankora"});
    ASSERT_TRUE(waitUntil([&] { return dialog->EditPartNumber2->text() == "00000042"; }));
    dialog->EditName->setText("SHAFT");
    LockedList holder;  // another designer's Paperella
    LockPatience once;
    once.giveUpAfterFailures = 1;
    ASSERT_EQ(holder.open(list, once), LockedList::Open::Locked);
    auto seen = answerNextMessage();
    dialog->ApplyBtn->click();
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->title, "Number Generator");
    EXPECT_TRUE(dialog->isVisible());
    holder.release();
    EXPECT_EQ(Scratch::read(list), "00000042\r\n");
    EXPECT_EQ(Scratch::read(handBackFile()), handBack);
    EXPECT_EQ(ReadRegString(kPaperellaKey, "sDocumentType", ""), "previous");
}

// A list on a read-only drive: the dialog says at once that the list cannot be written, naming it
// and the reason, instead of waiting for a lock that nobody holds.
TEST(PaperellaForm, ReadOnlyListIsSaidToBeUnwritable) {
    Scratch scratch;
    testing_support::SmallDisk share(scratch.path("share"), 64 * 1024);
    if (!share.mounted()) GTEST_SKIP() << share.why();
    const fs::path list = share.folder() / "DL_Tessa.vzklist";
    std::ofstream(list, std::ios::binary) << "00000041\r\n";
    if (!share.makeReadOnly()) GTEST_SKIP() << share.why();
    WriteRegString(kPaperellaKey, "DocumentListPfad", share.folder().string());
    WriteRegBool(kPaperellaKey, "UseProjectDir", false);
    YesToEveryMessage answers;
    Dialog dialog({"Blankora"});
    ASSERT_TRUE(waitUntil([&] { return !answers.seen.empty(); }));
    const auto& [title, text] = answers.seen.front();
    EXPECT_EQ(title, "Error!");
    EXPECT_TRUE(text.contains(QString::fromStdString(list.string()))) << text.toStdString();
    EXPECT_TRUE(text.contains("cannot be written: Read-only file system")) << text.toStdString();
    EXPECT_FALSE(text.contains("might be locked")) << text.toStdString();
    EXPECT_EQ(Scratch::read(list), "00000041\r\n");
}

// What each way of closing hands back: hs.dat, the result values and the Escape keys that reach
// the CATIA stand-in. The remembered type is Product; Twinnel forces Part and leaves it stored.
TEST(PaperellaForm, CloseTablePerModeAndCancel) {
    struct Case {
        const char* mode;
        const char* argument2;
        bool cancel;
        std::vector<std::string> handBack;  // "<stamp>" for line 2, "<folder>" for the project
        std::string stampEnding;
        std::string partNumber;
    };
    const std::string was = "was:00000007L+001+SHAFT+230101";
    const std::string created = "00000042L+000+SHAFT+" + today();
    const Case cases[] = {
        {"Blankora",
         "",
         false,
         {"Product;;Tessa Default;" + created + ";;InNewWindow", "<stamp>", "note", "", "old"},
         " - Blankora",
         "00000042"},
        {"Twinnel",
         "",
         false,
         {"Part;;Tessa Default;" + created + ";;InNewWindow", "<stamp>", "was:", "note", "", "old"},
         " - Twinnel",
         "00000042"},
        {"Keepwise",
         "00000007R+001+SHAFT+230101",
         false,
         {"Product;;Tessa Default;00000042L+001+SHAFT+230101;<folder>;InNewWindow", "<stamp>",
          "was:00000007R+001+SHAFT+230101", "note", ""},
         " - Migrated",
         "00000042"},
        {"Mondrel",
         "00000007L+001+SHAFT+230101",
         false,
         {"Product;;Tessa Default;00000007L+001+SHAFT2+230101;;InNewWindow", "<stamp>", was, "note",
          "", "old"},
         " - Mondrel",
         "00000007"},
        {"Quintaro",
         "00000007L+001+SHAFT+230101",
         false,
         {"Product;;Tessa Default;00000007L+002+SHAFT+230101;;true", "<stamp>", was, "note", "",
          "old"},
         " - Quintaro",
         "00000007"},
        {"Blankora", "", true, {"abbruch"}, "", ""},
    };
    for (const Case& c : cases) {
        const std::string mode = c.mode;
        SCOPED_TRACE(mode + (c.cancel ? " cancelled" : ""));
        tool_session::Session session({});
        ASSERT_TRUE(session.startCatia());
        prepareList(session.scratch(), "00000041\r\n00000007L;001;230101\r\n");
        // Shown whole in the form: in a folder whose path is as long on every machine.
        const testing_support::UniqueFolder projects("tessa-projects-", "/tmp");
        const fs::path folder = projects.path() / "project";
        fs::create_directories(folder);
        WriteRegString(kPaperellaKey, "ComboBoxProjectDirText", folder.string());
        WriteRegBool(kPaperellaKey, "AutoArchive", true);
        WriteRegInteger(kPaperellaKey, "DocumentType", 1);
        WriteRegString(kPaperellaKey, "sRevision", "previous");
        session.scratch().write("temp/hs.dat", "old\r\n");
        {
            Dialog dialog({c.mode, c.argument2});
            if (mode == "Blankora" || mode == "Twinnel" || mode == "Keepwise") {
                ASSERT_TRUE(
                    waitUntil([&] { return dialog->EditPartNumber2->text() == "00000042"; }));
            }
            if (mode == "Blankora" || mode == "Twinnel") dialog->EditName->setText("SHAFT");
            if (mode == "Mondrel") dialog->EditName->setText("SHAFT2");
            if (mode == "Quintaro") dialog->EditRevision->setText("002");
            dialog->Comment->setPlainText("note\n");
            if (c.cancel)
                dialog->CancelBtn->click();
            else
                dialog->ApplyBtn->click();
            ASSERT_FALSE(dialog->isVisible());
        }
        std::vector<std::string> lines = fileLines(handBackFile());
        if (lines.size() > 1) {
            EXPECT_TRUE(std::regex_match(
                lines[1], std::regex(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d - .* - .*)")))
                << lines[1];
            EXPECT_TRUE(lines[1].ends_with(c.stampEnding)) << lines[1];
            lines[1] = "<stamp>";
        }
        std::vector<std::string> expected = c.handBack;
        if (const size_t at = expected[0].find("<folder>"); at != std::string::npos)
            expected[0].replace(at, 8, folder.string());
        EXPECT_EQ(lines, expected);
        if (c.cancel) {
            EXPECT_EQ(ReadRegString(kPaperellaKey, "sDocumentType", ""), "abbruch");
            EXPECT_EQ(ReadRegString(kPaperellaKey, "sRevision", ""), "previous");
            EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 1);
        } else {
            EXPECT_EQ(ReadRegString(kPaperellaKey, "sDocumentType", ""),
                      mode == "Twinnel" ? "Part" : "Product");
            EXPECT_EQ(ReadRegString(kPaperellaKey, "sBauteilBenennung", ""),
                      MyFunctions::GetFieldSep(lines[0], ';', 3));
            EXPECT_EQ(ReadRegString(kPaperellaKey, "sPartNumber", ""), c.partNumber);
            EXPECT_EQ(ReadRegInteger("Tessa", "UserAbort", -1), 0);
        }
        EXPECT_EQ(ReadRegInteger(kPaperellaKey, "DocumentType", -1), 1);
        const size_t downs = c.cancel ? 4 : 1;
        const size_t ups = c.cancel ? 3 : 0;
        EXPECT_TRUE(waitUntil([&] { return escapes("down").size() >= downs; }, 5s));
        // The last key-down comes after every key-up: once it is there nothing more is on its way.
        EXPECT_EQ(escapes("down").size(), downs);
        EXPECT_EQ(escapes("up").size(), ups);
    }
}

// Ticking "Customize part nomenclatur" asks each time within one opening, never for a box that
// was ticked when the dialog opened; a maximum below the minimum follows it; Cancel gives back the
// lengths but keeps the check boxes.
TEST(PaperellaForm, SettingsDialogRules) {
    Scratch scratch;
    prepareList(scratch);
    Dialog dialog({"Blankora"});
    TFormSetup* setup = dialog->FormSetup;
    ASSERT_TRUE(waitUntil([&] { return setup->ShowInfo; }));
    int warnings = 0;
    testing_support::whenModalShows<TFormSetup>([&](TFormSetup* s) {
        for (int i = 0; i < 2; ++i) {
            auto no = answerNextMessage("No");
            s->CustomNomenclatur->click();
            warnings += no->shown;
            EXPECT_FALSE(s->CustomNomenclatur->isChecked());
        }
        auto yes = answerNextMessage("Yes");
        s->CustomNomenclatur->click();
        warnings += yes->shown;
        EXPECT_TRUE(s->UpDownPartNumberMin->isEnabled());
        s->UpDownPartNumberMin->setValue(7);
        s->UpDownPartNumberMax->setValue(5);
        auto error = answerNextMessage();
        s->UpDownPartNumberMinMouseUp();
        EXPECT_EQ(error->text, "Minimum length cannot be above maximum length.");
        EXPECT_EQ(s->UpDownPartNumberMax->value(), 7);
        s->UpDownSuffixMax->setValue(2);
        s->Suffix->setChecked(false);
        s->CancelBtnClick();
    });
    dialog->Settings1Click();
    EXPECT_EQ(warnings, 3);
    EXPECT_EQ(dialog->iPartNumberMax, 8);
    EXPECT_EQ(dialog->iSuffixMax, 1);
    EXPECT_FALSE(setup->CustomNomenclatur->isChecked());
    EXPECT_FALSE(dialog->nomenclature().suffix);  // acts at once, kept by Cancel
    EXPECT_FALSE(dialog->CBSa->isVisible());

    // Stored as ticked: opening again asks nothing.
    {
        const QSignalBlocker quiet(setup->CustomNomenclatur);
        setup->CustomNomenclatur->setChecked(true);
    }
    bool asked = false;
    testing_support::whenModalShows<TFormSetup>([&](TFormSetup* s) {
        YesToEveryMessage answers;
        s->UpdateViewClick();
        asked = !answers.seen.empty();
        s->CancelBtnClick();
    });
    dialog->Settings1Click();
    EXPECT_FALSE(asked);
}

// The settings dialog's buttons leave their texts the style's margin for a button's text at
// either side: "Reset to Default" does not touch its button's frame.
TEST(PaperellaForm, SettingsButtonsGiveTheirTextsRoom) {
    Scratch scratch;
    prepareList(scratch);
    Dialog dialog({"Blankora"});
    int looked = 0;
    testing_support::whenModalShows<TFormSetup>([&](TFormSetup* s) {
        for (QPushButton* b : s->findChildren<QPushButton*>()) {
            if (b->text().isEmpty() || !b->isVisible()) continue;
            QStyleOptionButton option;
            option.initFrom(b);
            option.text = b->text();
            const QRect contents =
                b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
            const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, b);
            EXPECT_GE(contents.width() - b->fontMetrics().horizontalAdvance(b->text()), 2 * margin)
                << b->text().toStdString();
            ++looked;
        }
        s->CancelBtnClick();
    });
    dialog->Settings1Click();
    EXPECT_EQ(looked, 4);
}

// "Reset to Default" stores each edition's reset values and closes as cancelled.
TEST(PaperellaForm, ResetPerEditionClosesAsCancelled) {
    struct Case {
        const char* customer;
        bool preNumber;
        int preMin;
    } cases[] = {{"tessa", false, 2}, {"dorventa", true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.customer);
        Scratch scratch;
        prepareList(scratch);
        WriteRegString("Tessa", "CustomerID", c.customer);
        WriteRegBool(kPaperellaKey, "Suffix", true);
        WriteRegInteger(kPaperellaKey, "PartNumberMin", 6);
        Dialog dialog({"Blankora"});
        YesToEveryMessage answers;
        testing_support::whenModalShows<TFormSetup>([](TFormSetup* s) { s->Button1Click(); });
        dialog->Settings1Click();
        ASSERT_EQ(answers.seen.size(), 2u);
        EXPECT_EQ(answers.seen[0].first, "Reset Nomenclature");
        EXPECT_EQ(answers.seen[1].second, "Tool will close, please restart manually.");
        ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
        EXPECT_EQ(ReadRegString(kPaperellaKey, "sDocumentType", ""), "abbruch");
        EXPECT_EQ(MyFunctions::ReadRegBool(kPaperellaKey, "Suffix", true), false);
        EXPECT_EQ(MyFunctions::ReadRegBool(kPaperellaKey, "PreNumber", !c.preNumber), c.preNumber);
        EXPECT_EQ(ReadRegInteger(kPaperellaKey, "PartNumberMin", 0), 4);
        EXPECT_EQ(ReadRegInteger(kPaperellaKey, "PartNumberMax", 0), 4);
        EXPECT_EQ(ReadRegInteger(kPaperellaKey, "PreNumberMin", 0), c.preMin);
        EXPECT_EQ(Scratch::read(handBackFile()), "abbruch\r\n");
    }
}

// The start-up lists: the default entry first and fixed, names without folder and extension, the
// combo by type, and an index past the end stops Apply.
TEST(PaperellaForm, StartUpLists) {
    Scratch scratch;
    prepareList(scratch);
    WriteRegInteger(kPaperellaKey, "StartupPartsCount", 2);
    WriteRegString(kPaperellaKey, "StartupPart0", "Tessa Default");
    WriteRegString(kPaperellaKey, "StartupPart1", "/t/Bracket.CATPart");
    WriteRegInteger(kPaperellaKey, "StartUpDocPos0", 1);
    Dialog dialog({"Blankora"});
    TFormStartupDocs* docs = dialog->FormStartupDocs;
    EXPECT_EQ(docs->names(0), (QStringList{"Tessa Default", "Bracket"}));
    EXPECT_EQ(docs->names(1), QStringList{"Tessa Default"});
    EXPECT_EQ(docs->names(2), QStringList{"Tessa Default"});
    dialog->ComboBoxDocType->setCurrentIndex(0);
    emit dialog->ComboBoxDocType->activated(0);
    EXPECT_EQ(dialog->ComboBoxStartUp->currentText(), "Bracket");
    EXPECT_FALSE(dialog->ComboBoxDrawingSize->isEnabled());

    // The first entry neither goes nor moves down; Move up on the second puts it first.
    docs->PathLists[0]->setCurrentRow(0);
    docs->RemoveBtnClick(0);
    docs->DownBtnClick(0);
    EXPECT_EQ(docs->names(0), (QStringList{"Tessa Default", "Bracket"}));
    docs->PathLists[0]->setCurrentRow(1);
    docs->UpBtnClick(0);
    EXPECT_EQ(docs->names(0), (QStringList{"Bracket", "Tessa Default"}));
    docs->PathLists[0]->setCurrentRow(1);
    docs->RemoveBtnClick(0);
    EXPECT_EQ(docs->names(0), QStringList{"Bracket"});
    EXPECT_EQ(dialog->ComboBoxStartUp->currentIndex(), -1);  // index 1 is past the end

    dialog->EditName->setText("SHAFT");
    auto seen = answerNextMessage();
    dialog->ApplyBtn->click();
    EXPECT_EQ(seen->text, "Please select a valid startup document or choose \"Tessa Default\".");
    EXPECT_TRUE(dialog->isVisible());

    // "Drawing not associated" offers the drawings and keeps the designation boxes.
    dialog->ComboBoxDocType->setCurrentIndex(3);
    emit dialog->ComboBoxDocType->activated(3);
    EXPECT_EQ(dialog->ComboBoxStartUp->currentText(), "Tessa Default");
    EXPECT_TRUE(dialog->EditName->isVisible());
    EXPECT_TRUE(dialog->ComboBoxDrawingSize->isEnabled());
    dialog->close();
    EXPECT_EQ(ReadRegInteger(kPaperellaKey, "StartupPartsCount", 0), 1);
    EXPECT_EQ(ReadRegString(kPaperellaKey, "StartupPart0", ""), "/t/Bracket.CATPart");
    EXPECT_EQ(ReadRegInteger(kPaperellaKey, "StartupDrawingsCount", 0), 1);
    EXPECT_EQ(ReadRegString(kPaperellaKey, "StartupDrawing0", ""), "Tessa Default");
}

namespace {

// Keys into the box as the designer presses them; with `replace` they first select the box's
// whole text.
void enterKeys(QWidget* box, const QString& keys, bool replace = false) {
    if (replace) {
        ASSERT_TRUE(testing_support::pressKey(box, Qt::Key_A, Qt::ControlModifier));
    }
    ASSERT_TRUE(testing_support::typeKeys(box, keys));
}

}  // namespace

// Renaming and versioning keep their number through the settings' Apply: the list records the
// document's own number, its counter stays, and the next new document takes the next number.
TEST(PaperellaForm, SettingsApplyHandsOutNoNumberTwice) {
    for (const char* mode : {"Mondrel", "Quintaro"}) {
        SCOPED_TRACE(mode);
        Scratch scratch;
        const fs::path list = prepareList(scratch, "00000044\r\n");
        {
            Dialog dialog({mode, "00000007L+001+SHAFT+230101"});
            testing_support::whenModalShows<TFormSetup>(
                [](TFormSetup* s) { QTest::mouseClick(s->ApplyBtn, Qt::LeftButton); });
            dialog->Settings1->trigger();
            EXPECT_EQ(dialog->EditPartNumber2->text(), "00000007");
            if (std::string(mode) == "Mondrel")
                enterKeys(dialog->EditName, "2");
            else
                enterKeys(dialog->EditRevision, "002", true);
            QTest::mouseClick(dialog->ApplyBtn, Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
        }
        const std::string designation = ReadRegString(kPaperellaKey, "sBauteilBenennung", "");
        EXPECT_EQ(designation.substr(0, 9), "00000007L") << designation;
        EXPECT_EQ(Scratch::read(list).substr(0, 20), "00000044\r\n00000007L;");

        Dialog next({"Blankora"});
        EXPECT_TRUE(waitUntil([&] { return next->EditPartNumber2->text() == "00000045"; }));
        EXPECT_EQ(Scratch::read(list).find("00000045L"), std::string::npos);
    }
}

// Fetched for one pre-number, typed for another: Apply records in the list of the pre-number on
// screen and finds the combination that list already holds.
TEST(PaperellaForm, EntryGoesToTheListOfThePreNumberOnScreen) {
    Scratch scratch;
    const fs::path ab = scratch.write("lists/DL_AB.vzklist", "00000041\r\n");
    const std::string cdBefore = "00001300\r\nCD-00001234L;000;" + today() + "\r\n";
    const fs::path cd = scratch.write("lists/DL_CD.vzklist", cdBefore);
    WriteRegString(kPaperellaKey, "DocumentListPfad", ab.parent_path().string());
    WriteRegBool(kPaperellaKey, "UseProjectDir", false);
    WriteRegBool(kPaperellaKey, "PreNumber", true);
    WriteRegString(kPaperellaKey, "EditPartNumber1", "AB");
    Dialog dialog({"Blankora"});
    ASSERT_TRUE(waitUntil([&] { return dialog->EditPartNumber2->text() == "00000042"; }));

    enterKeys(dialog->EditPartNumber1, "CD", true);
    ASSERT_TRUE(testing_support::pressKey(dialog->EditPartNumber2, Qt::Key_End));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(testing_support::pressKey(dialog->EditPartNumber2, Qt::Key_Backspace));
    enterKeys(dialog->EditPartNumber2, "00001234");
    enterKeys(dialog->EditName, "SHAFT");
    auto duplicate = answerNextMessage("No");
    QTest::mouseClick(dialog->ApplyBtn, Qt::LeftButton);
    ASSERT_TRUE(duplicate->shown);
    EXPECT_TRUE(
        duplicate->text.startsWith("Document number with the same Suffix, Revision and "
                                   "Variant already exists."))
        << duplicate->text.toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Scratch::read(cd), cdBefore);

    enterKeys(dialog->EditRevision, "001", true);
    QTest::mouseClick(dialog->ApplyBtn, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(Scratch::read(cd), cdBefore + "CD-00001234L;001;" + today() + "\r\n");
    EXPECT_EQ(Scratch::read(ab), "00000042\r\n");
}

// Remove and Move act on the row chosen last, also when the keys chose it.
TEST(PaperellaForm, StartUpButtonsActOnTheRowChosenByKeys) {
    struct Case {
        const char* what;
        std::vector<Qt::Key> keys;  // after a click on "Alpha"
        int button;                 // 0 Remove, 1 Move up, 2 Move down
        QStringList names;
    };
    const Case cases[] = {
        {"Remove", {Qt::Key_Down, Qt::Key_Down}, 0, {"Tessa Default", "Alpha", "Bravo"}},
        {"Move up",
         {Qt::Key_Down, Qt::Key_Down},
         1,
         {"Tessa Default", "Alpha", "Charlie", "Bravo"}},
        {"Move down", {Qt::Key_Down}, 2, {"Tessa Default", "Alpha", "Charlie", "Bravo"}},
        {"Remove the default", {Qt::Key_Home}, 0, {"Tessa Default", "Alpha", "Bravo", "Charlie"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        prepareList(scratch);
        const char* const paths[] = {"Tessa Default", "/t/Alpha.CATPart", "/t/Bravo.CATPart",
                                     "/t/Charlie.CATPart"};
        WriteRegInteger(kPaperellaKey, "StartupPartsCount", 4);
        for (int i = 0; i < 4; ++i)
            WriteRegString(kPaperellaKey, "StartupPart" + std::to_string(i), paths[i]);
        Dialog dialog({"Blankora"});
        testing_support::whenModalShows<TFormStartupDocs>([&](TFormStartupDocs* docs) {
            QListWidget* names = docs->NameLists[0];
            QTest::mouseClick(names->viewport(), Qt::LeftButton, {},
                              names->visualItemRect(names->item(1)).center());
            for (Qt::Key key : c.keys)
                EXPECT_TRUE(testing_support::pressKey(names, key));
            TOutlookBtn* buttons[] = {docs->RemoveBtns[0], docs->UpBtns[0], docs->DownBtns[0]};
            QTest::mouseClick(buttons[c.button], Qt::LeftButton);
            QTest::mouseClick(docs->ApplyBtn, Qt::LeftButton);
        });
        QTest::mouseClick(dialog->ManageStartUpDocsBtn, Qt::LeftButton);
        EXPECT_EQ(dialog->FormStartupDocs->names(0), c.names);
    }
}

// Right after a fetch "New #" would fetch nothing and looks disabled; a number of one's own
// enables it, and it looks enabled.
TEST(PaperellaForm, NewNumberLooksAsItActs) {
    Scratch scratch;
    prepareList(scratch);
    Dialog dialog({"Blankora"});
    ASSERT_TRUE(waitUntil([&] { return dialog->EditPartNumber2->text() == "00000042"; }));
    QPushButton* newNumber = dialog->NewNumberBtn;
    auto looksLike = [&](bool enabled) {
        QPushButton reference(newNumber->text(), newNumber->parentWidget());
        reference.resize(newNumber->size());
        reference.setEnabled(enabled);
        return newNumber->grab().toImage() == reference.grab().toImage();
    };
    EXPECT_FALSE(newNumber->isEnabled());
    EXPECT_TRUE(looksLike(false));
    ASSERT_TRUE(testing_support::pressKey(dialog->EditPartNumber2, Qt::Key_End));
    ASSERT_TRUE(testing_support::pressKey(dialog->EditPartNumber2, Qt::Key_Backspace));
    ASSERT_TRUE(testing_support::typeKeys(dialog->EditPartNumber2, "7"));
    EXPECT_TRUE(newNumber->isEnabled());
    EXPECT_TRUE(looksLike(true));
}

namespace {

// The room a line edit gives its text, as it paints it.
int textRoom(QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    const QRect contents = edit->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .marginsRemoved(edit->textMargins());
    return contents.width() - 2 * 2;
}

bool showsWhole(QLineEdit* edit, const QString& text) {
    return QFontMetrics(edit->font()).horizontalAdvance(text) <= textRoom(edit);
}

}  // namespace

// The designation boxes show the longest text they take whole and stand side by side; the hint
// ends before Cancel; the type icons show without their transparent colour.
TEST(PaperellaForm, BoxesAndHintHaveRoomForTheirTexts) {
    struct Case {
        const char* what;
        const char* customer;
        const char* mode;
        bool preNumber;
        int preNumberMax;
        bool suffix;
        QString preNumberText;
        QString number;
    };
    const Case cases[] = {
        {"standard", "tessa", "Blankora", false, 2, true, "", "00000042"},
        {"long pre-numbers", "tessa", "Blankora", true, 5, true, "WWWWW", "00000042"},
        {"Dorventa", "dorventa", "Blankora", true, 5, false, "DV100", "0042"},
        {"renaming", "tessa", "Mondrel", true, 2, true, "WW", "00000007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        prepareList(scratch);
        scratch.write("lists/DL_WWWWW.vzklist", "00000041\r\n");
        scratch.write("lists/DL_DV100.vzklist", "0041\r\n");
        WriteRegString("Tessa", "CustomerID", c.customer);
        WriteRegBool(kPaperellaKey, "PreNumber", c.preNumber);
        WriteRegInteger(kPaperellaKey, "PreNumberMin", std::min(2, c.preNumberMax));
        WriteRegInteger(kPaperellaKey, "PreNumberMax", c.preNumberMax);
        WriteRegBool(kPaperellaKey, "Suffix", c.suffix);
        WriteRegString(kPaperellaKey, "EditPartNumber1", c.preNumberText.toStdString());
        Dialog dialog({c.mode, c.number + "L+001+SHAFT+230101"});
        ASSERT_TRUE(waitUntil([&] { return dialog->EditPartNumber2->text() == c.number; }));
        QApplication::processEvents();

        if (c.preNumber) {
            EXPECT_EQ(dialog->EditPartNumber1->currentText(), c.preNumberText);
            EXPECT_TRUE(showsWhole(dialog->EditPartNumber1->lineEdit(), c.preNumberText));
        }
        EXPECT_TRUE(showsWhole(dialog->EditPartNumber2, c.number));
        std::vector<QWidget*> row;
        for (QWidget* w :
             {static_cast<QWidget*>(dialog->EditPartNumber1),
              static_cast<QWidget*>(dialog->EditPartNumber2), static_cast<QWidget*>(dialog->CBSa),
              static_cast<QWidget*>(dialog->NewNumberBtn),
              static_cast<QWidget*>(dialog->EditRevision), static_cast<QWidget*>(dialog->EditName),
              static_cast<QWidget*>(dialog->EditVariant)})
            if (w->isVisible()) row.push_back(w);
        for (size_t i = 1; i < row.size(); ++i)
            EXPECT_LT(row[i - 1]->geometry().right(), row[i]->geometry().left())
                << row[i]->objectName().toStdString();
        EXPECT_LE(row.back()->geometry().right(), dialog->GroupBox3->width());

        QLabel* hint = dialog->HintLabel;
        EXPECT_LT(hint->geometry().right(), dialog->CancelBtn->geometry().left());
        const QRect needed =
            QFontMetrics(hint->font())
                .boundingRect(QRect(0, 0, hint->width(), 1000), Qt::TextWordWrap, hint->text());
        EXPECT_LE(needed.width(), hint->width());
        EXPECT_LE(needed.height(), hint->height());

        for (int i = 0; i < dialog->ComboBoxDocType->count(); ++i) {
            const QImage icon = dialog->ComboBoxDocType->itemIcon(i).pixmap(16, 16).toImage();
            EXPECT_EQ(icon.pixelColor(0, icon.height() - 1).alpha(), 0) << i;
        }
    }
}

// Whatever way the user enters text into the designation boxes, the document list and hs.dat get
// the designation only as the boxes take it: a number of digits, no ";" and no line break in a
// field; a pasted name is converted as typed keys are and cleaned, a name the cleaning cannot save
// is refused.
TEST(PaperellaForm, EnteredTextsReachTheListOnlyAsTheBoxesTakeThem) {
    using testing_support::InputPath;
    struct Case {
        const char* box;
        InputPath path;
        const char* text;
        const char* held;     // what the box holds then
        std::string entry;    // the list's new line; empty when Apply refuses
        const char* refusal;  // the message then
    };
    const std::string date = today();
    const Case cases[] = {
        {"EditPartNumber2", InputPath::Typed, "1234a;5678", "12345678", "12345678L;000;" + date,
         ""},
        {"EditPartNumber2", InputPath::CtrlV, "MY_SHAFT", "", "", ""},
        {"EditPartNumber2", InputPath::MiddleButton, "MY_SHAFT", "", "",
         "Please enter document number first."},
        {"EditPartNumber2", InputPath::MiddleButton, "MY_SHAFT1234;5678", "12345678",
         "12345678L;000;" + date, ""},
        {"EditPartNumber2", InputPath::Drop, "1234\n5678", "12345678", "12345678L;000;" + date, ""},
        {"EditName", InputPath::Typed, "sh;aft", "SHAFT", "00000042L;000;" + date, ""},
        {"EditName", InputPath::CtrlV, "a+b;c", "A+B;C", "00000042L;000;" + date, ""},
        {"EditName", InputPath::MiddleButton, "my.shaft", "MY.SHAFT", "",
         "Name is not valid -> it may hold letters, digits, \"!\", \"#\", \"-\" and \"_\" only!"},
        {"EditName", InputPath::Drop, "x;y\r\nz", "X;YZ", "00000042L;000;" + date, ""},
        {"EditName", InputPath::CtrlV, "W\u00e4lzlager gro\u00df", "WAELZLAGER_GROSS",
         "00000042L;000;" + date, ""},
        {"EditName", InputPath::Drop, "\u00d6l", "OEL", "00000042L;000;" + date, ""},
        {"CBSa", InputPath::CtrlV, "R", "", "", ""},
        {"CBSa", InputPath::MiddleButton, ";R", "R", "00000042R;000;" + date, ""},
        {"EditRevision", InputPath::Drop, "0;1", "0;1", "00000042L;0_1;" + date, ""},
        {"EditRevision", InputPath::MiddleButton, "1\n2", "12", "",
         "Please enter a 3 digit number!"},
        {"EditVariant", InputPath::Drop, "2;0\n15", "2;015", "00000042L;000;2_015", ""},
        {"EditVariant", InputPath::MiddleButton, "\u00fc 1", "UE_1", "00000042L;000;UE_1", ""},
    };
    Scratch scratch;
    WriteRegInteger(kPaperellaKey, "DocumentType", 1);
    // Room for what is pasted: a box takes what its rule leaves of a paste up to its room.
    WriteRegInteger(kPaperellaKey, "PartNumberMax", 20);
    WriteRegInteger(kPaperellaKey, "PreSuffixMax", 2);
    testing_support::ModalAnswers answers;  // every message answered with its first button
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + ", " + testing_support::inputPathName(c.path) + ": " +
                     QString(c.text).replace("\n", "\\n").replace("\r", "\\r").toStdString());
        const fs::path list = prepareList(scratch);
        fs::remove(handBackFile());
        Dialog dialog({"Blankora"});
        ASSERT_TRUE(waitUntil([&] { return dialog->EditPartNumber2->text() == "00000042"; }));
        dialog->EditName->setText("SHAFT");
        QWidget* box = dialog->findChild<QWidget*>(c.box);
        auto* combo = qobject_cast<QComboBox*>(box);
        QLineEdit* edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(box);
        edit->clear();
        ASSERT_TRUE(testing_support::enterText(box, c.text, c.path));
        EXPECT_EQ(edit->text(), c.held);
        answers.messages.clear();
        if (c.entry.empty()) {
            if (*c.refusal) {
                dialog->ApplyBtn->click();
                ASSERT_EQ(answers.messages.size(), 1u);
                EXPECT_TRUE(answers.messages[0].text.startsWith(c.refusal))
                    << answers.messages[0].text.toStdString();
                EXPECT_TRUE(dialog->isVisible());
            }
            dialog->CancelBtn->click();
            EXPECT_EQ(Scratch::read(list), "00000042\r\n");
            continue;
        }
        dialog->ApplyBtn->click();
        EXPECT_TRUE(answers.messages.empty());
        ASSERT_FALSE(dialog->isVisible());
        EXPECT_EQ(Scratch::read(list), "00000042\r\n" + c.entry + "\r\n");
        const std::vector<std::string> lines = fileLines(handBackFile());
        ASSERT_FALSE(lines.empty());
        const std::string number = c.entry.substr(0, c.entry.find(';'));
        const std::string revision = MyFunctions::GetField(c.entry, 1);
        const std::string variant = MyFunctions::GetField(c.entry, 2);
        std::string name = "SHAFT";
        if (std::string(c.box) == "EditName")
            name = QString(c.held).replace(";", "_").replace("+", "_").toStdString();
        EXPECT_EQ(lines[0], "Product;;Tessa Default;" + number + "+" + revision + "+" + name + "+" +
                                variant + ";;InNewWindow");
    }
}

// Every field of the designation dialog holds one line, whatever is pasted. (Those of its settings
// are read-only: their values are chosen.)
TEST(PaperellaForm, EveryFieldHoldsOneLine) {
    Scratch scratch;
    WriteRegInteger(kPaperellaKey, "DocumentType", 1);
    WriteRegBool(kPaperellaKey, "PreNumber", true);
    WriteRegBool(kPaperellaKey, "Suffix", true);
    prepareList(scratch);
    Dialog dialog({"Blankora"});
    const std::vector<QString> walked = testing_support::expectFieldsHoldOneLine(&*dialog);
    for (const char* box :
         {"EditPartNumber1", "EditPartNumber2", "CBSa", "EditRevision", "EditName", "EditVariant"})
        EXPECT_NE(std::find(walked.begin(), walked.end(), box), walked.end()) << box;
}

// Every button of the dialog, and its logo, shows whole inside the free part of the screen where
// the window manager put the window with its frame: the bottom row as it stands, a button among
// controls that scroll once they are scrolled to it.
void expectButtonsOnScreen(TForm1* dialog) {
    namespace desktop = platform::desktop;
    ASSERT_TRUE(dialog->windowHandle());
    const auto handle = desktop::WindowHandle(dialog->windowHandle()->winId());
    std::vector<QWidget*> controls{dialog->Logo};
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        controls.push_back(button);
    for (TOutlookBtn* button : dialog->findChildren<TOutlookBtn*>())
        controls.push_back(button);
    std::vector<std::string> outside;
    const auto allInside = [&] {
        outside.clear();
        const auto client = desktop::windowRect(handle);
        const auto frame = desktop::frameRect(handle);
        if (!client || !frame) {
            outside.push_back("the window manager shows no frame");
            return false;
        }
        const desktop::Rect area = desktop::workArea();
        const qreal ratio = dialog->devicePixelRatioF();
        for (QWidget* control : controls) {
            if (!control->isVisibleTo(dialog) || control->window() != dialog) continue;
            for (QWidget* w = control->parentWidget(); w && w != dialog; w = w->parentWidget())
                if (auto* scroll = qobject_cast<QScrollArea*>(w))
                    scroll->ensureWidgetVisible(control, 0, 0);
            // What its parents (a scrolling area, the window's edge) leave of it.
            const QRect rect(control->mapTo(dialog, QPoint()), control->size());
            QRect shown = rect & dialog->rect();
            for (QWidget* w = control->parentWidget(); w && w != dialog; w = w->parentWidget())
                shown &= QRect(w->mapTo(dialog, QPoint()), w->size());
            const int left = client->left + int(std::floor(rect.left() * ratio));
            const int top = client->top + int(std::floor(rect.top() * ratio));
            const int right = client->left + int(std::ceil((rect.right() + 1) * ratio));
            const int bottom = client->top + int(std::ceil((rect.bottom() + 1) * ratio));
            if (shown != rect || left < area.left || top < area.top ||
                right > area.left + area.width || bottom > area.top + area.height)
                outside.push_back(testing_support::window_check_detail::name(control) + " at " +
                                  std::to_string(left) + "," + std::to_string(top) + " - " +
                                  std::to_string(right) + "," + std::to_string(bottom) +
                                  (shown != rect ? ", cut by the window" : "") +
                                  ", the free part of the screen " + std::to_string(area.width) +
                                  "x" + std::to_string(area.height) + "+" +
                                  std::to_string(area.left) + "+" + std::to_string(area.top));
        }
        return outside.empty();
    };
    // The window manager may move the window once more as it frames it.
    if (!waitUntil(allInside, 5s))
        for (const std::string& line : outside)
            ADD_FAILURE() << dialog->windowTitle().toStdString() << ": " << line;
}

// The secondary forms, opened as the user opens them, show every text whole in this desktop's
// fonts, long values too, and are at least as large as designed.
void secondaryFormsShowTheirTextsWhole(bool walking = false) {
    Scratch scratch;
    // A list folder with a long name, as projects name theirs, in a folder whose path is as long
    // on every machine (the scratch folder's follows $TMPDIR).
    const testing_support::UniqueFolder projects("tessa-projects-", "/tmp");
    const fs::path list =
        projects.path() / "gearbox housing left side with bearing seats" / "DL_Tessa.vzklist";
    fs::create_directories(list.parent_path());
    std::ofstream(list, std::ios::binary)
        << "00001300\r\n00001234L;000;" + today() + "\r\n00001234L;000;" + today() +
               ";released with the gearbox housing of the left side\r\n";
    WriteRegString(kPaperellaKey, "DocumentListPfad", list.parent_path().string());
    WriteRegBool(kPaperellaKey, "UseProjectDir", false);
    WriteRegInteger(kPaperellaKey, "StartupPartsCount", 2);
    WriteRegString(kPaperellaKey, "StartupPart0", "Tessa Default");
    WriteRegString(kPaperellaKey, "StartupPart1",
                   "/t/Gearbox housing left side with bearing seats and oil drain.CATPart");
    const fs::path longer = list.parent_path().parent_path() /
                            "gearbox housing of the right side with bearing seats and oil drain";
    fs::create_directories(longer);
    Dialog dialog({"Blankora"});
    ASSERT_TRUE(waitUntil([&] { return dialog->EditPartNumber2->text() == "00001301"; }));
    if (walking) expectButtonsOnScreen(&*dialog);

    // Extras > Settings with the mouse.
    bool setupChecked = false;
    testing_support::whenModalShows<TFormSetup>([&](TFormSetup* setup) {
        // At least as large as designed, once the window manager's notices of the window's first
        // size have passed.
        EXPECT_TRUE(waitUntil([&] { return setup->width() >= 481 && setup->height() >= 350; }))
            << setup->width() << " x " << setup->height();
        testing_support::expectShownWhole(setup);
        // A folder with a longer name chosen with the open button shows whole as well.
        testing_support::whenModalShows<QFileDialog>([&](QFileDialog* choose) {
            auto* name = choose->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(name);
            name->setText(QString::fromStdString(longer.string()));
            EXPECT_TRUE(testing_support::pressKey(name, Qt::Key_Return));
        });
        QTest::mouseClick(setup->OpenBtn, Qt::LeftButton);
        EXPECT_EQ(setup->EditDateiPfad->text().toStdString(), longer.string());
        testing_support::expectShownWhole(setup);
        setupChecked = true;
        QTest::mouseClick(setup->CancelBtn, Qt::LeftButton);
    });
    QMenuBar* bar = dialog->MainMenu;
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(bar->actions().constFirst()).center());
    auto* extras = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(extras);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(extras));
    QTest::mouseClick(extras, Qt::LeftButton, {},
                      extras->actionGeometry(dialog->Settings1).center());
    ASSERT_TRUE(waitUntil([&] { return setupChecked; }));

    bool startUpChecked = false;
    testing_support::whenModalShows<TFormStartupDocs>([&](TFormStartupDocs* docs) {
        EXPECT_TRUE(waitUntil([&] { return docs->width() >= 726 && docs->height() >= 308; }))
            << docs->width() << " x " << docs->height();
        testing_support::expectShownWhole(docs);
        // The long name whole; on the walk's small screens a list of its quarter of the screen
        // scrolls sideways to it.
        if (!walking) EXPECT_EQ(docs->NameLists[0]->horizontalScrollBar()->maximum(), 0);
        startUpChecked = true;
        QTest::mouseClick(docs->ApplyBtn, Qt::LeftButton);
    });
    QTest::mouseClick(dialog->ManageStartUpDocsBtn, Qt::LeftButton);
    EXPECT_TRUE(startUpChecked);

    // A number already used with this revision: the list of used combinations on Yes.
    enterKeys(dialog->EditPartNumber2, "00001234", true);
    enterKeys(dialog->EditName, "SHAFT");
    bool listChecked = false;
    testing_support::whenModalShows<QMessageBox>([&](QMessageBox* box) {
        testing_support::whenModalShows<TFormList>([&](TFormList* shown) {
            EXPECT_TRUE(waitUntil([&] { return shown->width() >= 305 && shown->height() >= 219; }))
                << shown->width() << " x " << shown->height();
            testing_support::expectShownWhole(shown);
            // In front of the designation dialog, which the message before came to the front of.
            EXPECT_EQ(
                testing_support::onScreen(shown->ExitBtn).convertToFormat(QImage::Format_RGB32),
                shown->ExitBtn->grab().toImage().convertToFormat(QImage::Format_RGB32));
            EXPECT_EQ(shown->ListBox1->count(), 2);
            if (!walking) EXPECT_EQ(shown->ListBox1->horizontalScrollBar()->maximum(), 0);
            listChecked = true;
            QTest::mouseClick(shown->ExitBtn, Qt::LeftButton);
        });
        if (testing_support::lookAtEachMessage()) testing_support::lookAtEachMessage()(box);
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove('&') == "Yes") button->click();
    });
    QTest::mouseClick(dialog->ApplyBtn, Qt::LeftButton);
    EXPECT_TRUE(listChecked);
}

TEST(PaperellaForm, SecondaryFormsShowTheirTextsWhole) {
    secondaryFormsShowTheirTextsWhole();
}

// The window walk: the designation dialog and its secondary forms with long but realistic
// values, and its messages: the settings' questions and refusals, the logo's edition, the
// checks of Apply, the unreadable hand-back file and the reset that ends the dialog.
TEST(Walk, PaperellaWindows) {
    TESSA_WALK_ONLY();
    secondaryFormsShowTheirTextsWhole(true);

    Scratch scratch;
    prepareList(scratch);
    // A hand-back file that is no file: said once the dialog stands.
    fs::create_directories(handBackFile());
    auto unreadable = answerNextMessage();
    Dialog dialog({"Twinnel"});
    ASSERT_TRUE(waitUntil([&] { return unreadable->shown; }));
    fs::remove(handBackFile());
    ASSERT_TRUE(waitUntil([&] { return dialog->EditPartNumber2->text() == "00000042"; }));
    expectButtonsOnScreen(&*dialog);
    // Apply without a name.
    auto noName = answerNextMessage();
    dialog->ApplyBtn->click();
    EXPECT_TRUE(noName->shown);
    // The edition, on a double click of the logo.
    auto edition = answerNextMessage();
    QTest::mouseDClick(dialog->Logo, Qt::LeftButton);
    EXPECT_TRUE(edition->shown);
    // The settings: the warning before a custom nomenclature, a minimum above the maximum, and
    // the reset, refused once and then confirmed, which ends the dialog.
    int seen = 0;
    testing_support::whenModalShows<TFormSetup>([&](TFormSetup* s) {
        auto warning = answerNextMessage("Yes");
        s->CustomNomenclatur->click();
        seen += warning->shown;
        s->UpDownPartNumberMin->setValue(7);
        s->UpDownPartNumberMax->setValue(5);
        auto refused = answerNextMessage();
        s->UpDownPartNumberMinMouseUp();
        seen += refused->shown;
        auto notNow = answerNextMessage("No");
        s->Button1Click();
        seen += notNow->shown;
        YesToEveryMessage answers;
        s->Button1Click();
        seen += int(answers.seen.size());
    });
    dialog->Settings1Click();
    EXPECT_EQ(seen, 5);
    EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
}
