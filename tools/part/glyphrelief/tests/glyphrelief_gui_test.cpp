// Glyphrelief's dialog in real windows: in this test program for what the controls do, and as the
// launcher starts it for what CATIA receives.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "glyphrelief_form.h"
#include "myfunctions/settings.h"
#include "testing/display.h"
#include "testing/one_line_fields.h"
#include "testing/tool_dialog_driver.h"
#include "testing/tool_form.h"
#include "testing/user_input.h"
#include "tooldialog/walk.h"

using namespace tool_session;
using namespace std::chrono_literals;
using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegInteger;
using testing_support::answerNextMessage;
namespace desktop = platform::desktop;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

const ToolFiles kGlyphrelief = TOOL_FILES(GLYPHRELIEF);

using OpenForm = ToolFormUnderTest<glyphrelief::OptionFormTB>;

}  // namespace

TEST(GlyphreliefForm, FirstStartShowsTheDefaults) {
    Session session({});
    OpenForm open(session);
    EXPECT_TRUE(open->RB1->isChecked());
    EXPECT_EQ(open->CBFont->currentIndex(), 0);
    for (int i = 0; i < open->CBFont->count(); ++i)
        EXPECT_FALSE(open->CBFont->itemText(i).contains('@'));
    EXPECT_EQ(open->CBSize->currentText(), "30");
    EXPECT_EQ(open->CBThickness->currentText(), "10");
    EXPECT_EQ(open->Edit1->text(), "MyText");
}

// The text and the thickness hold one line, whatever is pasted, and are written so.
TEST(GlyphreliefForm, PastedTextAndThicknessAreWrittenOnOneLine) {
    Session session({});
    OpenForm open(session);
    EXPECT_EQ(testing_support::expectFieldsHoldOneLine(&*open).size(), 2u);
    open->Edit1->clear();
    ASSERT_TRUE(testing_support::pasteWithCtrlV(open->Edit1, "My\r\nText\t"));
    open->CBThickness->setEditText("");
    ASSERT_TRUE(testing_support::dropText(open->CBThickness, "0,5\n"));
    open.apply()->click();
    ASSERT_TRUE(testing_support::waitUntilEnded(*open));
    EXPECT_EQ(ReadRegString("Tessa\\xxx", "Text", ""), "MyText");
    EXPECT_EQ(ReadRegString("Tessa\\xxx", "sThickness", ""), "0,5");
}

// A refused thickness or an empty text: the message, the control marked red, nothing written.
TEST(GlyphreliefForm, RefusedInputsWriteNothing) {
    struct Case {
        const char* thickness;
        const char* text;
        const char* message;
    } cases[] = {
        {"", "MyText", glyphrelief::kBadThickness},
        {"0", "MyText", glyphrelief::kBadThickness},
        {"0.0", "", glyphrelief::kNoText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thickness);
        Session session({});
        OpenForm open(session);
        open->CBThickness->setEditText(c.thickness);
        open->Edit1->setText(c.text);
        auto seen = answerNextMessage();
        open.apply()->click();
        ASSERT_TRUE(seen->shown);
        EXPECT_EQ(seen->title, "Error!");
        EXPECT_EQ(seen->text, c.message);
        QWidget* marked = c.text[0] ? static_cast<QWidget*>(open->CBThickness) : open->Edit1;
        EXPECT_EQ(marked->palette().color(QPalette::Base), QColor(255, 81, 81));
        EXPECT_FALSE(stored("Tessa\\xxx", "RB1"));
        EXPECT_TRUE(open->isVisible());
    }
}

TEST(GlyphreliefForm, TypedThicknessIsWrittenAsTypedWithoutAnIndex) {
    Session session({});
    {
        OpenForm open(session);
        open->CBThickness->setEditText("0,5");
        open.apply()->click();
    }
    EXPECT_EQ(ReadRegString("Tessa\\xxx", "sThickness", ""), "0,5");
    EXPECT_EQ(ReadRegInteger("Tessa\\xxx", "Thickness", 99), -1);
    EXPECT_EQ(ReadRegString("Tessa\\xxx", "sSize", ""), "30");
    // Next start: no entry selected, the box is empty and Apply refuses it.
    OpenForm again(session);
    EXPECT_EQ(again->CBThickness->currentText(), "");
    auto seen = answerNextMessage();
    again.apply()->click();
    EXPECT_EQ(seen->text, glyphrelief::kBadThickness);
}

