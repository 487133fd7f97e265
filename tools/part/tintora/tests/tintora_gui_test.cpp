// Tintora's picker in real windows: in this test program for what the fields, palettes and
// dialogs do, and as the launcher starts it for what CATIA receives.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolTip>
#include <cstdlib>
#include <fstream>

#include "catia_host/record.h"
#include "myfunctions/fields.h"
#include "myfunctions/settings.h"
#include "palette_dialogs.h"
#include "platform/process.h"
#include "testing/display.h"
#include "testing/one_line_fields.h"
#include "testing/tool_dialog_driver.h"
#include "testing/tool_form.h"
#include "testing/user_input.h"
#include "testing/window_check.h"
#include "tintora_form.h"
#include "tooldialog/walk.h"

using namespace tool_session;
using namespace std::chrono_literals;
using MyFunctions::ReadRegBool;
using MyFunctions::ReadRegString;
using MyFunctions::WriteRegBool;
using MyFunctions::WriteRegInteger;
using MyFunctions::WriteRegString;
using testing_support::answerNextMessage;
using testing_support::Scratch;
using testing_support::waitUntil;
using testing_support::whenModalShows;
namespace desktop = platform::desktop;
namespace fs = std::filesystem;

namespace {

[[maybe_unused]] const bool displayChecked = (testing_support::requireDisplay(), true);

const ToolFiles kTintora = TOOL_FILES(TINTORA);
const fs::path kShippedPalette = fs::path(TINTORA_FOLDER) / "Tintora.cpt";

// The places the launcher names: the shipped palette in the tools folder, a user folder.
struct Places {
    explicit Places(Session& session)
        : user(session.scratch().path("AppData/Tessa")), tools(session.toolsFolder()) {
        fs::create_directories(user);
        fs::copy_file(kShippedPalette, tools / "Tintora.cpt");
        WriteRegString("Tessa", "CurrentUserPath", user.string());
        WriteRegString("Tessa", "CurrentToolPath", tools.string());
    }
    fs::path user;
    fs::path tools;
};

// A user palette whose first fields are set; the rest are white.
fs::path writePalette(const fs::path& file, const std::vector<std::string>& firstLines) {
    tintora::PaletteLines lines = tintora::newPaletteLines();
    for (size_t i = 0; i < firstLines.size(); ++i)
        lines[i] = firstLines[i];
    EXPECT_TRUE(tintora::writePaletteFile(file, lines, nullptr));
    return file;
}

using OpenForm = ToolFormUnderTest<tintora::OptionFormTB>;

void click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The activation that follows one of the picker's own dialogs has run.
bool activatedAgain(const tintora::OptionFormTB& form, int before) {
    return waitUntil([&] { return form.activations() > before; });
}

}  // namespace

TEST(TintoraForm, FirstStartShowsBlackAndStoresItAtClose) {
    Session session({});
    Places places(session);
    {
        OpenForm open(session);
        EXPECT_EQ(open->LabelColor->text(), "0,0,0");
        EXPECT_EQ(open->PanelColor->colour(), tintora::kBlack);
        EXPECT_EQ(open->PanelColor->text(), "");
        EXPECT_FALSE(ReadRegBool("Tessa", "UserAbort", true));
        // The shipped palette is listed and loaded, read-only.
        EXPECT_EQ(open->CBPalette->currentText(), "Tintora");
        EXPECT_EQ(open->panel(17)->colour(), 0x00787878u);
        EXPECT_EQ(open->panel(17)->fontColour(), tintora::kWhite);
        EXPECT_EQ(open->panel(18)->fontColour(), tintora::kBlack);
        EXPECT_EQ(open->panel(22)->colour(), tintora::kWhite);
        EXPECT_FALSE(open->RenameBtn->isEnabled());
        EXPECT_FALSE(open->DeleteBtn->isEnabled());
        open->CancelBtn->click();
        EXPECT_TRUE(testing_support::waitUntilEnded(*open));
    }
    EXPECT_EQ(ReadRegString("Tessa\\xxx", "RGBColor", ""), "0,0,0");
    EXPECT_EQ(ReadRegString("Tessa\\xxx", "RGBColorNameFontColor", ""), "clBlack");
    EXPECT_EQ(MyFunctions::ReadRegInteger("Tessa\\xxx", "ColorPalettIndex", -1), 0);
    EXPECT_TRUE(ReadRegBool("Tessa", "UserAbort", false));
}

