// Latticer in real windows: in this process for what only the controls show, and started as the
// launcher starts it for what CATIA gets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include "latticer_form.h"
#include "myfunctions/key_rule_field.h"
#include "myfunctions/settings.h"
#include "testing/display.h"
#include "testing/one_line_fields.h"
#include "testing/tool_dialog_driver.h"
#include "testing/tool_session.h"
#include "testing/user_input.h"
#include "tooldialog/walk.h"

using namespace tool_session;
using latticer::OptionFormTB;
using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegInteger;
using MyFunctions::WriteRegString;
using testing_support::clickButton;
using testing_support::showToolDialog;
using testing_support::waitUntilEnded;

namespace {

// The tests write to this key before a dialog opens and read it back after, so it must be the key
// the dialog itself uses.
const char* kKey = "Tessa\\Latticer";
const QStringList kOptionStart = {"Latticer", "OptionStart"};

// Both helpers convert to the same pixel format, because two QImages of different formats compare
// as unequal even when they look alike.
QImage shown(const QLabel* image) {
    return image->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}
QImage picture(const char* name) {
    return QImage(QString(":/latticer/") + name + ".png").convertToFormat(QImage::Format_RGB32);
}

// A dialog of this process, with the launcher's bar present.
struct InProcess {
    // The session member is built before this body runs, so the launcher can be started here,
    // ahead of the first dialog of the test.
    InProcess() { EXPECT_TRUE(session.startLauncher()); }
    Session session{{}};
};

}  // namespace

// Each case stores an index, opens the dialog, applies without touching anything and reads both
// values back. The index and its text have to agree afterwards, also when the stored index was not
// in the list.
TEST(LatticerDialog, StoredPitchIsShownAndWrittenAsAPair) {
    struct Case {
        int stored;
        const char* shownPitch;
        int written;
    };
    InProcess f;
    // 0 and 7 are the two ends of the list and come back unchanged. 9 and -1 lie just outside or
    // below it, so the dialog shows "75" and Apply replaces the bad index with 2.
    for (const Case c :
         {Case{0, "25", 0}, Case{7, "250", 7}, Case{9, "75", 2}, Case{-1, "75", 2}}) {
        SCOPED_TRACE(c.stored);
        WriteRegInteger(kKey, "GridOffset", c.stored);
        auto form = showToolDialog<OptionFormTB>(kOptionStart);
        ASSERT_EQ(form->state(), tooldialog::DialogState::Open);
        EXPECT_EQ(form->CBGridDimension->currentText(), c.shownPitch);
        ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
        ASSERT_TRUE(waitUntilEnded(*form));
        // The fallback -5 is none of the expected values, so a value that was not written fails
        // the test instead of passing by chance.
        EXPECT_EQ(ReadRegInteger(kKey, "GridOffset", -5), c.written);
        EXPECT_EQ(ReadRegString(kKey, "sGridOffset", ""), c.shownPitch);
        // Apply leaves the flag at 0, whereas closing the dialog leaves it at 1, as the picture
        // click test shows.
        EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -5), 0);
    }
}

// Opening the dialog has to set the button and the pictures together: the chosen orientation gets
// its active picture and another one keeps the plain picture. Applying without a change must then
// keep "zy".
TEST(LatticerDialog, StoredOrientationIsShownWithItsChosenPicture) {
    InProcess f;
    WriteRegString(kKey, "Orientation", "zy");
    auto form = showToolDialog<OptionFormTB>(kOptionStart);
    // Index 3 is "zy" and index 0 is "xy", in the order of kOrientations.
    EXPECT_TRUE(form->Orientations[3]->isChecked());
    EXPECT_FALSE(form->Orientations[0]->isChecked());
    EXPECT_EQ(shown(form->Images[3]), picture("grid_zy_active"));
    EXPECT_EQ(shown(form->Images[0]), picture("grid_xy"));
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_EQ(ReadRegString(kKey, "Orientation", ""), "zy");
}

// An orientation is stored by the click itself and not by Apply, so closing the dialog does not
// take it back. The other values are left alone in that case.
TEST(LatticerDialog, PictureClickStoresTheOrientationAtOnceEvenWhenCancelled) {
    InProcess f;
    auto form = showToolDialog<OptionFormTB>(kOptionStart);
    EXPECT_TRUE(form->Orientations[0]->isChecked());  // nothing stored: "xy"
    // The click lands on the label, not on the radio button, so this covers the way from a picture
    // to its button.
    QTest::mouseClick(form->Images[1], Qt::LeftButton);
    EXPECT_TRUE(form->Orientations[1]->isChecked());
    EXPECT_EQ(shown(form->Images[1]), picture("grid_yx_active"));
    EXPECT_EQ(shown(form->Images[0]), picture("grid_xy"));
    // Read while the dialog is still open, which shows that the value was stored by the click.
    EXPECT_EQ(ReadRegString(kKey, "Orientation", ""), "yx");
    // The radio button has to store its orientation in the same way as the picture.
    QTest::mouseClick(form->Orientations[2], Qt::LeftButton);
    EXPECT_EQ(ReadRegString(kKey, "Orientation", ""), "zx");
    form->close();
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_EQ(ReadRegString(kKey, "Orientation", ""), "zx");
    // The pitch is written by Apply alone, so its absence shows that closing stored no further
    // options.
    EXPECT_FALSE(stored(kKey, "GridOffset"));
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -5), 1);
}

