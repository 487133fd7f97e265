/*
 * Checks the geometry, motion, menu states and stored values behind the launcher's bar without
 * opening a window. Placement tests pass plain coordinates to functions and compare the result.
 * The motion tests go through the Motion rig, which replaces mouse, activity and clock: a test
 * sets the cursor first, then run() moves the time on and lets the bar react, so nothing sleeps.
 * Menu, editor and startup tests work on files in a scratch folder, and the startup test keeps its
 * settings in a map.
 */
#include <gtest/gtest.h>

#include <map>

#include "launcher/bar_motion.h"
#include "launcher/button_menu.h"
#include "launcher/startup_values.h"
#include "testing/scratch.h"

using namespace launcher;
using testing_support::Scratch;
namespace fs = std::filesystem;

TEST(BarPlacement, RestoreAndClamp) {
    // -67 is the top of a parked bar, 3 - 70. Restoring must not leave it up there, so it comes
    // back at 25.
    int parkedTop = -67, farLeft = 5000, left = 300, top = 200;
    // Without stored values the bar is centred: 1600/2 - 425/2 = 587.5 goes to the even 588, and
    // 1200/2 - 70/2 = 565.
    EXPECT_EQ(RestoreBarPosition(nullptr, nullptr, {0, 0, 1600, 1200}), (Point{588, 565}));
    EXPECT_EQ(RestoreBarPosition(&left, &parkedTop, {0, 0, 1600, 1200}), (Point{300, 25}));
    // Too far right is pulled back to 25 pixels from the edge, here 1150; the valid top stays as
    // it is.
    EXPECT_EQ(RestoreBarPosition(&farLeft, &top, {0, 0, 1600, 1200}),
              (Point{1600 - 425 - 25, 200}));
    int low = 5000;
    EXPECT_EQ(RestoreBarPosition(&left, &low, {0, 0, 1600, 1200}), (Point{300, 1200 - 70 - 40}));
    // Halves go to the even neighbour: 1025/2 - 425/2 = 300.0; 1023/2 - 70/2 = 476.5 -> 476.
    EXPECT_EQ(RestoreBarPosition(nullptr, nullptr, {0, 0, 1025, 1023}), (Point{300, 476}));
    // The primary monitor right of another one: its offset counts, 25 and 40 inside its edges.
    const Area primary{1920, 0, 1280, 1024};
    // 1280/2 - 425/2 = 427.5 rounds to 428 before the monitor's own left edge, 1920, is added.
    EXPECT_EQ(RestoreBarPosition(nullptr, nullptr, primary), (Point{1920 + 428, 477}));
    // A left of 300 lies on the other monitor, so the bar moves to 25 pixels inside the primary
    // one.
    EXPECT_EQ(RestoreBarPosition(&left, &top, primary), (Point{1920 + 25, 200}));
    EXPECT_EQ(RestoreBarPosition(&farLeft, &low, primary),
              (Point{3200 - 425 - 25, 1024 - 70 - 40}));
    EXPECT_EQ(RestoreBarPosition(&left, &parkedTop, {0, 300, 800, 600}), (Point{300, 325}));
    // Ties go to the even neighbour on both sides of zero; rounding halves away from zero would
    // give 3, 4 and -67.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-66.5), -66);
}

// The dialog is centred under the bar with a gap of 10: x = 100 + 212 - 280 = 32, y = 50 + 70 + 10
// = 130. Each half is rounded by itself before the subtraction. The result is then kept inside the
// area, 25 from the sides and 30 from the bottom.
TEST(BarPlacement, DialogsBelowTheBar) {
    // bar 425 wide: half 212.5 -> 212; dialog 561: half 280.5 -> 280.
    EXPECT_EQ(PlaceBelowBar({100, 50}, 425, 70, 561, 209, {0, 0, 1600, 1200}), (Point{32, 130}));
    // Centred it would start at 1332 and run off the right side, so the limit applies: 1600 - 561
    // - 25 = 1014.
    EXPECT_EQ(PlaceBelowBar({1400, 50}, 425, 70, 561, 209, {0, 0, 1600, 1200}), (Point{1014, 130}));
    EXPECT_EQ(PlaceBelowBar({0, 50}, 425, 70, 561, 209, {0, 0, 1600, 1200}), (Point{25, 130}));
    // 1100 + 80 = 1180 is too low for a height of 209; the limit is 1200 - 209 - 30 = 961.
    EXPECT_EQ(PlaceBelowBar({100, 1100}, 425, 70, 561, 209, {0, 0, 1600, 1200}), (Point{32, 961}));
    // On a primary monitor right of another one the dialogs stay on it.
    const Area primary{1920, 0, 1280, 1024};
    EXPECT_EQ(PlaceBelowBar({1920, 50}, 425, 70, 561, 209, primary), (Point{1945, 130}));
    EXPECT_EQ(PlaceBelowBar({2800, 900}, 425, 70, 561, 209, primary), (Point{2614, 785}));
}