TEST(TintoraForm, PicksAreWrittenAtOnceAndTheLabelAtClose) {
    Session session({});
    Places places(session);
    writePalette(places.user / "Mine.cpt", {"1;Steel;Brushed steel;$0091C3A0"});
    WriteRegInteger("Tessa\\xxx", "ColorPalettIndex", 1);
    {
        OpenForm open(session);
        ASSERT_EQ(open->CBPalette->currentText(), "Mine");
        click(open->panel(3));
        EXPECT_EQ(ReadRegString("Tessa\\xxx", "RGBColor", ""), "255,153,0");
        EXPECT_EQ(ReadRegString("Tessa\\xxx", "PanelColor", ""), "$000099FF");
        EXPECT_EQ(open->LabelColor->text(), "255,153,0");

        tintora::ColorField* steel = open->panel(17);
        EXPECT_EQ(steel->text(), "Steel");
        EXPECT_EQ(steel->toolTip(), "Brushed steel");
        click(steel);
        EXPECT_EQ(open->PanelColor->text(), "Steel");
        EXPECT_EQ(ReadRegString("Tessa\\xxx", "RGBColor", ""), "160,195,145");
        EXPECT_EQ(ReadRegString("Tessa\\xxx", "PanelColor", ""), "$0091C3A0");
        // Only the close stores the label.
        EXPECT_EQ(ReadRegString("Tessa\\xxx", "RGBColorName", "-"), "-");

        open->SpeedButton1->click();  // "Clear Color"
        EXPECT_EQ(open->PanelColor->text(), "None");
        EXPECT_EQ(ReadRegString("Tessa\\xxx", "RGBColor", ""), "210,210,255");
        click(steel);
        open->CancelBtn->click();
        EXPECT_TRUE(testing_support::waitUntilEnded(*open));
    }
    EXPECT_EQ(ReadRegString("Tessa\\xxx", "RGBColorName", ""), "Steel");
    EXPECT_EQ(ReadRegString("Tessa\\xxx", "RGBColorNameFontColor", ""), "$0091C3A0");

    // The next start shows the stored pick; a basic field clears the label.
    OpenForm again(session);
    EXPECT_EQ(again->PanelColor->text(), "Steel");
    EXPECT_EQ(again->PanelColor->colour(), 0x0091C3A0u);
    click(again->panel(16));
    EXPECT_EQ(again->PanelColor->text(), "");
    EXPECT_EQ(ReadRegString("Tessa\\xxx", "PanelColor", ""), "clBlack");
}

TEST(TintoraForm, OptionsFollowTheProduct) {
    struct Case {
        bool product;
        bool instOnly;
        bool boxEnabled;
        bool boxTicked;
    };
    const Case cases[] = {
        {false, true, false, false},  // InstOnly is read only for a product
        {true, false, true, false},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.product << c.instOnly);
        Session session({});
        Places places(session);
        WriteRegBool("Tessa\\xxx", "Product", c.product);
        WriteRegBool("Tessa\\xxx", "InstOnly", c.instOnly);
        WriteRegBool("Tessa\\xxx", "BodyOnly", false);
        WriteRegBool("Tessa\\xxx", "BrepOnly", true);
        OpenForm open(session);
        EXPECT_EQ(open->InstanceOnly->isEnabled(), c.boxEnabled);
        EXPECT_EQ(open->InstanceOnly->isChecked(), c.boxTicked);
        EXPECT_EQ(open->BodyOnly->isEnabled(), !c.boxTicked);
        EXPECT_EQ(open->BRepOnly->isEnabled(), !c.boxTicked);
        EXPECT_TRUE(open->BRepOnly->isChecked());
        if (!c.boxEnabled) continue;

        click(open->InstanceOnly);
        EXPECT_EQ(ReadRegBool("Tessa\\xxx", "InstOnly", c.boxTicked), !c.boxTicked);
        EXPECT_EQ(open->BodyOnly->isEnabled(), c.boxTicked);
        if (!open->BodyOnly->isEnabled()) continue;
        click(open->BodyOnly);
        EXPECT_TRUE(ReadRegBool("Tessa\\xxx", "BodyOnly", false));
        EXPECT_FALSE(ReadRegBool("Tessa\\xxx", "BrepOnly", true));
    }
}

