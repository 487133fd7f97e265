/*
 * Tests group files and the group list against real files in scratch folders. The GroupFile tests
 * cover the layout of 20 buttons with six lines each, its encodings and damaged input. The
 * GroupList tests drive ButtonGroups as the launcher would: BuildList finds and orders the names,
 * LoadBtns or SelectGroup fills the records, and edits, moves and renames then act on the selected
 * group. Many checks read the files back from disk, because the point is which bytes survive a
 * save.
 */
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <filesystem>

#include "launcher/button_groups.h"
#include "launcher/group_file.h"
#include "launcher/ini_file.h"
#include "platform/codepage.h"
#include "testing/scratch.h"

using namespace launcher;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

// A folder tree for one test: a user folder whose groups can be changed and a data folder whose
// groups are locked.
struct Groups {
    Scratch scratch;
    // These paths are built from scratch, which must therefore stay declared before folders.
    GroupFolders folders{scratch.path("user/Tessa"), scratch.path("prog/Data"),
                         scratch.path("prog")};
    Groups() {
        fs::create_directories(folders.user);
        fs::create_directories(folders.data);
    }
    // Only the first button gets a target, which later shows which of several files was loaded.
    // ASSERT_TRUE needs a void function and on failure leaves just this helper, not the test.
    void group(const fs::path& folder, const std::string& name, const std::string& firstTarget) {
        ButtonRecords r;
        r[0].ToolPath = firstTarget;
        ASSERT_TRUE(WriteGroupFile(folder / (name + ".grp"), r));
    }
    // Takes raw bytes, so a test decides on line ends and encoding itself.
    void order(const std::string& bytes) { scratch.write("user/Tessa/CBGroupList.dat", bytes); }
};

}  // namespace

TEST(GroupFile, RoundTripKeepsLayoutPlaceholderAndUmlauts) {
    Scratch scratch;
    ButtonRecords records;
    // The record lists target, icon, help and hint, while the file puts the hint before the help;
    // the checks below depend on that difference.
    records[0] = {"<RelPath>Tools/Slotmark.CATScript", "<RelPath>Tools/Slotmark.bmp",
                  "<RelPath>Tools/Slotmark.txt", "Schlitz für Blöcke"};
    // The last of the 20 buttons, so the buttons left empty between must still take up their
    // lines.
    records[19] = {"c:Plane", "", "", "Ebene ÄÖÜß"};
    const fs::path file = scratch.path("g.grp");
    ASSERT_TRUE(WriteGroupFile(file, records));

    const std::string bytes = Scratch::read(file);
    // 120 lines, each ended by CR LF, Windows-1252 (ü is the single byte 0xFC).
    size_t crlf = 0;
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2))
        ++crlf;
    EXPECT_EQ(crlf, 120u);
    EXPECT_TRUE(bytes.ends_with("\r\n"));
    // The literal is split because "c" is a hex digit: written in one piece, the escape would go
    // on into "cke".
    EXPECT_NE(bytes.find("Schlitz f\xFCr Bl\xF6"
                         "cke"),
              std::string::npos);
    EXPECT_TRUE(
        bytes.starts_with("<RelPath>Tools/Slotmark.CATScript\r\n<RelPath>Tools/"
                          "Slotmark.bmp\r\nSchlitz"));

    ButtonRecords back;
    ASSERT_TRUE(ReadGroupFile(file, back));
    EXPECT_EQ(back, records);
}

TEST(GroupFile, BrokenInputReadsSafely) {
    Scratch scratch;
    // Short file with LF only and a last line without an ending; a field longer than 255.
    const std::string longText(300, 'x');
    scratch.write("short.grp", "a\nicon\nhint\nhelp\n\n\n" + longText + "\nz");
    ButtonRecords r;
    ASSERT_TRUE(ReadGroupFile(scratch.path("short.grp"), r));
    EXPECT_EQ(r[0], (TBtnRecord{"a", "icon", "help", "hint"}));
    EXPECT_EQ(r[1].ToolPath, std::string(255, 'x'));
    EXPECT_EQ(r[1].IconPath, "z");
    // Buttons the short file does not reach come back empty.
    EXPECT_EQ(r[19], TBtnRecord{});

    std::string error;
    EXPECT_FALSE(ReadGroupFile(scratch.path("missing.grp"), r, &error));
    EXPECT_FALSE(error.empty());

    // A line break inside a field must not shift the following buttons.
    ButtonRecords withBreak;
    withBreak[0].HintText = "two\r\nlines";
    withBreak[1].ToolPath = "second";
    ASSERT_TRUE(WriteGroupFile(scratch.path("b.grp"), withBreak));
    ASSERT_TRUE(ReadGroupFile(scratch.path("b.grp"), r));
    EXPECT_EQ(r[1].ToolPath, "second");
}