TEST(BarPlacement, SpecialCharactersAndScaleWarning) {
    // The path holds two spaces but the list names the space once; the order is that of first
    // appearance.
    EXPECT_EQ(SpecialCharactersInPath("/opt/Program Files (x86)/Tessa"),
              (std::vector<std::string>{" ", "(", ")"}));
    // ü is two bytes in UTF-8 and has to be reported as one character, not as two halves.
    EXPECT_EQ(SpecialCharactersInPath("/home/jürgen/Tessa"), (std::vector<std::string>{"ü"}));
    EXPECT_TRUE(SpecialCharactersInPath("/opt/Tessa").empty());
    // At 120 dots per inch lengths grow by 120/96 = 1.25, and ties again go to the even number.
    ScaleWarningLayout at120 = ScaleWarningGeometry(120);
    EXPECT_EQ(at120.height, 248);  // 247.5 -> 248
    EXPECT_EQ(at120.checkBoxTop, 140);
    EXPECT_EQ(at120.checkBoxLeft, 12);  // 12.5 -> 12
}

// The display scale shows either in the logical dots per inch (scaling off) or in the ratio by
// which the toolkit scales its pixels (scaling on, logical 96 then).
TEST(BarPlacement, ScreenPixelsPerInchCountBothWaysOfScaling) {
    // The expected value is the product of both numbers, rounded: 96 x 1.25 = 120 with scaling on,
    // 120 x 1 = 120 with it off, and 96.2 x 1 gives 96.
    struct Case {
        double logical, ratio;
        int expected;
    } cases[] = {{96, 1, 96},  {96, 1.25, 120}, {120, 1, 120}, {96, 1.5, 144},
                 {96, 2, 192}, {72, 1, 72},     {96.2, 1, 96}};
    for (const Case& c : cases)
        EXPECT_EQ(ScreenPixelsPerInch(c.logical, c.ratio), c.expected)
            << c.logical << " x " << c.ratio;
}

namespace {

// Drives a BarMotion by hand: the hooks read the fields set by a test and count the calls that
// come back. They capture this, so a Motion has to stay where it was built. The bar starts at
// (300, 200) at time 0.
struct Motion {
    int64_t now = 0;
    // Far off the bar, so that no hover starts until a test moves the cursor.
    Point cursor{-500, -500};
    bool active = false;
    int foregrounds = 0, hides = 0, swallowed = 0;
    bool sizeAll = false;
    BarMotion motion{BarMotionHooks{
                         [this] { return cursor; },
                         [this] { return active; },
                         [this] { ++foregrounds; },
                         [this] { ++hides; },
                         [this] { ++swallowed; },
                         [this](bool on) { sizeAll = on; },
                     },
                     Point{300, 200}, 0};
    // The motion gets the absolute time, not the difference. One long call makes up for all the
    // steps that fell due in between.
    void run(int64_t ms) {
        now += ms;
        motion.advance(now);
    }
    // A second is ample: 67 pixels at 2 per 10 ms take 34 steps, about 340 ms.
    void park() {
        motion.slideToTopClicked(now);
        run(1000);
        ASSERT_TRUE(motion.parked());
    }
};

}  // namespace