// The custom colour dialog: the field, the palette file and the selected colour take what was
// set, and the activation that the dialog's close brings does not load the old colours over it.
TEST(TintoraForm, CustomFieldEditedThroughTheDialogIsKept) {
    Session session({});
    Places places(session);
    const fs::path mine = writePalette(places.user / "Mine.cpt", {});
    WriteRegInteger("Tessa\\xxx", "ColorPalettIndex", 1);
    OpenForm open(session);
    ASSERT_EQ(open->CBPalette->currentText(), "Mine");
    tintora::ColorField* field = open->panel(19);

    bool presetSeen = false;
    whenModalShows<tintora::FormCustomColor>([&](tintora::FormCustomColor* dialog) {
        testing_support::expectShownWhole(dialog);
        presetSeen = dialog->EditR->text() == "255" && dialog->EditLabel->text().isEmpty();
        dialog->EditR->setText("300");  // modulo 256: 44
        dialog->EditG->setText("0");
        dialog->EditB->setText("10");
        dialog->EditLabel->setText("Dark");
        dialog->EditHint->setText("Frame colour");
        EXPECT_EQ(dialog->Preview->colour(), tintora::MakeColorRGB(44, 0, 10));
        EXPECT_EQ(dialog->Preview->text(), "Dark");
        dialog->ApplyBtn->click();
    });
    const int before = open->activations();
    QTest::mouseDClick(field, Qt::LeftButton, {}, field->rect().center());
    EXPECT_TRUE(presetSeen);
    ASSERT_TRUE(activatedAgain(*open, before));

    EXPECT_EQ(field->colour(), 0x000A002Cu);
    EXPECT_EQ(field->text(), "Dark");
    EXPECT_EQ(field->toolTip(), "Frame colour");
    EXPECT_EQ(field->fontColour(), tintora::kWhite);
    EXPECT_EQ(open->PanelColor->colour(), 0x000A002Cu);
    EXPECT_EQ(ReadRegString("Tessa\\xxx", "RGBColor", ""), "44,0,10");
    tintora::PaletteLines lines;
    ASSERT_TRUE(tintora::readPaletteFile(mine, lines, nullptr));
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(lines[2], "3;Dark;Frame colour;$000A002C");

    // The next click on the field picks it, with its label.
    click(open->panel(1));
    click(field);
    EXPECT_EQ(open->PanelColor->text(), "Dark");
}

// The palette dialogs' fields hold one line, whatever is pasted; the label and the hint never
// hold the ";" of the palette's lines, so that the field's line keeps its fields.
TEST(TintoraForm, PastedLabelHintAndNameStayOnOneLine) {
    Session session({});
    Places places(session);
    const fs::path mine = writePalette(places.user / "Mine.cpt", {});
    WriteRegInteger("Tessa\\xxx", "ColorPalettIndex", 1);
    OpenForm open(session);
    ASSERT_EQ(open->CBPalette->currentText(), "Mine");
    tintora::ColorField* field = open->panel(19);
    bool walked = false;
    whenModalShows<tintora::FormCustomColor>([&](tintora::FormCustomColor* dialog) {
        EXPECT_EQ(
            testing_support::expectFieldsHoldOneLine(dialog, {"EditLabel", "EditHint"}).size(), 5u);
        dialog->EditLabel->clear();
        EXPECT_TRUE(testing_support::pasteWithCtrlV(dialog->EditLabel, "Dark\r\n"));
        dialog->EditHint->clear();
        EXPECT_TRUE(testing_support::pasteWithMiddleButton(dialog->EditHint, "Frame\tcolour"));
        walked = true;
        dialog->ApplyBtn->click();
    });
    int before = open->activations();
    QTest::mouseDClick(field, Qt::LeftButton, {}, field->rect().center());
    ASSERT_TRUE(walked);
    ASSERT_TRUE(activatedAgain(*open, before));
    tintora::PaletteLines lines;
    ASSERT_TRUE(tintora::readPaletteFile(mine, lines, nullptr));
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(MyFunctions::CountChar(';', lines[2]), 3);
    EXPECT_EQ(MyFunctions::GetField(lines[2], 1), "Dark");
    EXPECT_EQ(MyFunctions::GetField(lines[2], 2), "Framecolour");

    walked = false;
    whenModalShows<tintora::FormEdit>([&](tintora::FormEdit* edit) {
        EXPECT_EQ(testing_support::expectFieldsHoldOneLine(edit).size(), 1u);
        edit->Edit1->clear();
        EXPECT_TRUE(testing_support::dropText(edit->Edit1, "Works\r\nhop"));
        walked = true;
        edit->ApplyBtn->click();
    });
    before = open->activations();
    QTest::mouseClick(open->RenameBtn, Qt::LeftButton);
    ASSERT_TRUE(walked);
    ASSERT_TRUE(activatedAgain(*open, before));
    EXPECT_EQ(open->CBPalette->currentText(), "Workshop");
    EXPECT_TRUE(fs::is_regular_file(places.user / "Workshop.cpt"));
}