namespace {

// Group files a user may have, and whether the launcher's records hold all of their text.
struct GroupText {
    const char* what;
    std::string bytes;
    bool whole;
};

// Each line gets the ending, the last one too; with an empty text the result is bare line ends.
std::string linesOf(int count, const std::string& text, const char* end = "\r\n") {
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += text + end;
    return bytes;
}

std::vector<GroupText> groupTexts() {
    ButtonRecords records;
    records[0] = {"<RelPath>Tools/Slotmark.CATScript", "<RelPath>Tools/Slotmark.bmp",
                  "<RelPath>Tools/Slotmark.txt", "Slotmark"};
    records[19] = {"c:Plane", "", "", "Ebene \xC3\x84"};
    std::string written;
    // Builds the expected bytes without WriteGroupFile, so the cases do not depend on the writer.
    for (const std::string& line : GroupLines(records))
        written += platform::utf8ToCp1252(line) + "\r\n";
    std::string spare = written;
    // Text in the first spare line of block 1, behind its help document.
    spare.insert(spare.find("Slotmark.txt\r\n") + 14, "note");
    return {
        {"as the launcher writes it", written, true},
        {"line feeds only", "a\nb\nc\nd\n", true},
        {"shorter, last line without an ending", "a\r\nicon", true},
        {"empty lines after the 120", written + linesOf(500, ""), true},
        {"undefined and control bytes",
         "\x81\x8D\x8F\x90\x9D\x01\x7F" + std::string(1, '\0') + "x\r\n", true},
        {"10,000 lines", linesOf(10000, "<RelPath>Tools/Slotmark.CATScript"), false},
        {"10 MB in one line", std::string(10 << 20, 'x') + "\r\n", false},
        {"a field beyond 255 characters", std::string(256, 'y') + "\r\n", false},
        {"text in a spare line", spare, false},
        {"text after line 120", written + "more\r\n", false},
    };
}

}  // namespace

TEST(GroupFile, TellsWhetherTheRecordsHoldAllOfTheText) {
    Scratch scratch;
    for (const GroupText& t : groupTexts()) {
        SCOPED_TRACE(t.what);
        const fs::path file = scratch.write("t.grp", t.bytes);
        ButtonRecords records;
        // Starts as the opposite of the expected answer, so a flag that is never set fails the
        // test.
        bool whole = !t.whole;
        ASSERT_TRUE(ReadGroupFile(file, records, nullptr, &whole));
        EXPECT_EQ(whole, t.whole);
    }
}