// Whatever way the user enters it, only digits reach the layer, and nothing is pasted with the
// keyboard; an emptied layer is stored as "0".
TEST(LatticerDialog, OnlyDigitsReachTheLayer) {
    using testing_support::InputPath;
    // One session serves both halves of the test, so the second dialog starts with the layer that
    // the first one stored.
    InProcess f;
    WriteRegString(kKey, "Layer", "4");
    auto form = showToolDialog<OptionFormTB>(kOptionStart);
    QLineEdit* layer = form->EditLayer;
    EXPECT_EQ(layer->text(), "4");
    EXPECT_EQ(testing_support::expectFieldsHoldOneLine(form.get()).size(), 1u);
    // The cursor goes behind the stored "4", so that what is entered next is appended to it.
    ASSERT_TRUE(testing_support::pressKey(layer, Qt::Key_End));
    // The third text is what the box holds after that step, and it builds up from row to row.
    // Typing "1a2B-3 " after "4" leaves 4123, the two keyboard pastes add nothing, the middle
    // button adds the 7 of "7x;" and its line break, and the drop adds the 8 of "8 m".
    const std::tuple<InputPath, const char*, const char*> entered[] = {
        {InputPath::Typed, "1a2B-3 ", "4123"},  {InputPath::CtrlV, "56", "4123"},
        {InputPath::ShiftInsert, "56", "4123"}, {InputPath::MiddleButton, "7x;\n", "41237"},
        {InputPath::Drop, "8 m", "412378"},
    };
    for (const auto& [path, text, held] : entered) {
        SCOPED_TRACE(testing_support::inputPathName(path));
        ASSERT_TRUE(testing_support::enterText(layer, text, path));
        EXPECT_EQ(layer->text(), held);
    }
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_EQ(ReadRegString(kKey, "Layer", ""), "412378");

    form = showToolDialog<OptionFormTB>(kOptionStart);
    // Six presses, one for each digit of the stored 412378.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(testing_support::pressKey(form->EditLayer, Qt::Key_Backspace));
    // The box itself may stay empty. The "0" appears only in what Apply stores.
    EXPECT_EQ(form->EditLayer->text(), "");
    ASSERT_TRUE(clickButton(form.get(), "ApplyBtn"));
    ASSERT_TRUE(waitUntilEnded(*form));
    EXPECT_EQ(ReadRegString(kKey, "Layer", ""), "0");
}

// As the launcher starts it: the stored orientation and a stored pitch outside the list reach the
// macro as shown.
TEST(LatticerProgram, AppliesWhatItShowsAndHandsCatiaItsMacro) {
    // Describes the files of the tool under test; its plain text is compared below with what CATIA
    // received.
    const ToolFiles latticer = TOOL_FILES(LATTICER);
    Session session({latticer});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    WriteRegString(kKey, "Orientation", "zy");
    // 9 is outside the pitch list, so the program has to show "75" and store index 2 without any
    // input from the user.
    WriteRegInteger(kKey, "GridOffset", 9);
    WriteRegString(kKey, "Layer", "12");

    auto tool = session.startTool("Latticer", {"Latticer"});
    const platform::desktop::WindowHandle dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    // Return applies the dialog as it stands, and the program ending is the sign that it was
    // taken.
    ASSERT_TRUE(pressReturnUntil(dialog, [&] { return !tool->running(); }));
    ASSERT_EQ(tool->wait(5s), 0);
    const std::vector<QJsonObject> macros = session.settledMacros();
    // Exactly one macro may arrive, so a second start of it would fail here.
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].value("content").toString().toStdString(),
              expectedPlainCopy(latticer.plain));
    EXPECT_EQ(ReadRegString(kKey, "Orientation", ""), "zy");
    // The mended pitch is written back as a pair, 2 and "75", while the valid orientation and
    // layer come back as they were stored.
    EXPECT_EQ(ReadRegInteger(kKey, "GridOffset", -5), 2);
    EXPECT_EQ(ReadRegString(kKey, "sGridOffset", ""), "75");
    EXPECT_EQ(ReadRegString(kKey, "Layer", ""), "12");
    EXPECT_EQ(ReadRegInteger("Tessa", "UserAbbort", -5), 0);
}

// The dialog with a stored pitch and orientation, and the refusal of a layer that is no number.
TEST(Walk, LatticerWindows) {
    TESSA_WALK_ONLY();
    InProcess f;
    // Index 7 is the last pitch, "250", so the dialog opens with values that differ from both
    // defaults.
    WriteRegInteger(kKey, "GridOffset", 7);
    WriteRegString(kKey, "Orientation", "zx");
    auto form = showToolDialog<OptionFormTB>(kOptionStart);  // looked at as it opens
    ASSERT_EQ(form->state(), tooldialog::DialogState::Open);
    // A layer that came in by a way the key filter does not see.
    tool_walk::walkMessages({{"layer not a number", [&] {
                                  form->EditLayer->setText("12a");
                                  clickButton(form.get(), "ApplyBtn");
                              }}});
    form->close();
    ASSERT_TRUE(waitUntilEnded(*form));
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // This has to come before QApplication, whose constructor ends the process when it cannot
    // reach a display.
    testing_support::requireDisplay();
    QApplication app(argc, argv);
    MyFunctions::InstallOneLineFields();  // as the program does
    return RUN_ALL_TESTS();
}