// The palette dialogs grow to long texts they show (a field's hint, a palette's name) and back to
// their designed size for short ones.
TEST(TintoraForm, PaletteDialogsShowLongTextsWhole) {
    Session session({});
    Places places(session);
    writePalette(places.user / "Mine.cpt",
                 {"1;;;clWhite", "2;;;clWhite",
                  "3;Frame;Painted after the welding of the frame and its brackets;"
                  "$000A002C"});
    WriteRegInteger("Tessa\\xxx", "ColorPalettIndex", 1);
    OpenForm open(session);
    ASSERT_EQ(open->CBPalette->currentText(), "Mine");

    bool checked = false;
    whenModalShows<tintora::FormCustomColor>([&](tintora::FormCustomColor* dialog) {
        EXPECT_EQ(dialog->EditHint->text(),
                  "Painted after the welding of the frame and its brackets");
        EXPECT_GT(dialog->width(), tintora::FormCustomColor::kDesignedSize.width());
        testing_support::expectShownWhole(dialog);
        checked = true;
        dialog->CancelBtn->click();
    });
    const int before = open->activations();
    QTest::mouseDClick(open->panel(19), Qt::LeftButton, {}, open->panel(19)->rect().center());
    EXPECT_TRUE(checked);
    ASSERT_TRUE(activatedAgain(*open, before));

    for (const char* name : {"Painted and powder coated parts of the welded frames", "Short"}) {
        SCOPED_TRACE(name);
        checked = false;
        tintora::FormEdit* form = nullptr;
        whenModalShows<tintora::FormEdit>([&](tintora::FormEdit* edit) {
            form = edit;
            edit->Edit1->setText(name);
            edit->ApplyBtn->click();
        });
        QTest::mouseClick(open->RenameBtn, Qt::LeftButton);
        ASSERT_EQ(open->CBPalette->currentText(), name);
        whenModalShows<tintora::FormEdit>([&](tintora::FormEdit* edit) {
            EXPECT_EQ(edit->Edit1->text(), name);
            if (*name == 'S') {
                EXPECT_EQ(edit->size(), tintora::FormEdit::kDesignedSize);
            }
            testing_support::expectShownWhole(edit);
            checked = true;
            edit->CancelBtn->click();
        });
        QTest::mouseClick(open->RenameBtn, Qt::LeftButton);
        EXPECT_TRUE(checked);
        ASSERT_TRUE(form);
    }
}

TEST(TintoraForm, ShippedPaletteIsNotEdited) {
    Session session({});
    Places places(session);
    OpenForm open(session);
    ASSERT_EQ(open->CBPalette->currentText(), "Tintora");
    auto seen = answerNextMessage();
    open->Panel17MouseDown(open->panel(17));
    open->Panel17DblClick();
    ASSERT_TRUE(seen->shown);
    EXPECT_EQ(seen->title, "Selected color palette is read only");
    EXPECT_EQ(seen->text, "Please create a custom palette using \"New Palette\" button.");
    EXPECT_EQ(Scratch::read(places.tools / "Tintora.cpt"), Scratch::read(kShippedPalette));
}