// A group is written only when its buttons changed; the old content of a file that was not read
// in full is kept beside it.
TEST(GroupList, UnchangedGroupKeepsItsBytesAndAPartlyReadFileIsKeptBeforeASave) {
    for (const GroupText& t : groupTexts()) {
        SCOPED_TRACE(t.what);
        Groups g;
        // A second group is needed for the switch away and back.
        g.group(g.folders.user, "Other", "o");
        const fs::path file = g.scratch.write("user/Tessa/Mine.grp", t.bytes);
        ButtonGroups groups(g.folders);
        groups.BuildList(0);
        ASSERT_EQ(groups.entries(), (std::vector<std::string>{"Mine", "Other"}));
        ASSERT_TRUE(groups.LoadBtns());
        // Saves without a change: at the close, a switch, a new group.
        EXPECT_TRUE(groups.SaveBtns());
        // The flag alone must not cause a write: the records still equal what was loaded, so the
        // bytes have to survive the switches too.
        groups.setBtnsChanged(true);
        ASSERT_TRUE(groups.SelectGroup(1));
        ASSERT_TRUE(groups.SelectGroup(0));
        // Deploying moves the file to the data folder and checking out brings it back; neither may
        // rewrite it.
        ASSERT_TRUE(groups.DeployGroup() == DeployResult::Done);
        ASSERT_TRUE(groups.CheckOutGroup() == DeployResult::Done);
        EXPECT_TRUE(groups.SaveBtns());
        EXPECT_EQ(Scratch::read(file), t.bytes);
        EXPECT_TRUE(groups.keptCopy().empty());

        // A change is written in the launcher's layout; what it did not read stays in a copy.
        groups.records()[1].ToolPath = "c:Line";
        groups.setBtnsChanged(true);
        ASSERT_TRUE(groups.SaveBtns());
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadTextLines(file, lines));
        EXPECT_EQ(lines.size(), 120u);
        // Index 6 is the first line of the second block, the target of button 1, as each button
        // takes six lines.
        EXPECT_EQ(lines[6], "c:Line");
        if (t.whole) {
            EXPECT_TRUE(groups.keptCopy().empty());
            EXPECT_FALSE(fs::exists(g.folders.user / "Mine.bak"));
        } else {
            // The copy holds the old bytes exactly, including the text that the records could not
            // take.
            EXPECT_EQ(groups.keptCopy(), g.folders.user / "Mine.bak");
            EXPECT_EQ(Scratch::read(g.folders.user / "Mine.bak"), t.bytes);
        }
        // From now on the file is the launcher's own: the next change needs no copy.
        groups.records()[2].ToolPath = "c:Point";
        ASSERT_TRUE(groups.SaveBtns());
        // keptCopy speaks of the latest save only, so the name from the save before is gone.
        EXPECT_TRUE(groups.keptCopy().empty());
        // The copy is no group.
        groups.BuildList(0);
        // The list is built anew from the folder, where Mine.bak now lies beside the groups in the
        // cases that needed a copy.
        EXPECT_EQ(groups.entries(), (std::vector<std::string>{"Mine", "Other"}));
    }
}

TEST(GroupList, KeptCopiesNeverReplaceEachOther) {
    Groups g;
    g.scratch.write("user/Tessa/Mine.bak", "first");
    g.scratch.write("user/Tessa/Mine-2.bak", "second");
    // The plain name is tried first, then numbers from 2 up: Mine.bak and Mine-2.bak are taken, so
    // the result is Mine-3.bak.
    EXPECT_EQ(CopyNameBeside(g.folders.user / "Mine.grp"), g.folders.user / "Mine-3.bak");
    EXPECT_EQ(CopyNameBeside(g.folders.user / "Neu.grp"), g.folders.user / "Neu.bak");

    // A rename that failed leaves the records to be written under the new name at the next
    // save, also without a change; the file already there is kept.
    g.scratch.write("user/Tessa/Mine.grp", linesOf(130, "x"));
    ButtonGroups groups(g.folders);
    groups.BuildList(0);
    ASSERT_TRUE(groups.LoadBtns());
    // Put there after the list was built, so the list does not know the name and only the file
    // itself stands in the way of the rename.
    g.scratch.write("user/Tessa/Yours.grp", "not ours");
    EXPECT_FALSE(groups.RenameGroup("Yours"));
    ASSERT_TRUE(groups.SaveBtns());
    // The save replaces Yours.grp, but its former content goes to a copy first.
    EXPECT_EQ(Scratch::read(groups.keptCopy()), "not ours");
    ButtonRecords yours;
    ASSERT_TRUE(ReadGroupFile(g.folders.user / "Yours.grp", yours));
    EXPECT_EQ(yours, groups.records());
    // The old file keeps all 130 lines, of which the records hold only the first 120.
    EXPECT_EQ(Scratch::read(g.folders.user / "Mine.grp"), linesOf(130, "x"));
}

TEST(GroupList, BuildOrderFoldersCaseAndVanishedFiles) {
    Groups g;
    g.group(g.folders.data, "Deployed", "d");
    // The same name in both folders, differing in case. The user's file hides the locked one, so
    // the list shows the name once.
    g.group(g.folders.data, "Basic", "locked basic");
    g.group(g.folders.user, "basic", "user basic");
    g.group(g.folders.user, "Mine", "m");
    g.group(g.folders.user, "Zeta", "z");
    // The order file names Basic in other case, a vanished group and Mine; CR LF, Windows-1252.
    g.order("Mine\r\nGone\r\nBASIC\r\n");

    ButtonGroups groups(g.folders);
    groups.BuildList(0);
    // Locked names not ordered first, then the order file, then unordered user groups.
    EXPECT_EQ(groups.entries(), (std::vector<std::string>{"Deployed", "Mine", "BASIC", "Zeta"}));

    // "BASIC" is the user's group "basic.grp": loaded from the user folder, no lock sign.
    ASSERT_TRUE(groups.SelectGroup(2));
    EXPECT_TRUE(groups.userBtnList());
    EXPECT_FALSE(groups.showLockSign());
    EXPECT_EQ(groups.records()[0].ToolPath, "user basic");
    // The entry is spelled as in the order file, but the path must use the file's own spelling,
    // since the file system may tell cases apart.
    EXPECT_EQ(groups.loadedGroupFile(), g.folders.user / "basic.grp");

    ASSERT_TRUE(groups.SelectGroup(0));
    EXPECT_FALSE(groups.userBtnList());
    EXPECT_TRUE(groups.showLockSign());
    EXPECT_EQ(groups.records()[0].ToolPath, "d");
}

