// The settings window and the render engine window on the frame's view: what OK, Cancel and the
// colour buttons do to the view, the scene and the settings store.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QScreen>
#include <QTest>

#include <testing/forms.h>
#include <testing/scratch.h>
#include <testing/window_check.h>

#include <filesystem>
#include <fstream>

#include "settings_dialog.h"
#include "viewer_app.h"

using namespace meshview;
using namespace testing_support;
namespace fs = std::filesystem;

// The application of the test program (main_frame_test.cpp).
CFacetraViewerApp& TestApp();

namespace {

// Subkey of the settings store with the values ActiveProfile and ReverseWheelZooming, given
// relative to the application's settings key.
constexpr const wchar_t* kNavigation = L"Preferences\\MouseNavigation";

// Frame, view and settings store are the program's shared ones, so each test writes the values it
// depends on. The scratch folder belongs to the fixture object, which is new for each test, so
// language files do not carry over.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = TestApp().MainFrame();
        view = frame->GetAppView();
        key = &TestApp().SettingsKey();
        programFolder = scratch.path("program");
        fs::create_directories(programFolder / "Language");
        // A language file: UTF-16LE with its byte-order mark.
        std::u16string text = u"\uFEFFLANGUAGE=Deutsch\r\n";
        // size() counts 16-bit units, so the number of bytes is twice that. They are written in
        // the machine's own order, which is UTF-16LE on a little-endian machine.
        std::ofstream(programFolder / "Language" / "deutsch.lng", std::ios::binary)
            .write(reinterpret_cast<const char*>(text.data()), std::streamsize(text.size() * 2));
    }
    // Gives nullopt if the value cannot be read, so a missing value and a stored empty text stay
    // distinguishable in the comparisons.
    std::optional<std::wstring> Stored(const wchar_t* subKey, const wchar_t* name) {
        std::wstring value;
        if (!RegReadString(*key, subKey, name, value)) return std::nullopt;
        return value;
    }
    cScene& Scene() { return frame->Document().Scene(); }

    Scratch scratch;
    CMainFrame* frame = nullptr;
    CFacetraViewerView* view = nullptr;
    stRegistryKey* key = nullptr;
    fs::path programFolder;
};

TEST_F(SettingsDialogTest, ALanguageChangeIsStoredWithTheRestartNotice) {
    CColorSettingsDialog dialog(view, programFolder);
    // Two rows: "System", which comes first, and the one language file that SetUp wrote.
    ASSERT_EQ(dialog.LanguageList()->count(), 2);
    EXPECT_EQ(dialog.LanguageList()->currentText(), "System");
    dialog.LanguageList()->setCurrentIndex(1);
    auto notice = answerNextMessage("OK");
    dialog.accept();
    EXPECT_TRUE(notice->shown);
    EXPECT_EQ(notice->text, "You need to restart the software for changes to take effect.");
    // The list shows the name from inside the file, "Deutsch", but what is stored is the file's
    // name without its extension, "deutsch".
    EXPECT_EQ(Stored(L"Language", L"Current"), L"deutsch");
}

// The stored language has no file, so the window falls back to row 0. OK then finds "klingon"
// different from what row 0 stands for, stores "none" and shows the notice, although the user
// changed nothing.
TEST_F(SettingsDialogTest, AStaleLanguageKeySelectsSystemAndOkStoresNone) {
    RegWriteString(*key, L"Language", L"Current", L"klingon");
    CColorSettingsDialog dialog(view, programFolder);
    EXPECT_EQ(dialog.LanguageList()->currentIndex(), 0);
    auto notice = answerNextMessage("OK");
    dialog.accept();
    EXPECT_TRUE(notice->shown);
    EXPECT_EQ(Stored(L"Language", L"Current"), L"none");
}

TEST_F(SettingsDialogTest, CancelKeepsThePickedProfileActiveButNotStored) {
    RegWriteString(*key, kNavigation, L"ActiveProfile", L"Default");
    view->SetActiveProfile(L"Default");
    {
        CColorSettingsDialog dialog(view, programFolder);
        // Picking a row acts on the view at once, before OK or Cancel. Cancel does not take it
        // back; it only leaves the store alone, so view and store differ afterwards.
        dialog.ProfileList()->setCurrentIndex(view->ProfileIndexByName(L"Polyworks"));
        EXPECT_FALSE(dialog.PanText()->text().isEmpty());
        dialog.reject();
    }
    EXPECT_EQ(view->GetActiveProfile()->GetName(), L"Polyworks");
    EXPECT_EQ(Stored(kNavigation, L"ActiveProfile"), L"Default");
    // Puts the shared view back in step with the store for the tests that follow.
    view->SetActiveProfile(L"Default");
}

TEST_F(SettingsDialogTest, ColourChangesActOnSceneAndStoreAtOnce) {
    CColorSettingsDialog dialog(view, programFolder);
    std::vector<stColourEntry>& entries = Scene().ColourEntries();
    ASSERT_FALSE(entries.empty());
    dialog.ColourList()->setCurrentRow(0);

    whenModalShows<QColorDialog>([](QColorDialog* chooser) {
        chooser->setCurrentColor(QColor(1, 2, 3));
        chooser->accept();
    });
    dialog.ChooseColour();
    // Red 1, green 2 and blue 3 give 1 + 2 * 256 + 3 * 65536 = 197121. The store holds that number
    // as decimal text, "197121", not as hexadecimal.
    EXPECT_EQ(entries[0].currentColour, 0x030201u);  // red in the low byte
    EXPECT_EQ(Stored(L"Preferences\\Display\\Colours", entries[0].registryName.c_str()),
              std::to_wstring(0x030201));
    EXPECT_EQ(dialog.ColourButton()->red, 1);

    dialog.DefaultColour();
    EXPECT_EQ(entries[0].currentColour, entries[0].defaultColour);
    EXPECT_EQ(Stored(L"Preferences\\Display\\Colours", entries[0].registryName.c_str()),
              std::to_wstring(entries[0].defaultColour));

    // Every entry is first given a colour that was not set through the window, so that the reset
    // has something to undo. All checks run before the window closes, which shows that no OK is
    // needed.
    for (stColourEntry& entry : entries)
        entry.currentColour = 0x010101;
    dialog.AllToDefaults();
    for (const stColourEntry& entry : entries) {
        EXPECT_EQ(entry.currentColour, entry.defaultColour);
        EXPECT_EQ(Stored(L"Preferences\\Display\\Colours", entry.registryName.c_str()),
                  std::to_wstring(entry.defaultColour));
    }
    dialog.reject();
}