TEST(BarMotion, SlideToTopParksWithThreePixelsVisible) {
    Motion m;
    m.motion.slideToTopClicked(m.now);
    EXPECT_TRUE(m.motion.moveInBtnWasClicked());
    // The first step jumps from 200 straight to the top edge and keeps the left; only from there
    // does the bar slide.
    m.run(1);
    EXPECT_EQ(m.motion.position(), (Point{300, 0}));
    EXPECT_TRUE(m.motion.parking());
    m.run(100);  // ten steps of 2 pixels
    EXPECT_EQ(m.motion.position().y, -20);
    EXPECT_FALSE(m.motion.parked());
    m.run(1000);
    EXPECT_TRUE(m.motion.parked());
    // Steps of 2 from 0 would pass from -66 to -68; the last one is cut short so that exactly 3 of
    // the 70 pixels stay visible.
    EXPECT_EQ(m.motion.position(), (Point{300, 3 - 70}));
    EXPECT_FALSE(m.motion.moveInBtnWasClicked());
    // The hide hook fires once per parking, although the clock ran on well past the end of the
    // slide.
    EXPECT_EQ(m.hides, 1);
}

TEST(BarMotion, HoverReturnNeedsHalfASecondOnTheStrip) {
    Motion m;
    m.park();
    // Hover 400 ms, leave: no return.
    m.cursor = {400, 1};
    m.run(400);
    EXPECT_TRUE(m.motion.returnPending());
    // Leaving the strip drops the pending return altogether. The full second that follows would
    // otherwise bring the bar back.
    m.cursor = {400, 300};
    m.run(100);
    EXPECT_FALSE(m.motion.returnPending());
    m.run(1000);
    EXPECT_TRUE(m.motion.parked());

    // Hover: the tick that sees the mouse sets the return 500 ms ahead, and later ticks keep it.
    m.cursor = {400, 2};
    // The mouse is noticed at the end of these 100 ms, so the return is due 500 ms later: 499 is
    // one short, and one more brings it.
    m.run(100);
    ASSERT_TRUE(m.motion.returnPending());
    m.run(499);
    EXPECT_TRUE(m.motion.parked());
    m.run(1);
    EXPECT_FALSE(m.motion.parked());
    EXPECT_EQ(m.motion.position(), (Point{300, 0}));  // at once, without a slide
}

TEST(BarMotion, ForegroundOnlyWhenInactiveAndUnderTheMouse) {
    Motion m;
    // Being inactive is not enough: the cursor is still far away, so the bar is not brought
    // forward.
    m.run(300);
    EXPECT_EQ(m.foregrounds, 0);
    m.cursor = {300 + 425, 200 + 70};  // the edges count as inside
    m.run(100);
    EXPECT_EQ(m.foregrounds, 1);
    // The cursor stays on the bar, but an active bar is left alone and the count does not grow.
    m.active = true;
    m.run(300);
    EXPECT_EQ(m.foregrounds, 1);
}

TEST(BarMotion, DragFollowsTheMouseAndAVerticalMoveSwallowsTheNextClick) {
    Motion m;
    m.cursor = {350, 220};
    // The grip is the distance from the bar's corner to the mouse: 350 - 300 = 50 and 220 - 200 =
    // 20. While dragging, the bar stands at cursor minus grip, so a cursor at (450, 220) puts it
    // at (400, 200).
    m.motion.pressOnBackground(m.now);
    m.cursor = {450, 220};  // horizontal only
    m.run(25);
    EXPECT_EQ(m.motion.position(), (Point{400, 200}));
    EXPECT_EQ(m.swallowed, 0);
    EXPECT_FALSE(m.sizeAll);
    // 260 - 20 = 240: the top changes for the first time, and that is what swallows the click and
    // turns on the sizing cursor. The sideways move before did neither.
    m.cursor = {450, 260};
    m.run(25);
    EXPECT_EQ(m.motion.position(), (Point{400, 240}));
    EXPECT_EQ(m.swallowed, 1);
    EXPECT_TRUE(m.sizeAll);
    // Letting go resets the cursor and drops the grip, so the later jump of the mouse to (0, 0)
    // leaves the bar where it is.
    m.motion.releaseMouse();
    EXPECT_FALSE(m.sizeAll);
    m.cursor = {0, 0};
    m.run(100);
    EXPECT_EQ(m.motion.position(), (Point{400, 240}));
}