TEST(TintoraForm, NewPaletteThenRenameOntoAnExistingFileKeepsBoth) {
    Session session({});
    Places places(session);
    OpenForm open(session);

    whenModalShows<tintora::FormEdit>([](tintora::FormEdit* edit) {
        testing_support::expectShownWhole(edit);
        EXPECT_EQ(edit->windowTitle(), " New Color Palette");
        EXPECT_EQ(edit->Edit1->selectedText(), "New Color Palette");
        edit->Edit1->setText("Body/Paint?");
        edit->ApplyBtn->click();
    });
    QTest::mouseClick(open->NewPaletteBtn, Qt::LeftButton);
    EXPECT_EQ(open->CBPalette->currentText(), "Body_Paint_");
    EXPECT_TRUE(open->RenameBtn->isEnabled());
    std::string expected;
    for (int n = 1; n <= 40; ++n)
        expected += std::to_string(n) + ";;;clWhite\r\n";
    EXPECT_EQ(Scratch::read(places.user / "Body_Paint_.cpt"), expected);

    // A file of the new name that is not in the list is never replaced.
    const std::string other = "1;;;clLime\r\n";
    std::ofstream(places.user / "Other.cpt", std::ios::binary) << other;  // not listed yet
    whenModalShows<tintora::FormEdit>([](tintora::FormEdit* edit) {
        EXPECT_EQ(edit->Edit1->text(), "Body_Paint_");
        edit->Edit1->setText("Other");
        edit->ApplyBtn->click();
    });
    auto seen = answerNextMessage();
    open->RenameBtn->click();
    ASSERT_TRUE(waitUntil([&] { return seen->shown; }));
    EXPECT_EQ(seen->title, "Easy Tintora");
    EXPECT_EQ(open->CBPalette->currentText(), "Body_Paint_");
    EXPECT_EQ(Scratch::read(places.user / "Other.cpt"), other);
    EXPECT_EQ(Scratch::read(places.user / "Body_Paint_.cpt"), expected);

    // A name already listed (in other letter case), or none at all, is refused in the dialog
    // itself, which stays open.
    for (const char* typed : {"TINTORA", "", "  "}) {
        SCOPED_TRACE(typed);
        QString refusal;
        whenModalShows<tintora::FormEdit>([&](tintora::FormEdit* edit) {
            edit->Edit1->setText(typed);
            auto seen = answerNextMessage();
            edit->ApplyBtn->click();
            if (seen->shown && edit->isVisible()) refusal = seen->text;
            edit->CancelBtn->click();
        });
        open->RenameBtn->click();
        EXPECT_EQ(refusal, *typed == 'T' ? tintora::kNameExists : tintora::kNameMissing);
    }
    EXPECT_EQ(open->CBPalette->currentText(), "Body_Paint_");

    // Enter, made by the X server, answers the question with No: the palette stays.
    bool asked = false;
    whenModalShows<QMessageBox>([&asked](QMessageBox* box) {
        asked = true;
        QWidget* focused = box->focusWidget();
        testing_support::pressKey(focused ? focused : box, Qt::Key_Return);
    });
    open->DeleteBtn->click();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(fs::exists(places.user / "Body_Paint_.cpt"));
    EXPECT_EQ(open->CBPalette->currentText(), "Body_Paint_");

    // Deleted: the entry before it is selected and loaded.
    auto question = answerNextMessage("Yes");
    open->DeleteBtn->click();
    ASSERT_TRUE(question->shown);
    EXPECT_EQ(question->title, "Easy Tintora");
    EXPECT_EQ(question->text, "Are you sure to delete  \"Body_Paint_\" ?");
    EXPECT_EQ(question->icon, QMessageBox::Question);
    EXPECT_FALSE(fs::exists(places.user / "Body_Paint_.cpt"));
    EXPECT_EQ(open->CBPalette->currentText(), "Tintora");
    EXPECT_EQ(open->panel(17)->colour(), 0x00787878u);
    EXPECT_FALSE(open->DeleteBtn->isEnabled());
}