// A name the code page cannot hold keeps its characters, and so its place in the user's order:
// the order file turns to UTF-8 with its mark only then.
TEST(GroupList, OrderFileKeepsEveryCharacterOfTheNames) {
    // The check mark and the two ideographs have no place in Windows-1252, while ö has one.
    const struct {
        const char* what;
        std::vector<std::string> names;  // as the user ordered them
        bool utf8;
    } cases[] = {
        {"Windows-1252", {"Zeta", "Blöcke", "Alpha"}, false},
        {"beyond Windows-1252", {"Zeta", "Wörk \u2713", "Alpha", "\u56F3\u9762"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Groups g;
        for (const std::string& name : c.names)
            g.group(g.folders.user, name, name);
        std::string bytes;
        for (const std::string& name : c.names)
            bytes += name + "\r\n";
        {
            ButtonGroups groups(g.folders);
            groups.BuildList(0);
            // Alphabetical without an order file: put into the user's order by moving.
            for (size_t place = 0; place < c.names.size(); ++place) {
                // Looked up anew for each name, because the moves before have shifted the entries.
                const auto at =
                    std::find(groups.entries().begin(), groups.entries().end(), c.names[place]);
                ASSERT_NE(at, groups.entries().end());
                ASSERT_TRUE(groups.SelectGroup(int(at - groups.entries().begin())));
                // The places before this one are already right, so the name can only be here or
                // further down and the loop ends. From Alpha, Blöcke, Zeta, the first round lifts
                // Zeta two places and the second lifts Blöcke one.
                while (groups.entries()[place] != c.names[place])
                    groups.MoveGroupUp();
            }
            ASSERT_TRUE(groups.WriteOrderFile());
        }
        const std::string written = Scratch::read(g.folders.user / OrderFileName);
        EXPECT_EQ(written, c.utf8 ? "\xEF\xBB\xBF" + bytes : platform::utf8ToCp1252(bytes));
        // A fresh object has only the file to go by, so this proves that the order and the
        // characters can be read back.
        ButtonGroups again(g.folders);
        again.BuildList(0);
        EXPECT_EQ(again.entries(), c.names);
    }
}

// Group files as editors save them: with a byte-order mark, or in UTF-16 without one, they show
// the same buttons as the launcher's own file.
TEST(GroupFile, ReadsItsTextInTheEncodingsEditorsSave) {
    ButtonRecords records;
    records[0] = {"<RelPath>Tools/Slotmark.CATScript", "<RelPath>Tools/Slotmark.bmp",
                  "<RelPath>Tools/Slotmark.txt", "Schlitz für Blöcke \u2713"};
    records[19] = {"c:Plane", "", "", "Ebene"};
    std::u16string text;
    std::string utf8;
    for (const std::string& line : GroupLines(records)) {
        utf8 += line + "\r\n";
        // The line passes through QString to become UTF-16, so the check mark and umlauts are real
        // code units and not widened bytes.
        text += QString::fromStdString(line + "\r\n").toStdU16String();
    }
    std::string little, big;
    for (char16_t unit : text) {
        // The low byte comes first here and the high byte first in the other string: ü, 0x00FC,
        // becomes FC 00 and 00 FC.
        little += {char(unit & 0xFF), char(unit >> 8)};
        big += {char(unit >> 8), char(unit & 0xFF)};
    }
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8},
        {"UTF-16 little-endian with its mark", "\xFF\xFE" + little},
        {"UTF-16 little-endian without a mark", little},
        {"UTF-16 big-endian without a mark", big},
    };
    Scratch scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonRecords read;
        bool whole = false;
        ASSERT_TRUE(ReadGroupFile(scratch.write("g.grp", c.bytes), read, nullptr, &whole));
        EXPECT_EQ(read, records);
        // The encoding must not count as lost text, or the next changed save would leave a
        // needless copy.
        EXPECT_TRUE(whole);
    }
    // Written back, a tool tip beyond the code page keeps its characters.
    ASSERT_TRUE(WriteGroupFile(scratch.path("w.grp"), records));
    // The check mark forces UTF-8 for the whole file; without it the umlauts would be written as
    // single bytes.
    EXPECT_EQ(Scratch::read(scratch.path("w.grp")), "\xEF\xBB\xBF" + utf8);
}