TEST(ButtonMenu, StateTable) {
    Scratch scratch;
    const fs::path prog = scratch.path("prog");
    // Slotmark and Attribos each get a script and, beside it, an executable of the same name
    // without extension. Other and Mondrel get no files at all.
    scratch.write("prog/Tools/Slotmark.CATScript", "x");
    fs::path tool = scratch.write("prog/Tools/Slotmark", "#!/bin/sh\n");
    fs::permissions(tool, fs::perms::owner_all);
    scratch.write("prog/Tools/Attribos.CATScript", "x");
    fs::path attribos = scratch.write("prog/Tools/Attribos", "#!/bin/sh\n");
    fs::permissions(attribos, fs::perms::owner_all);

    const TBtnRecord empty{};
    // h.txt is never created, yet the table expects help to be enabled: the menu goes by the path
    // in the record, not by the file.
    const TBtnRecord withProgram{"<RelPath>Tools/Slotmark.CATScript", "", "<RelPath>h.txt", "S"};
    const TBtnRecord noProgramNoHelp{"<RelPath>Tools/Other.CATScript", "", "", ""};
    const TBtnRecord mondrel{"<RelPath>Tools/Mondrel.CATScript", "", "", ""};
    const TBtnRecord excluded{"<RelPath>Tools/Attribos.CATScript", "", "", ""};

    struct Case {
        TBtnRecord record;
        int button;
        bool user;
        // visible: options help add remove move reset; enabled: options help left right
        std::string visible, enabled;
    };
    // Reading a row: withProgram on button 1 for a user shows everything, and "1101" greys only
    // the move to the left, as nothing lies left of button 1; on button 20 it is the move to the
    // right. Locked rows lose add, remove and move. Enabled is worked out apart from visible, so
    // an empty record has live move flags on hidden entries. The excluded tool keeps its options
    // grey although its program exists.
    const Case cases[] = {
        {empty, 1, true, "001000", "0001"},
        {empty, 8, false, "000000", "0011"},
        {withProgram, 1, true, "111111", "1101"},
        {withProgram, 8, true, "111111", "1111"},
        {withProgram, 20, true, "111111", "1110"},
        {withProgram, 8, false, "110001", "1111"},
        {noProgramNoHelp, 20, true, "111110", "0010"},
        {noProgramNoHelp, 8, false, "110000", "0011"},
        {mondrel, 8, false, "110001", "0011"},
        {excluded, 8, true, "111111", "0011"},
    };
    for (const Case& c : cases) {
        ButtonMenuState m = BtnPopupState(c.record, c.button, c.user, prog);
        std::string visible, enabled;
        // Move to the right stands for both move entries in this string; the check further down
        // holds the left one to the same visibility.
        for (const MenuEntryState* e : {&m.changeOptions, &m.help, &m.addModifyTool, &m.removeTool,
                                        &m.moveToRight, &m.resetToolWindowPosition})
            visible += e->visible ? '1' : '0';
        for (const MenuEntryState* e : {&m.changeOptions, &m.help, &m.moveToLeft, &m.moveToRight})
            enabled += e->enabled ? '1' : '0';
        SCOPED_TRACE(c.record.ToolPath + " button " + std::to_string(c.button) +
                     (c.user ? " user" : " locked"));
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(enabled, c.enabled);
        EXPECT_EQ(m.moveToLeft.visible, m.moveToRight.visible);
        // A separator has to vanish with the entries below it, or the menu would show a line with
        // nothing under it.
        EXPECT_EQ(m.separatorAboveMove.visible, m.moveToRight.visible);
        EXPECT_EQ(m.separatorAboveReset.visible, m.resetToolWindowPosition.visible);
        EXPECT_FALSE(m.separatorAboveEdit.visible);
        EXPECT_EQ(m.help.picture, m.help.enabled ? "help" : "help_gray");
        EXPECT_EQ(m.changeOptions.picture, m.changeOptions.enabled ? "settings" : "settings_gray");
    }
}

TEST(ButtonMenu, MoveAcrossRows) {
    // Buttons count from 1 and records from 0: r[7] belongs to button 8 and r[8] to button 9, its
    // right neighbour.
    ButtonRecords r;
    r[7].ToolPath = "eight";
    r[8].ToolPath = "nine";
    SwapButtons(r, 8, MoveNeighbour(8, true));
    EXPECT_EQ(r[7].ToolPath, "nine");
    EXPECT_EQ(r[8].ToolPath, "eight");
    SwapButtons(r, 20, MoveNeighbour(20, true));  // no button 21: nothing
    EXPECT_EQ(MoveNeighbour(9, false), 8);
}