// An imported palette is named, stored in the user folder and shown; the activation after the
// name dialog loads it, not the palette selected before.
TEST(TintoraForm, ImportedPaletteIsStoredAndStaysShown) {
    Session session({});
    Places places(session);
    const fs::path outside =
        writePalette(session.scratch().path("Shared.cpt"), {"1;Gr\u00fcn;;clLime", "2;;;clNavy"});
    OpenForm open(session);

    testing_support::ModalAnswers answers;
    answers.fileAnswer = QString::fromStdString(outside.string());
    whenModalShows<tintora::FormEdit>([](tintora::FormEdit* edit) {
        EXPECT_EQ(edit->Edit1->text(), "Shared");
        edit->ApplyBtn->click();
    });
    const int before = open->activations();
    open->Loadcolorpalette1->trigger();
    ASSERT_TRUE(activatedAgain(*open, before));
    EXPECT_EQ(open->CBPalette->currentText(), "Shared");
    EXPECT_EQ(open->panel(17)->text(), "Gr\u00fcn");
    EXPECT_EQ(open->panel(18)->colour(), 0x00800000u);
    EXPECT_EQ(Scratch::read(places.user / "Shared.cpt"), Scratch::read(outside));
    EXPECT_TRUE(open->RenameBtn->isEnabled());
}

TEST(TintoraForm, ResetAllFieldsStaysUntilThePaletteLoadsAgain) {
    Session session({});
    Places places(session);
    OpenForm open(session);
    ASSERT_EQ(open->panel(17)->colour(), 0x00787878u);
    const int before = open->activations();
    answerNextMessage("Yes");
    open->Resetallfields1->trigger();
    ASSERT_TRUE(activatedAgain(*open, before));
    for (int n = 17; n <= 21; ++n)
        EXPECT_EQ(open->panel(n)->colour(), tintora::kWhite) << n;
    EXPECT_EQ(Scratch::read(places.tools / "Tintora.cpt"), Scratch::read(kShippedPalette));
}

TEST(TintoraForm, WindowWithAPaletteAsPicture) {
    Session session({});
    Places places(session);
    writePalette(places.user / "Workshop.cpt",
                 {"1;Steel;;$0091C3A0", "2;Dark;;$00303030", "3;;;clSkyBlue", "4;Red;;clRed",
                  "5;Primer;Grey primer;$00787878"});
    WriteRegInteger("Tessa\\xxx", "ColorPalettIndex", 1);
    OpenForm open(session);
    ASSERT_EQ(open->CBPalette->currentText(), "Workshop");
    click(open->panel(17));
    const char* buildDir = std::getenv("TESSA_TEST_BINARY_DIR");
    const fs::path folder = fs::path(buildDir ? buildDir : ".") / "screenshots";
    fs::create_directories(folder);
    EXPECT_TRUE(open->grab().toImage().save(
        QString::fromStdString((folder / "tintora_picker.png").string())));
}