TEST(GroupList, LastUsedGroupAndMissingOrderFile) {
    Groups g;
    g.group(g.folders.user, "A", "a");
    g.group(g.folders.user, "B", "b");
    ButtonGroups groups(g.folders);
    // An index past the end selects the last group and a negative one the first: with two groups,
    // 2 and 99 both give 1.
    struct Case {
        int lastUsed, selected;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {99, 1}, {-3, 0}};
    for (const Case& c : cases) {
        groups.BuildList(c.lastUsed);
        EXPECT_EQ(groups.selectedIndex(), c.selected) << c.lastUsed;
    }
    EXPECT_EQ(groups.entries(), (std::vector<std::string>{"A", "B"}));

    // None of these folders exists. The list is then empty with index -1, and loading fails
    // without leaving a file name behind.
    GroupFolders empty{g.scratch.path("none/u"), g.scratch.path("none/d"), g.scratch.path("none")};
    ButtonGroups nothing(empty);
    nothing.BuildList(0);
    EXPECT_TRUE(nothing.entries().empty());
    EXPECT_EQ(nothing.selectedIndex(), -1);
    EXPECT_FALSE(nothing.LoadBtns());
    EXPECT_TRUE(nothing.loadedGroupFile().empty());
}

TEST(GroupList, FailedLoadNeverLeavesThePreviousFileForSaving) {
    Groups g;
    g.group(g.folders.user, "A", "a");
    g.group(g.folders.user, "B", "b");
    ButtonGroups groups(g.folders);
    groups.BuildList(0);
    ASSERT_TRUE(groups.LoadBtns());
    fs::remove(g.folders.user / "B.grp");  // vanished while the launcher runs
    std::string error;
    EXPECT_FALSE(groups.SelectGroup(1, &error));
    EXPECT_FALSE(error.empty());
    // The records can still be edited after a failed load, but they belong to no file.
    groups.records()[0].ToolPath = "typed into the empty bar";
    groups.setBtnsChanged(true);
    // With no loaded file there is nothing to write, and that counts as success. Writing to the
    // file before would have put this text into A.
    EXPECT_TRUE(groups.SaveBtns());
    ButtonRecords a;
    ASSERT_TRUE(ReadGroupFile(g.folders.user / "A.grp", a));
    EXPECT_EQ(a[0].ToolPath, "a");
    EXPECT_FALSE(fs::exists(g.folders.user / "B.grp"));
}

TEST(GroupList, SwitchSavesPendingChanges) {
    Groups g;
    g.group(g.folders.user, "A", "a");
    g.group(g.folders.user, "B", "b");
    ButtonGroups groups(g.folders);
    groups.BuildList(0);
    ASSERT_TRUE(groups.LoadBtns());
    groups.records()[3].ToolPath = "changed";
    groups.setBtnsChanged(true);
    // The records are shared by all groups, so A must be saved before B is loaded over them.
    ASSERT_TRUE(groups.SelectGroup(1));
    EXPECT_FALSE(groups.btnsChanged());
    EXPECT_EQ(groups.records()[0].ToolPath, "b");
    ButtonRecords a;
    ASSERT_TRUE(ReadGroupFile(g.folders.user / "A.grp", a));
    EXPECT_EQ(a[3].ToolPath, "changed");
}