TEST_F(SettingsDialogTest, ALongLanguageNameIsCutShortAndTheWindowFitsTheScreen) {
    // A language file that names its language with 6,000 letters.
    const std::u16string text = u"\uFEFFLANGUAGE=" + std::u16string(6000, u'W') + u"\r\n";
    std::ofstream(programFolder / "Language" / "long.lng", std::ios::binary)
        .write(reinterpret_cast<const char*>(text.data()), std::streamsize(text.size() * 2));
    CColorSettingsDialog dialog(view, programFolder);
    const int row = dialog.LanguageList()->findText(QStringLiteral("WWW"), Qt::MatchStartsWith);
    ASSERT_GE(row, 0);
    // The character is the ellipsis, the sign that the name was shortened for the list. The row is
    // found by its first letters because its full text is not known here.
    EXPECT_TRUE(dialog.LanguageList()->itemText(row).endsWith(QChar(0x2026)));
    dialog.show();
    // The frame around a window is known only once the window system has shown it, so the width is
    // measured after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect screen = dialog.screen()->availableGeometry();
    EXPECT_LE(dialog.frameGeometry().width(), screen.width() / 2);
    expectShownWhole(&dialog);
    dialog.reject();
}

TEST(StatusBar, NamesTheStoredProfileFromTheStart) {
    // A frame made afresh on settings that hold the Polyworks profile: its status bar names that
    // profile before the window first shows, and when it shows.
    stRegistryKey& key = TestApp().SettingsKey();
    // Must be stored before the frame is made, since the status bar is checked right after
    // construction, before the window is shown.
    RegWriteString(key, kNavigation, L"ActiveProfile", L"Polyworks");
    const std::string polyworks =
        "LEFT Button or Shift + LEFT Button = Rotate | MIDDLE Button = Translate | RIGHT Button = "
        "Zoom In / Out";
    {
        // The frame refers to the document and is declared after it, so it is destroyed first. The
        // block ends both before the stored profile is set back to Default for later tests.
        CFacetraViewerDoc document(&key);
        CMainFrame frame(document);
        EXPECT_EQ(frame.StatusBar()->currentMessage().toStdString(), polyworks);
        frame.resize(640, 480);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        EXPECT_EQ(frame.GetAppView()->GetActiveProfile()->GetName(), L"Polyworks");
        EXPECT_EQ(frame.StatusBar()->currentMessage().toStdString(), polyworks);
    }
    RegWriteString(key, kNavigation, L"ActiveProfile", L"Default");
}

// Last: a notice this test does not expect would otherwise be answered for a later one.
TEST_F(SettingsDialogTest, OkWithoutChangesStoresWheelAndProfileButNotTheLanguage) {
    RegWriteString(*key, L"Language", L"Current", L"none");
    // Read before OK so it can be compared afterwards. OK switches the view's animated zooming
    // off, yet the stored AnimateZooming must be the same as before, even if that is no value at
    // all.
    const auto animateBefore = Stored(L"Preferences\\Display", L"AnimateZooming");
    view->SetAnimatedZooming(true);
    RegWriteString(*key, L"Language", L"Current", L"none");
    {
        CColorSettingsDialog dialog(view, programFolder);
        // Here the answer stands ready for a notice that must not come: the stored "none" already
        // matches the selected row, so OK has no language change to announce.
        auto notice = answerNextMessage("OK");
        dialog.accept();
        EXPECT_FALSE(notice->shown);
    }
    EXPECT_FALSE(view->IsAnimatedZooming());
    EXPECT_EQ(Stored(L"Preferences\\Display", L"AnimateZooming"), animateBefore);
    EXPECT_EQ(Stored(kNavigation, L"ReverseWheelZooming"), L"0");
    EXPECT_EQ(Stored(kNavigation, L"ActiveProfile"), view->GetActiveProfile()->GetName());
    EXPECT_EQ(Stored(L"Language", L"Current"), L"none");
}

TEST_F(SettingsDialogTest, TheEngineTextShowsOneLinePerLine) {
    std::wstring info;
    // Reading the engine's details needs the view's OpenGL context to be current, both for this
    // call and for the window's constructor. It is released only after both.
    view->makeCurrent();
    view->GetRenderer()->GetEngineInfo(info);
    cRenderEngineInfoDlg dialog(view->GetRenderer(), view);  // the view's context is current
    view->doneCurrent();
    EXPECT_TRUE(dialog.Text()->isReadOnly());
    const qsizetype lines = QString::fromStdWString(info).split('\n').size();
    // Guards the comparison below: with a single line, a text that lost its line breaks would
    // still have the right count of one block.
    EXPECT_GT(lines, 1);
    EXPECT_EQ(dialog.Text()->document()->blockCount(), lines);
}

}  // namespace