// The colour fields keep their size: a label longer than its field is cut short there and shown
// whole in the field's tool tip, above its hint; a label that fits keeps the hint alone as tip.
TEST(TintoraForm, LongLabelsShowWholeInTheToolTip) {
    Session session({});
    Places places(session);
    writePalette(places.user / "Workshop.cpt",
                 {"1;Powder coated frame parts;;$0091C3A0",
                  "2;Brushed stainless steel;Only for visible parts;$00303030",
                  "3;Red;Signal colour;clRed"});
    WriteRegInteger("Tessa\\xxx", "ColorPalettIndex", 1);
    OpenForm open(session);
    ASSERT_EQ(open->CBPalette->currentText(), "Workshop");
    testing_support::expectShownWhole(&*open, "Tintora with long labels");

    // What a pause of the mouse over the field shows.
    auto tipOf = [](tintora::ColorField* field) {
        QToolTip::hideText();
        QHelpEvent hover(QEvent::ToolTip, field->rect().center(),
                         field->mapToGlobal(field->rect().center()));
        QApplication::sendEvent(field, &hover);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const struct {
        int field;
        bool cut;
        QString tip;
    } cases[] = {
        {17, true, "Powder coated frame parts"},
        {18, true, "Brushed stainless steel\nOnly for visible parts"},
        {19, false, "Signal colour"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        tintora::ColorField* field = open->panel(c.field);
        EXPECT_EQ(field->size(), QSize(45, 18));
        EXPECT_EQ(field->captionCut(), c.cut);
        EXPECT_EQ(tipOf(field), c.tip);
    }
    // Picked, the label stays whole in the field and in what is stored.
    click(open->panel(17));
    EXPECT_EQ(open->PanelColor->text(), "Powder coated frame parts");
    EXPECT_EQ(open->panel(17)->field().caption, "Powder coated frame parts");
    QToolTip::hideText();
}

// Coming back from CATIA: the picker stands at its stored place again and hands the macro over
// again. The macro is the one beside the running program, here this test program.
TEST(TintoraForm, EveryActivationHandsTheMacroOverAgain) {
    Session session({});
    Places places(session);
    const fs::path self = platform::process::ownProgramPath();
    fs::copy_file(kTintora.macro, places.tools / (self.filename().string() + ".CATScript"));
    ASSERT_TRUE(session.startCatia());
    WriteRegInteger("Tessa\\Tintora", "Top", 300);
    WriteRegInteger("Tessa\\Tintora", "Left", 200);
    OpenForm open(session, {"Tintora"});
    ASSERT_EQ(session.waitForMacros(1).size(), 1u);
    EXPECT_EQ(open->geometry().topLeft(), QPoint(200, 300));
    // The picker has had the focus once before the user leaves it: under load the platform's
    // first activation can come after the macro went out.
    ASSERT_TRUE(waitUntil([&] { return open->isActiveWindow(); }));
    open->move(500, 500);

    ASSERT_TRUE(activateAndWait(session.catiaWindow()));
    ASSERT_TRUE(waitUntil([&] { return !open->isActiveWindow(); }));
    ASSERT_TRUE(activateAndWait(desktop::WindowHandle(open->winId())));
    ASSERT_EQ(session.waitForMacros(2).size(), 2u);
    for (const QJsonObject& macro : session.macros())
        EXPECT_EQ(macro.value("content").toString().toStdString(),
                  expectedPlainCopy(kTintora.plain));
    EXPECT_EQ(open->geometry().topLeft(), QPoint(200, 300));
    EXPECT_FALSE(ReadRegBool("Tessa", "UserAbort", true));
}

// As the launcher starts it: the macro goes to CATIA, and the picker closes when the macro sets
// the abort flag, waking the macro with three Escape keys.
TEST(TintoraSession, ClosedByTheAbortFlagItWakesTheMacro) {
    Session session({kTintora});
    Places places(session);
    ASSERT_TRUE(session.startCatia());
    auto tool = session.startTool("Tintora", {"Tintora"});
    ASSERT_NE(session.waitForDialog(*tool), 0u);
    ASSERT_EQ(session.waitForMacros(1).size(), 1u);
    EXPECT_EQ(session.macros().front().value("content").toString().toStdString(),
              expectedPlainCopy(kTintora.plain));
    EXPECT_FALSE(ReadRegBool("Tessa", "UserAbort", true));

    // The keys land in the focused window of the stand-in.
    ASSERT_TRUE(activateAndWait(session.catiaWindow()));
    WriteRegBool("Tessa", "UserAbort", true);
    ASSERT_TRUE(tool->wait(5s).has_value());
    std::vector<QJsonObject> keys;
    ASSERT_TRUE(waitUntil([&] { return (keys = catia_host::readEvents("key")).size() >= 6; }));
    ASSERT_EQ(keys.size(), 6u);
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].value("key").toString(), "Esc");
        EXPECT_EQ(keys[i].value("type").toString(), i % 2 == 0 ? "down" : "up");
    }
    // The pauses between the keys are the shared wake-up's, checked where it sends them (the
    // stand-in's receiving times bunch up when it is held up).
    EXPECT_TRUE(ReadRegBool("Tessa", "UserAbort", false));
    EXPECT_EQ(session.settledMacros().size(), 1u);
}