TEST(GroupList, NameValidation) {
    Groups g;
    g.group(g.folders.user, "Basic", "");
    ButtonGroups groups(g.folders);
    groups.BuildList(0);
    // An existing name is found without regard to case. Blanks around a name are allowed, but a
    // name of blanks alone counts as empty.
    struct Case {
        const char* name;
        NameCheck expected;
    } cases[] = {
        {"basic", NameCheck::Exists},
        {"Basic", NameCheck::Exists},
        {"a^b", NameCheck::Forbidden},
        {"a\xC2\xB0", NameCheck::Forbidden},     // °
        {"\xE2\x82\xAC", NameCheck::Forbidden},  // €
        {"x.y", NameCheck::Forbidden},
        {"a\xC2\xB4", NameCheck::Forbidden},  // ´
        {"   ", NameCheck::Empty},
        {"", NameCheck::Empty},
        {" Blöcke ", NameCheck::Ok},
        {"Gruppe 2", NameCheck::Ok},
        {"A\tB", NameCheck::ControlCharacter},
        {"A\nB", NameCheck::ControlCharacter},
    };
    for (const Case& c : cases)
        EXPECT_EQ(groups.CheckName(c.name), c.expected) << c.name;
    // Pins the size of the list, so a character added or dropped by accident shows up here.
    EXPECT_EQ(ForbiddenNameCharacters.size(), 29u);
    for (char32_t c : ForbiddenNameCharacters) {
        std::string name = "a";
        // The list holds code points; those beyond ASCII need several bytes in the name, which a
        // plain append of a char would not give.
        platform::appendUtf8(name, c);
        EXPECT_EQ(groups.CheckName(name), NameCheck::Forbidden) << static_cast<uint32_t>(c);
    }
    EXPECT_STREQ(NameCheckMessage(NameCheck::Exists), "Name already exists.");
    // A name that holds a control character (a group file of an older version) says which.
    EXPECT_EQ(NameCheckMessage(NameCheck::ControlCharacter, "A\tB\nC"),
              "Group name contains a tab. Please use only numbers and letters.");
    // For a forbidden character the message is fixed and does not quote the name; only control
    // characters are named.
    EXPECT_EQ(NameCheckMessage(NameCheck::Forbidden, "a/b"), NameForbiddenMessage);
}

TEST(GroupList, AddRenameMoveRemove) {
    Groups g;
    g.group(g.folders.user, "A", "a");
    g.group(g.folders.data, "L", "l");
    ButtonGroups groups(g.folders);
    // The locked group comes first, so index 1 selects A.
    groups.BuildList(1);
    ASSERT_EQ(groups.entries(), (std::vector<std::string>{"L", "A"}));
    ASSERT_TRUE(groups.LoadBtns());
    // setBtnsChanged is not called: the save has to notice the change from the records alone.
    groups.records()[0].ToolPath = "pending";

    ASSERT_TRUE(groups.AddGroup(" Neu "));
    // The name is kept with its blanks, and so is the file name checked below.
    EXPECT_EQ(groups.selectedName(), " Neu ");
    EXPECT_TRUE(groups.userBtnList());
    EXPECT_EQ(groups.records(), ButtonRecords{});
    std::vector<std::string> lines;
    // The file is written at once, with all 120 lines although every button is empty.
    ASSERT_TRUE(ReadTextLines(g.folders.user / " Neu .grp", lines));
    EXPECT_EQ(lines.size(), 120u);
    ButtonRecords a;  // the group before was saved first
    ASSERT_TRUE(ReadGroupFile(g.folders.user / "A.grp", a));
    EXPECT_EQ(a[0].ToolPath, "pending");

    EXPECT_TRUE(groups.RenameGroup("Drei"));
    // The new group was added at the end, behind L and A, and the rename keeps its place.
    EXPECT_EQ(groups.entries()[2], "Drei");
    EXPECT_TRUE(fs::exists(g.folders.user / "Drei.grp"));
    EXPECT_FALSE(fs::exists(g.folders.user / " Neu .grp"));
    EXPECT_EQ(groups.loadedGroupFile(), g.folders.user / "Drei.grp");

    GroupMenuState last = groups.MenuState();
    EXPECT_TRUE(last.renameEnabled && last.removeEnabled && last.moveUpEnabled);
    EXPECT_FALSE(last.moveDownEnabled);
    groups.MoveGroupDown();  // nothing for the last entry
    // The selection moves along with its group: L, A, Drei becomes L, Drei, A and then Drei, L, A,
    // so index 2 ends at 0.
    groups.MoveGroupUp();
    groups.MoveGroupUp();
    EXPECT_EQ(groups.entries(), (std::vector<std::string>{"Drei", "L", "A"}));
    EXPECT_EQ(groups.selectedIndex(), 0);
    EXPECT_FALSE(groups.MenuState().moveUpEnabled);
    ASSERT_TRUE(groups.WriteOrderFile());
    // Locked groups are written too; otherwise L would lose its place between the user's groups.
    EXPECT_EQ(Scratch::read(g.folders.user / "CBGroupList.dat"), "Drei\r\nL\r\nA\r\n");

    // A locked group can be neither renamed nor removed.
    ASSERT_TRUE(groups.SelectGroup(1));
    EXPECT_FALSE(groups.MenuState().renameEnabled);
    EXPECT_FALSE(groups.RemoveGroup());
    EXPECT_TRUE(fs::exists(g.folders.data / "L.grp"));

    // Removing the selected last group selects the new last group.
    ASSERT_TRUE(groups.SelectGroup(2));
    ASSERT_TRUE(groups.RemoveGroup());
    EXPECT_FALSE(fs::exists(g.folders.user / "A.grp"));
    EXPECT_EQ(groups.entries(), (std::vector<std::string>{"Drei", "L"}));
    // Index 2 no longer exists, so the selection drops to 1, which is L, and its records are
    // loaded too.
    EXPECT_EQ(groups.selectedIndex(), 1);
    EXPECT_EQ(groups.records()[0].ToolPath, "l");
}