TEST(ButtonEditor, ChecksAndProposals) {
    Scratch scratch;
    const fs::path macro = scratch.write("t/Slot_Mark_2.CATScript", "x");
    scratch.write("t/Slot_Mark_2.txt", "x");
    // An empty optional means the edit is accepted. "c:" followed by a slash or backslash is a
    // path and must exist, while "c:Plane" passes as a command without a look at the disk. A web
    // address and an existing folder pass too.
    struct Case {
        std::string tool, help;
        std::optional<std::string> problem;
    } cases[] = {
        {"", "", TargetMissingEditMessage},
        {"c:/missing/x.CATScript", "", TargetMissingEditMessage},
        {"c:\\missing\\x.CATScript", "", TargetMissingEditMessage},
        {"c:Plane", "", std::nullopt},
        {"C:Plane", "", std::nullopt},
        {"www.example.org", "", std::nullopt},
        {macro.string(), "", std::nullopt},
        {scratch.path("t").string(), "", std::nullopt},
        {macro.string(), scratch.path("t/none.pdf").string(), HelpMissingMessage},
        // A path that holds a line break or a tab (kept by a group file) is refused for it.
        {macro.string() + "\n", "", "Tool path holds a line break (LF). Please remove it."},
        {macro.string(), scratch.path("t/Slot_Mark_2.txt").string() + "\t",
         "Help document holds a tab. Please remove it."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckButtonEdit(c.tool, c.help), c.problem) << c.tool;

    // The extension goes and the underscores become spaces.
    EXPECT_EQ(HintFromMacro(macro.string()), "Slot Mark 2");
    EXPECT_EQ(HelpDocumentBeside(macro.string()), scratch.path("t/Slot_Mark_2.txt").string());
    // Both documents now lie beside the macro, and the PDF wins over the text file found before.
    scratch.write("t/Slot_Mark_2.pdf", "x");
    EXPECT_EQ(HelpDocumentBeside(macro.string()), scratch.path("t/Slot_Mark_2.pdf").string());

    const fs::path catia = scratch.path("catia");
    scratch.write("catia/resources/graphic/icons/normal/I_ZoomIn.bmp", "BM");
    // The hint keeps the space of the command name, while the icon is looked up without it: Zoom
    // In leads to I_ZoomIn.bmp.
    TypedPathProposal zoom = ProposeForTypedPath("c:Zoom In", catia);
    EXPECT_EQ(zoom.hint, "Zoom In");
    EXPECT_EQ(zoom.iconPath, (catia / "resources/graphic/icons/normal/I_ZoomIn.bmp").string());
    TypedPathProposal line = ProposeForTypedPath("c:Line", fs::path());  // CATIA not running
    EXPECT_EQ(line.hint, "Line");
    EXPECT_FALSE(line.iconPath);
    // Only the small c: brings a proposal, although the check above accepts both spellings.
    TypedPathProposal capital = ProposeForTypedPath("C:Line", catia);
    EXPECT_FALSE(capital.hint);
    EXPECT_EQ(ProposeForTypedPath("https://x.org", catia).hint, "https://x.org");
}

namespace {

// Settings kept in memory as text, under key and name joined by a backslash, so that a test can
// preset or inspect an entry directly. Booleans are stored as 1 and 0.
class MapSettings : public LauncherSettings {
public:
    std::map<std::string, std::string> values;
    void writeString(const std::string& key, const std::string& name,
                     const std::string& value) override {
        values[key + "\\" + name] = value;
    }
    void writeBool(const std::string& key, const std::string& name, bool value) override {
        values[key + "\\" + name] = value ? "1" : "0";
    }
    std::string readString(const std::string& key, const std::string& name,
                           const std::string& def) override {
        auto it = values.find(key + "\\" + name);
        // An entry that is stored but empty reads as the default, just like one that is absent.
        return it == values.end() || it->second.empty() ? def : it->second;
    }
    void writeInteger(const std::string& key, const std::string& name, int32_t value) override {
        values[key + "\\" + name] = std::to_string(value);
    }
    std::optional<int32_t> readInteger(const std::string& key, const std::string& name) override {
        auto it = values.find(key + "\\" + name);
        if (it == values.end()) return std::nullopt;
        // stoi throws on text that is no number, so a value read this way has to be numeric; only
        // an absent entry gives an empty optional.
        return std::stoi(it->second);
    }
    void deleteValues(const std::string&, const std::vector<std::string>&) override {}
};

}  // namespace

TEST(StartupValues, FoldersCustomerAndExternalSettings) {
    Scratch scratch;
    MapSettings s;
    // Creates the folders as well as storing their paths: the user's below the first argument, the
    // data folder below the program folder.
    LauncherFolders folders = WriteFolderValues(s, scratch.path("appdata"), scratch.path("prog"));
    EXPECT_TRUE(fs::is_directory(folders.user));
    EXPECT_TRUE(fs::is_directory(folders.data));
    EXPECT_EQ(s.values["Tessa\\CurrentUserPath"], scratch.path("appdata/Tessa").string());
    EXPECT_EQ(s.values["Tessa\\CurrentDataPath"], scratch.path("prog/Data").string());
    // No customer is stored yet, so the fallback is returned and also written to the settings.
    EXPECT_EQ(SyncCustomerId(s), "tessa");
    EXPECT_EQ(s.values["Tessa\\CustomerID"], "tessa");

    // Outside the Zephorn edition nothing is read and nothing is shown.
    s.values["Tessa\\PathExternalSettings"] = scratch.path("missing.ini").string();
    // One object serves all the runs below, because it remembers that the message has been shown.
    ExternalSettingsImport import;
    auto other = import.run("velmora", s);
    EXPECT_EQ(other.path, "-");
    EXPECT_FALSE(other.message);

    // Missing file: the message once per start, the paths keep their values.
    s.values["Tessa\\PathMatList"] = "old";
    auto first = import.run("ZEPHORN", s);
    EXPECT_EQ(first.path, scratch.path("missing.ini").string());
    ASSERT_TRUE(first.message);
    EXPECT_NE(first.message->find("Configuration file: \"" + first.path + "\" not reachable!"),
              std::string::npos);
    // The edition name matches in any case, so this run fails on the missing file as well and
    // stays quiet only because the message was already given.
    EXPECT_FALSE(import.run("zephorn", s).message);
    EXPECT_EQ(s.values["Tessa\\PathMatList"], "old");

    scratch.write("ext.ini",
                  "[TessaMatList]\r\nPath=/srv/mat\r\n[TessaColorTabel]\r\nPath=/srv/c\r\n");
    s.values["Tessa\\PathExternalSettings"] = scratch.path("ext.ini").string();
    auto read = import.run("Zephorn", s);
    EXPECT_FALSE(read.message);
    // The file can be reached now, so its path replaces the old value that the failed runs had
    // left alone.
    EXPECT_EQ(s.values["Tessa\\PathMatList"], "/srv/mat");
    EXPECT_EQ(s.values["Tessa\\PathStartPart"], "");
    EXPECT_EQ(s.values["Tessa\\PathColorTabel"], "/srv/c");
}

TEST(ButtonMenu, RemoveToolKeepsTheHelpAndHelpActions) {
    Scratch scratch;
    const fs::path prog = scratch.path("prog");
    scratch.write("prog/Tools/S.txt", "x");
    scratch.write("prog/Tools/S.pdf", "x");
    TBtnRecord r{"<RelPath>Tools/Slot_Mark.CATScript", "i.bmp", "<RelPath>Tools/S.txt", "Tip"};
    // The question names the file without folder and extension but keeps the underscore, unlike
    // the hint made from a macro.
    EXPECT_EQ(RemoveToolQuestion(r), "Are you sure removing tool \"Slot_Mark\" ?");
    EXPECT_EQ(RemoveGroupQuestion("Basic"), "Are you sure removing \"Basic\" ?");

    // The kind follows the extension and the file on disk: text opens in the viewer under the
    // record's tip, a PDF goes to the shell, and a text file that is not there is reported as
    // missing.
    HelpAction viewer = HelpFor(r, prog);
    EXPECT_EQ(viewer.kind, HelpAction::ShowInViewer);
    EXPECT_EQ(viewer.file, (prog / "Tools/S.txt").string());
    EXPECT_EQ(viewer.caption, "Tip");
    r.HelpPath = "<RelPath>Tools/S.pdf";
    EXPECT_EQ(HelpFor(r, prog).kind, HelpAction::OpenWithShell);
    r.HelpPath = "<RelPath>Tools/Gone.txt";
    EXPECT_EQ(HelpFor(r, prog).kind, HelpAction::Missing);

    RemoveTool(r);
    // Tool, icon and tip are cleared; the help path stays, even though it points to a file that
    // does not exist.
    EXPECT_EQ(r, (TBtnRecord{"", "", "<RelPath>Tools/Gone.txt", ""}));
}