TEST(TintoraSession, WithoutAKeyNoMacroIsHandedOver) {
    Session session({kTintora});
    Places places(session);
    ASSERT_TRUE(session.startCatia());
    auto tool = session.startTool("Tintora", {});
    ASSERT_NE(session.waitForDialog(*tool), 0u);
    ASSERT_TRUE(session.closeDialogUntilEnded(*tool).has_value());
    EXPECT_TRUE(session.settledMacros().empty());
    EXPECT_EQ(ReadRegString("Tessa\\xxx", "RGBColor", ""), "0,0,0");
}

// Tintora's windows: the picker with a user's palette, the custom colour dialog and the colour
// dialogs, the name dialog and its refusals, the import and export dialogs, and the picker's
// questions and messages.
TEST(Walk, TintoraWindows) {
    TESSA_WALK_ONLY();
    Session session({});
    Places places(session);
    writePalette(places.user / "Frame colours.cpt",
                 {"1;Frame;Painted after the welding of the frame and its brackets;$000A002C",
                  "2;Brackets;Powder coated;$00787878"});
    WriteRegInteger("Tessa\\xxx", "ColorPalettIndex", 1);
    OpenForm open(session);  // looked at as it opens
    ASSERT_EQ(open->CBPalette->currentText(), "Frame colours");
    int before = open->activations();
    tool_walk::walkWindow<tintora::FormCustomColor>(
        [&] {
            QTest::mouseDClick(open->panel(17), Qt::LeftButton, {},
                               open->panel(17)->rect().center());
        },
        [](tintora::FormCustomColor* dialog) {
            tool_walk::walkWindow<QColorDialog>([&] { dialog->DefineColorBtnClick(); }, {},
                                                "Define Color");
            dialog->CancelBtn->click();
        });
    ASSERT_TRUE(activatedAgain(*open, before));
    before = open->activations();
    tool_walk::walkWindow<QColorDialog>([&] { open->SpeedButton2->click(); }, {},
                                        "Tintora colour dialog");
    ASSERT_TRUE(activatedAgain(*open, before));
    before = open->activations();
    tool_walk::walkWindow<tintora::FormEdit>(
        [&] { open->RenameBtn->click(); },
        [](tintora::FormEdit* edit) {
            const auto applyName = [edit](const char* name) {
                return [edit, name] {
                    edit->Edit1->setText(name);
                    edit->ApplyBtn->click();
                };
            };
            tool_walk::walkMessages(
                {{"no name", applyName("")}, {"name exists", applyName("TINTORA")}});
            edit->CancelBtn->click();
        });
    ASSERT_TRUE(activatedAgain(*open, before));
    tool_walk::walkMessages({{"reset all", [&] { open->Resetallfields1->trigger(); }, "No"},
                             {"delete", [&] { open->DeleteBtn->click(); }, "No"}});
    // A file of the new name that the list does not show is never replaced.
    std::ofstream(places.user / "Other.cpt", std::ios::binary) << "1;;;clLime\r\n";
    tool_walk::walkMessages({{"file of the name exists", [&] {
                                  whenModalShows<tintora::FormEdit>([](tintora::FormEdit* edit) {
                                      edit->Edit1->setText("Other");
                                      edit->ApplyBtn->click();
                                  });
                                  open->RenameBtn->click();
                              }}});
    // The palette chosen is gone by the time it is read.
    const fs::path gone = writePalette(session.scratch().path("Shared.cpt"), {});
    tool_walk::walkMessages({{"palette unreadable", [&] {
                                  tool_walk::walkFileDialog(
                                      [&] { open->Loadcolorpalette1->trigger(); },
                                      QString::fromStdString(gone.string()), "Import Color Palette",
                                      [&] { fs::remove(gone); });
                              }}});
    tool_walk::walkFileDialog([&] { open->Savecolorpalette1->trigger(); }, {},
                              "Export Color Palette");
    // The shipped palette is read-only; a listed palette whose file is gone is named.
    open->CBPalette->setCurrentIndex(0);
    tool_walk::walkMessages({{"read-only palette", [&] {
                                  open->Panel17MouseDown(open->panel(17));
                                  open->Panel17DblClick();
                              }}});
    fs::remove(places.user / "Frame colours.cpt");
    tool_walk::walkMessages({{"palette missing", [&] { open->CBPalette->setCurrentIndex(1); }}});
}