TEST(GroupList, DeployAndCheckOut) {
    Groups g;
    g.group(g.folders.user, "Team", "t");
    ButtonGroups groups(g.folders);
    groups.BuildList(0);
    ASSERT_TRUE(groups.LoadBtns());
    // Again without the flag: deploying must save the records before it moves the file.
    groups.records()[1].ToolPath = "saved before the move";

    ASSERT_EQ(groups.DeployGroup(), DeployResult::Done);
    EXPECT_FALSE(groups.userBtnList());
    EXPECT_TRUE(groups.showLockSign());
    EXPECT_FALSE(fs::exists(g.folders.user / "Team.grp"));
    ButtonRecords deployed;
    ASSERT_TRUE(ReadGroupFile(g.folders.data / "Team.grp", deployed));
    EXPECT_EQ(deployed[1].ToolPath, "saved before the move");
    // The group is locked by now, so there is nothing left to deploy.
    EXPECT_EQ(groups.DeployGroup(), DeployResult::NotApplicable);

    ASSERT_EQ(groups.CheckOutGroup(), DeployResult::Done);
    EXPECT_TRUE(groups.userBtnList());
    EXPECT_TRUE(fs::exists(g.folders.user / "Team.grp"));

    // A failed move (a locked group of that name is in the way) leaves the group a user group.
    g.group(g.folders.data, "Team", "other");
    std::string error;
    // The move must not overwrite the locked file. The list and the loaded path have to stay as
    // they were, or later saves would go to the wrong file.
    EXPECT_EQ(groups.DeployGroup(&error), DeployResult::MoveFailed);
    EXPECT_TRUE(groups.userBtnList());
    EXPECT_EQ(groups.loadedGroupFile(), g.folders.user / "Team.grp");
    ButtonRecords untouched;
    ASSERT_TRUE(ReadGroupFile(g.folders.data / "Team.grp", untouched));
    EXPECT_EQ(untouched[0].ToolPath, "other");
}