// A thickness typed as the user types it: "0" stays "0" and is refused, "0.0" is taken as typed.
// The font stored is a family a font lookup resolves, listed once.
TEST(GlyphreliefForm, TypedThicknessStaysAsTypedAndTheFontIsAFamily) {
    Session session({});
    OpenForm open(session);
    QStringList fonts;
    for (int i = 0; i < open->CBFont->count(); ++i)
        fonts << open->CBFont->itemText(i);
    EXPECT_EQ(fonts.removeDuplicates(), 0);
    for (const QString& font : fonts)
        EXPECT_FALSE(font.endsWith(']')) << font.toStdString();

    open->CBThickness->setEditText("");
    ASSERT_TRUE(testing_support::typeKeys(open->CBThickness, "0"));
    EXPECT_EQ(open->CBThickness->currentText(), "0");
    auto seen = answerNextMessage();
    open.apply()->click();
    EXPECT_EQ(seen->text, glyphrelief::kBadThickness);
    EXPECT_FALSE(stored("Tessa\\xxx", "RB1"));
    ASSERT_TRUE(testing_support::pressKey(open->CBThickness, Qt::Key_End));
    ASSERT_TRUE(testing_support::typeKeys(open->CBThickness, ".0"));
    open->CBFont->setCurrentIndex(open->CBFont->count() - 1);
    open.apply()->click();
    ASSERT_TRUE(testing_support::waitUntilEnded(*open));
    EXPECT_EQ(ReadRegString("Tessa\\xxx", "sThickness", ""), "0.0");
    const QString font = QString::fromStdString(ReadRegString("Tessa\\xxx", "sFont", ""));
    EXPECT_EQ(font, fonts.back());
    EXPECT_TRUE(QFontDatabase::hasFamily(font));
}

// Started as the launcher starts it: the stored size is taken and never written back, and CATIA
// gets the macro.
TEST(GlyphreliefSession, StoredSizeIsReadOnlyAndTheMacroIsHandedOver) {
    Session session({kGlyphrelief});
    ASSERT_TRUE(session.startCatia());
    ASSERT_TRUE(session.startLauncher());
    WriteRegInteger("Tessa\\Glyphrelief", "Width", 520);
    WriteRegInteger("Tessa\\Glyphrelief", "Height", 400);
    auto tool = session.startTool("Glyphrelief", {"Glyphrelief"});
    desktop::WindowHandle dialog = session.waitForDialog(*tool);
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(desktop::windowRect(dialog)->width, 520);
    EXPECT_EQ(desktop::windowRect(dialog)->height, 400);
    ASSERT_TRUE(pressReturnUntil(dialog, [&] { return !tool->running(); }));
    const auto macros = session.settledMacros();
    ASSERT_EQ(macros.size(), 1u);
    EXPECT_EQ(macros[0].value("content").toString().toStdString(),
              expectedPlainCopy(kGlyphrelief.plain));
    EXPECT_EQ(ReadRegString("Tessa\\Glyphrelief", "Text", ""), "MyText");
    EXPECT_EQ(ReadRegString("Tessa\\Glyphrelief", "sThickness", ""), "10");
    EXPECT_EQ(ReadRegInteger("Tessa\\Glyphrelief", "Width", 0), 520);
    EXPECT_EQ(ReadRegInteger("Tessa\\Glyphrelief", "Height", 0), 400);
    EXPECT_TRUE(stored("Tessa\\Glyphrelief", "Top"));
}

// The dialog with every font listed, and its two refusals: no thickness, no text.
TEST(Walk, GlyphreliefWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    OpenForm open(session);  // looked at as it opens
    tool_walk::walkMessages({{"no thickness",
                              [&] {
                                  open->CBThickness->setEditText("");
                                  open.apply()->click();
                              }},
                             {"no text", [&] {
                                  open->CBThickness->setEditText("10");
                                  open->Edit1->clear();
                                  open.apply()->click();
                              }}});
}