TEST(GroupList, DeployNeedsWriteAccess) {
    // Permission bits do not hold root back, so the folder below would stay writable and the test
    // would fail.
    if (::geteuid() == 0) GTEST_SKIP() << "root can write everywhere";
    Groups g;
    g.group(g.folders.user, "Team", "t");
    ButtonGroups groups(g.folders);
    groups.BuildList(0);
    ASSERT_TRUE(groups.LoadBtns());
    // Reading and entering stay allowed; only the write right is missing, so the result must be
    // NoWriteAccess and not MoveFailed.
    fs::permissions(g.folders.data, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(groups.DeployGroup(), DeployResult::NoWriteAccess);
    EXPECT_TRUE(groups.userBtnList());
    EXPECT_TRUE(fs::exists(g.folders.user / "Team.grp"));
    // The checks before this are EXPECTs, so the write right is given back even when one of them
    // fails.
    fs::permissions(g.folders.data, fs::perms::owner_all);
}

TEST(GroupList, ButtonLooks) {
    Scratch scratch;
    const fs::path prog = scratch.path("prog");
    scratch.write("prog/Tools/M.CATScript", "x");
    scratch.write("prog/Tools/M.bmp", "BM");
    scratch.write("prog/Tools/M.png", "x");
    // A button is raised, not flat, when it has no target or its target is gone, and then shows no
    // hint even if the record has one. An empty icon path gives the shell icon, but a path to a
    // missing bitmap or to a png gives no picture at all.
    struct Case {
        TBtnRecord record;
        ButtonPicture picture;
        bool flat;
        std::string hint;
    } cases[] = {
        {{}, ButtonPicture::EmptyButton, false, ""},
        {{"<RelPath>Tools/Gone.CATScript", "", "", "tip"}, ButtonPicture::SadButton, false, ""},
        {{"HTTPS://example.org", "", "", "web"}, ButtonPicture::WebButton, true, "web"},
        {{"c:Plane", "", "", ""}, ButtonPicture::CatiaButton, true, ""},
        {{"C:Plane", "", "", ""}, ButtonPicture::CatiaButton, true, ""},
        {{"<RelPath>Tools/M.CATScript", "", "", "M"}, ButtonPicture::ShellIcon, true, "M"},
        {{"<RelPath>Tools/M.CATScript", "<RelPath>Tools/M.bmp", "", "M"},
         ButtonPicture::IconFile,
         true,
         "M"},
        {{"<RelPath>Tools/M.CATScript", "<RelPath>Tools/M.png", "", ""},
         ButtonPicture::None,
         true,
         ""},
        {{"<RelPath>Tools/M.CATScript", "<RelPath>Tools/Gone.bmp", "", ""},
         ButtonPicture::None,
         true,
         ""},
    };
    for (const Case& c : cases) {
        ButtonLook look = LookOf(c.record, prog);
        EXPECT_EQ(look.picture, c.picture) << c.record.ToolPath << " " << c.record.IconPath;
        EXPECT_EQ(look.flat, c.flat) << c.record.ToolPath;
        EXPECT_EQ(look.hint, c.hint) << c.record.ToolPath;
    }
    // Case 6 is the one with M.bmp; a row put in before it needs a new index here. The placeholder
    // must come back as a full path.
    EXPECT_EQ(LookOf(cases[6].record, prog).iconFile, (prog / "Tools/M.bmp").string());
}

#ifdef LAUNCHER_DATA_DIR
// Built only where the build defines the data folder. It holds the shipped files to the code that
// reads them.
TEST(ShippedData, ClientIniAndLockedGroup) {
    const fs::path data = LAUNCHER_DATA_DIR;
    // Compared byte for byte, so a change to the default text needs the same change in the shipped
    // file.
    EXPECT_EQ(Scratch::read(data / "Client.ini"), DefaultClientIniText());
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(data / "Tessa Tools.grp", lines));
    EXPECT_EQ(lines.size(), 120u);
    ButtonRecords records;
    ASSERT_TRUE(ReadGroupFile(data / "Tessa Tools.grp", records));
    EXPECT_EQ(records[0],
              (TBtnRecord{"<RelPath>Tools/Slotmark.CATScript", "<RelPath>Tools/Slotmark.bmp",
                          "<RelPath>Tools/Slotmark.txt", "Slotmark"}));
    EXPECT_EQ(records[1].ToolPath, "<RelPath>Tools/Purgeon.CATScript");
    EXPECT_EQ(records[5],
              (TBtnRecord{"<RelPath>Tools/Cartouchier.CATScript", "<RelPath>Tools/Cartouchier.bmp",
                          "<RelPath>Tools/Cartouchier.txt", "Cartouchier"}));
    // The suite's help document, which its macro's button opens.
    EXPECT_EQ(records[17],
              (TBtnRecord{"<RelPath>Tools/Tessa_Help.CATScript", "<RelPath>Tools/Tessa_Help.bmp",
                          "<RelPath>Tools/Tessa_Help.pdf", "Tessa Help"}));
    EXPECT_EQ(records[19], TBtnRecord{});
    // The user folder does not exist, and the program folder is the parent of the data folder.
    GroupFolders folders{data / "none", data, data.parent_path()};
    ButtonGroups groups(folders);
    // BuildList was not called, so the name cannot count as taken; this checks only that its
    // characters are allowed.
    EXPECT_EQ(groups.CheckName("Tessa Tools"), NameCheck::Ok);
}
#endif
