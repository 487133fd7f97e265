// What the main window derives from the grid without a window: row commands, search, details
// texts, the text export, the start mode, the settings file and the record index.
#include <gtest/gtest.h>

#include "bom/details.h"
#include "bom/grid_rules.h"
#include "bom/record_index.h"
#include "bom/start_up.h"
#include "bom/thumbnails.h"
#include "bom_test_util.h"

using namespace bom;
using namespace bom::test;
using testing_support::Scratch;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// A grid row from its cells 0 to 13 given as one ";" record.
BomGrid gridOf(const Strings& records) {
    // Cell 0 is the image key, 1 the level, 2 the quantity, 3 the mirror mark, 4 the name, 9 to 11
    // the 2D, 3D and C marks, and 13 the tail with markers such as [*P] and the [ROW-ID] key.
    // Tests that count rows rely on the records keeping their order.
    BomGrid grid;
    for (const auto& record : records)
        grid.appendRow(splitRecord(record));
    return grid;
}

}  // namespace

TEST(RowRules, SelectionTable) {
    // One table over the facts that decide: lock, product, the 2D/3D/C marks, "[Removed]", row 0
    // with the mirrored viewer beside the BOM.
    struct Case {
        const char* what;
        // Filled by position: locked, the 2D, 3D and C cells, the tail, whether it is row 0, and
        // whether SolidscopeM is there. The two flags at the end are easy to swap.
        RowFacts facts;
        RowCommands expected;
    };
    // Builds an expectation from pointers to the flags that should be on. Flags that are not named
    // keep their default, so the table relies on a new RowCommands having them off.
    auto commands = [](std::initializer_list<bool RowCommands::*> enabled) {
        RowCommands c;
        for (auto member : enabled)
            c.*member = true;
        return c;
    };
    using C = RowCommands;
    // These five are on in every case of the table but the removed part, which is why that case is
    // built with commands() and not with().
    const std::initializer_list<bool C::*> menus = {&C::details, &C::image, &C::comment,
                                                    &C::drawing, &C::data3D};
    auto with = [&](std::initializer_list<bool C::*> extra) {
        RowCommands c = commands(menus);
        for (auto member : extra)
            c.*member = true;
        return c;
    };
    // The [*P] marker in the tail is what tells a product from a part; no other fact in the table
    // does.
    const std::string part = "[ROW-ID2]";
    const std::string product = "[*P][ROW-ID3]";
    // Pairs of cases show the rules. The lock takes away what edits but leaves showing and the
    // buttons. Parts get modifyValues and removePart, products get mergeProduct unless they are
    // row 0. An existing comment swaps addComment for showEditComment and removeComment, while a
    // drawing keeps addReplaceDrawing and gains removeDrawing. In row 0 SolidscopeM turns button3D
    // on even with an empty 3D cell.
    Case cases[] = {
        {"locked part, nothing", {true, "", "", "", part, false, false}, with({})},
        {"unlocked part, nothing",
         {false, "", "", "", part, false, false},
         with({&C::modifyValues, &C::removePart, &C::addReplaceDrawing, &C::addReplace3DData,
               &C::addComment})},
        {"unlocked product",
         {false, "", "", "", product, false, false},
         with({&C::mergeProduct, &C::addReplaceDrawing, &C::addReplace3DData, &C::addComment})},
        {"locked product", {true, "", "", "", product, false, false}, with({})},
        {"locked part with 2D, 3D and comment (small x counts)",
         {true, "x", "X", "X", part, false, false},
         with({&C::showDrawing, &C::button2D, &C::show3DData, &C::button3D, &C::showEditComment,
               &C::buttonComment})},
        {"unlocked part with 2D, 3D and comment",
         {false, "X", "X", "X", part, false, false},
         with({&C::modifyValues, &C::removePart, &C::addReplaceDrawing, &C::addReplace3DData,
               &C::showDrawing, &C::button2D, &C::removeDrawing, &C::show3DData, &C::button3D,
               &C::remove3DData, &C::showEditComment, &C::buttonComment, &C::removeComment})},
        {"removed unlocked part with a drawing",
         {false, "X", "", "", part + "[Removed]", false, false},
         commands({&C::addReplaceDrawing, &C::addReplace3DData, &C::addComment, &C::showDrawing,
                   &C::button2D, &C::removeDrawing})},
        {"row 0 unlocked product with SolidscopeM",
         {false, "", "", "", product, true, true},
         with({&C::addReplaceDrawing, &C::addReplace3DData, &C::addComment, &C::button3D})},
        {"row 0 without SolidscopeM",
         {false, "", "", "", product, true, false},
         with({&C::addReplaceDrawing, &C::addReplace3DData, &C::addComment})},
    };
    // Whole structs are compared, so a command that is on without being listed fails as well as
    // one that is missing.
    for (const Case& c : cases)
        EXPECT_EQ(rowCommands(c.facts), c.expected) << c.what;
}

// Whether a search is a repeat depends on comparing the text with the last one. A new word starts
// at row 1, so "Bracket Top" in row 0 is not found; the same word goes on behind the current row.
// From row 2 the repeat passes "Gehäuse" in row 3 and stops at row 4.
TEST(Search, RepeatNoWrapAndNeverRowZeroForANewWord) {
    BomGrid grid =
        gridOf({"t;0;;;Bracket Top;;;;;;;; ;[*P][ROW-ID1]", "a;1;;;Plate;;;;;;;; ;[ROW-ID2]",
                "b;1;;;bracket left;;;;;;;; ;[ROW-ID3]", "c;1;;;Gehäuse;;;;;;;; ;[ROW-ID4]",
                "d;1;;;BRACKET right;;;;;;;; ;[ROW-ID5]"});
    struct Case {
        const char* text;
        // The word of the previous search; empty means there was none.
        const char* last;
        size_t current;
        // No value means nothing was found, which keeps that result apart from row 0.
        std::optional<size_t> found;
    } cases[] = {
        {"bracket", "", 0, 2},         // a new word starts after row 0, letter case ignored
        {"bracket", "", 4, 2},         // ... wherever the current row is
        {"bracket", "bracket", 2, 4},  // the same word again: the next match
        {"bracket", "bracket", 4, std::nullopt},  // after the last: no wrap
        {"GEHÄUSE", "", 0, 3},                    // letter case of umlauts too
        {"", "", 0, std::nullopt},
        {"missing", "", 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(searchRow(grid, c.text, c.last, c.current), c.found)
            << c.text << " from " << c.current;
}

// The dot becomes a comma throughout the row, not just in numbers: the level "..1" turns into
// ",,1", and the position matrix in the tail changes too. The dots in the headers, as in "Qty.",
// stay.
TEST(TextExport, CellsSeparatorsDecimalCommaAndTail) {
    BomGrid grid =
        gridOf({"p;..1;3;X;Plate;;37.5 (12.5);Steel;7.85;X;;; ;[ROW-ID2][PosMatx1.5;2;3]"});
    Strings headers(kHeaders.begin(), kHeaders.end());
    Strings lines = textExportLines(headers, grid);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              " Image; Level; Qty.; M; Part/Product; Wt./Product.; Wt./Part; Material;Density;2D;"
              "3D; C; Hint;");
    // The line ends with ";" behind the tail, which has no header of its own. The ";" inside
    // [PosMatx...] are not escaped, so splitting this line at ";" cuts the tail into several
    // pieces.
    EXPECT_EQ(lines[1], "p;,,1;3;X;Plate;;37,5 (12,5);Steel;7,85;X;;; ;[ROW-ID2][PosMatx1,5;2;3];");
}

// A quantity such as "3/6" holds two counts: 3 in the directly belonging product and 6 in the
// whole structure. The level in cell 1 decides which row is named as that product.
TEST(Details, MultiLevelTexts) {
    // Top, sub-product A (level 1) holding a part 3/6 times, and a part 1/1 right under the top.
    BomGrid grid = gridOf({
        "t;0;;;Top;0;;;;;;; ;[*P][ROW-ID1]",
        "a;.1;1/1;;A;0;;;;;;; ;[*P][ROW-ID2]",
        "p;..2;3/6;;Bolt;;1;;;;;; ;[ROW-ID3]",
        "q;.1;1/1;;Plate;;1;;;;;; ;[ROW-ID4]",
        "s;..2;2/2;;Sub;0;;;;;;; ;[*P][ROW-ID5]",
    });
    // The top product has no parent, so its own name stands in the first text and the overall text
    // stays empty.
    DetailsTexts top = detailsOf(grid, 0, View::MultiLevel);
    EXPECT_EQ(top.kind, "Product:");
    EXPECT_EQ(top.inParent, "Top Product --->    Top");
    EXPECT_EQ(top.overall, "");

    // Bolt is on level 2, so the level 1 row above it, A, is named as its product, while the
    // overall count names the top.
    DetailsTexts bolt = detailsOf(grid, 2, View::MultiLevel);
    EXPECT_EQ(bolt.kind, "Part:");
    EXPECT_EQ(bolt.name, " Bolt");
    EXPECT_EQ(bolt.inParent,
              "3  times at this specific position, in its belonging Product --->    A");
    EXPECT_EQ(bolt.overall, "6  times in the overall structure --->    Top");

    // Plate is on level 1 and so belongs to Top, although A and Bolt stand between them. A count
    // of 1 switches the wording to "time".
    DetailsTexts plate = detailsOf(grid, 3, View::MultiLevel);
    EXPECT_EQ(plate.inParent,
              "1  time at this specific position, in its belonging Product --->    Top");
    EXPECT_EQ(plate.overall, "1  time in the overall structure --->    Top");

    // A product whose parent one level up is missing: the top product is named.
    DetailsTexts sub = detailsOf(
        gridOf({"t;0;;;Top;0;;;;;;; ;[*P][ROW-ID1]", "s;..2;2/2;;Sub;0;;;;;;; ;[*P][ROW-ID5]"}), 1,
        View::MultiLevel);
    // Products get another wording than parts, with their own level in brackets. The count is the
    // first number of "2/2".
    EXPECT_EQ(sub.inParent, "2  times in its directly belonging Product (level 2)  --->    Top");
}

// Single-level rows have no level and just one count. The top row is left out of the sums: Bolt,
// Plate and Odd are 3 different parts, and 2 + 3 makes 5 in total, since the empty quantity of Odd
// adds nothing.
TEST(Details, SingleLevelTextsAndSummary) {
    BomGrid grid = gridOf({
        "t;;;;Top;0;;;;;;; ;[*P][ROW-ID1]",
        "s;;1;;Sub;0;;;;;;; ;[*P][ROW-ID2]",
        "a;;2;;Bolt;;1;;;;;; ;[ROW-ID3]",
        "b;;3;;Plate;;1;;;;;; ;[ROW-ID4]",
        "c;;;;Odd;;1;;;;;; ;[ROW-ID5]",
    });
    auto summary = productSummary(grid, View::SingleLevel);
    // The summary is optional and is dereferenced below, so the test must stop here when it is
    // empty.
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->different,
              "Product contains 3 different part/s and 1 different subproduct/s");
    EXPECT_EQ(summary->total,
              "Product contains 5 part/s and 1 subproduct/s in total (including multiple usage)");
    EXPECT_EQ(summary->occurrenceLine(),
              summary->total + " - Double click products or parts to get more details.");
    EXPECT_FALSE(productSummary(grid, View::MultiLevel));

    // For the top row the two detail texts are the two summary lines, so a change of the summary
    // wording shows up here too.
    DetailsTexts top = detailsOf(grid, 0, View::SingleLevel);
    EXPECT_EQ(top.inParent, summary->different);
    EXPECT_EQ(top.overall, summary->total);
    // There is no parent to name in this view, so the first text is empty and the quantity cell
    // gives the overall count.
    DetailsTexts plate = detailsOf(grid, 3, View::SingleLevel);
    EXPECT_EQ(plate.inParent, "");
    EXPECT_EQ(plate.overall, "3  times in the overall structure --->    Top");
    EXPECT_EQ(detailsOf(grid, 1, View::SingleLevel).overall,
              "1  time in the overall structure --->    Top");
}

// The outcome depends on which files exist, so the files are written first. gone.bom and
// prog/Strukton.bom are deliberately not created.
TEST(StartUp, ModeTable) {
    Scratch scratch;
    fs::path exportFile = scratch.write("-BOMtemp/Strukton.dat", "BOM\r\n");
    fs::path bom = scratch.write("c/box.bom", "x");
    fs::path program = scratch.write("prog/Strukton", "");
    fs::path copy = scratch.write("c/box", "");  // a copy of Strukton named like its container
    const std::string ex = exportFile.string(), box = bom.string(),
                      gone = scratch.path("gone.bom").string();
    // The path expected when no existing file is given as argument: it lies beside the program and
    // has its name, whether or not the file exists.
    const fs::path own = program.parent_path() / "Strukton.bom";
    struct Case {
        const char* what;
        Strings arguments;
        std::string regKey;
        bool multiBom;
        fs::path programPath;
        // The columns stand in the order of the checks in the loop below. The registry key
        // "Struktonview" counts only together with "macrostart": the container case has the key
        // and multiBom set, yet gets neither that mode nor the multi-level view. With the key
        // "Strukton", multiBom has no effect either. An empty export path still means a new
        // project, but nothing is built, and in Struktonview the program ends at once.
        bool struktonview, endAtOnce, multi, newProject, buildExport, openAtStart;
        fs::path openWithoutDialog;
    } cases[] = {
        // clang-format off
        //what                          arguments           regKey          multiBom  program  view   end    multi  new    build  open   without dialog
        {"bare",                       {},                 "",             false,    program, false, false, false, false, false, false, own},
        {"macro start",                {ex, "macrostart"}, "Strukton",     true,     program, false, false, false, true,  true,  false, exportFile},
        {"Struktonview single",        {ex, "macrostart"}, "Struktonview", false,    program, true,  false, false, true,  true,  false, exportFile},
        {"Struktonview multi",         {ex, "macrostart"}, "Struktonview", true,     program, true,  false, true,  true,  true,  false, exportFile},
        {"Struktonview, no export",    {"", "macrostart"}, "Struktonview", true,     program, true,  true,  true,  true,  false, false, own},
        {"container",                  {box},              "Struktonview", true,     program, false, false, false, false, false, true,  bom},
        {"missing container",          {gone},             "",             false,    program, false, false, false, false, false, true,  own},
        {"own container beside",       {},                 "",             false,    copy,    false, false, false, false, false, true,  bom},
        {"macro start, own container", {ex, "macrostart"}, "",             false,    copy,    false, false, false, true,  true,  true,  exportFile},
        // clang-format on
    };
    for (const Case& c : cases) {
        StartPlan plan = planStart({c.arguments, c.regKey, c.multiBom, c.programPath});
        EXPECT_EQ(plan.struktonview, c.struktonview) << c.what;
        EXPECT_EQ(plan.endAtOnce, c.endAtOnce) << c.what;
        // The table stores the view as a bool; false stands for a view other than MultiLevel.
        EXPECT_EQ(plan.view == View::MultiLevel, c.multi) << c.what;
        EXPECT_EQ(plan.newProject, c.newProject) << c.what;
        EXPECT_EQ(plan.buildExport, c.buildExport) << c.what;
        EXPECT_EQ(plan.openAtStart, c.openAtStart) << c.what;
        // This function sees just the arguments and the program path, so registry key and multiBom
        // cannot change its answer.
        EXPECT_EQ(containerWithoutDialog(c.arguments, c.programPath), c.openWithoutDialog)
            << c.what;
    }
    // The folder of the plan is the one that holds the export file, here -BOMtemp.
    EXPECT_EQ(planStart({{exportFile.string(), "macrostart"}, "", false, program}).folder,
              exportFile.parent_path());
}

TEST(StartUp, SettingsFileRoundTripKeepsOtherLines) {
    Scratch scratch;
    fs::path file = scratch.path("appdata/Strukton/strukton.ini");
    // Nothing has been written yet, so reading a missing file must give the defaults and not fail.
    StruktonSettings defaults = readStruktonSettings(file);
    EXPECT_EQ(defaults.width, 1024);
    EXPECT_EQ(defaults.height, 700);
    EXPECT_FALSE(defaults.doColumnsWidth);
    EXPECT_EQ(defaults.compareWidth, 745);
    EXPECT_EQ(defaults.compareHeight, 460);

    StruktonSettings s;
    s.width = 1200;
    s.height = 800;
    s.doColumnsWidth = true;
    // Different values per column make a mix-up of two columns visible in the comparison below.
    for (size_t i = 0; i < s.columns.size(); ++i)
        s.columns[i] = 10 + static_cast<int>(i);
    s.compareWidth = 900;
    s.compareHeight = 500;
    s.compareDoColumnsWidth = true;
    s.compareColumns = {50, 60, 70, 80};
    // The folders appdata/Strukton do not exist before this call, so writing has to create them.
    ASSERT_TRUE(writeStruktonSettings(file, s));
    std::string text = Scratch::read(file);
    EXPECT_NE(text.find("[WindowSize]\r\nHeight=800\r\nWidth=1200\r\n"), std::string::npos);
    // The value 20 belongs to entry 10 (10 + 10), so the number in the key is not the array index
    // here, whereas the compare columns start with Column0 for entry 0.
    EXPECT_NE(text.find("Column11=20\r\n"), std::string::npos);
    EXPECT_NE(text.find("[CompareColumnsWidth]\r\nColumn0=50\r\n"), std::string::npos);

    // A foreign section is put in front to see that reading skips it and writing keeps it.
    scratch.write("appdata/Strukton/strukton.ini", "[Mine]\r\nx=1\r\n" + text);
    StruktonSettings read = readStruktonSettings(file);
    EXPECT_EQ(read.width, 1200);
    EXPECT_EQ(read.columns, s.columns);
    EXPECT_EQ(read.compareColumns, s.compareColumns);
    EXPECT_TRUE(read.compareDoColumnsWidth);
    ASSERT_TRUE(writeStruktonSettings(file, read));
    // rfind with start 0 can match only at the beginning, so 0 means the foreign lines are still
    // first.
    EXPECT_EQ(Scratch::read(file).rfind("[Mine]\r\nx=1\r\n", 0), 0u);
}

// The index must give the same answers as a fresh scan after each kind of edit. Edits go through
// the session, which changes the records and the index together.
TEST(RecordIndex, KeptCurrentByEditsAndAgreesWithAScan) {
    Strings records = {
        "BOM",
        part("p", 1, "P*IPTop.1[ZID1]", "1", "1") + "[~Hidden]",
        part("p", 1, "P*IPTop.1[ZID1]", "1", "2"),
        part("p", 1, "P*IPTop.1[ZID1]", "1", "3", "X") + "[~Hidden]",
        part("q", 1, "P*IPTop.1[ZID12]", "1", "12") + "[~Hidden]",
    };
    BomSession session;
    session.records.lines = records;
    // Assigning the lines directly does not pass through the session's edit methods, so the index
    // has to be built by hand once.
    session.index.rebuild(records);
    // Compares the kept index with one built anew and with the plain scan over the current lines.
    // A key that has been removed stays in the list, so both sides must also agree on what is not
    // found.
    auto check = [&](const char* when) {
        RecordIndex fresh(session.records.lines);
        for (const std::string key : {"[ROW-ID1]", "[ROW-ID2]", "[ROW-ID3]", "[ROW-ID12]"}) {
            EXPECT_EQ(session.index.lineOfRowKey(key), fresh.lineOfRowKey(key)) << when << key;
            EXPECT_EQ(session.index.showsHiddenMark(key + "[~Hidden]"),
                      showsHiddenMark(key + "[~Hidden]", session.records.lines))
                << when << key;
        }
    };
    EXPECT_EQ(session.index.lineOfRowKey("[ROW-ID1]"), 1u);
    EXPECT_EQ(session.index.lineOfRowKey("[ROW-ID12]"), 4u);  // not the line of ROW-ID1
    EXPECT_FALSE(session.index.showsHiddenMark("[ROW-ID1][~Hidden]"));
    EXPECT_TRUE(session.index.showsHiddenMark("[ROW-ID3][~Hidden]"));
    EXPECT_TRUE(session.index.showsHiddenMark("[ROW-ID12][~Hidden]"));  // another parent
    EXPECT_FALSE(session.index.showsHiddenMark("[ROW-ID12]"));
    check("built");

    session.replaceRecord(2, std::string(session.records.lines[2]) + "[~Hidden]");  // toggle
    EXPECT_TRUE(session.index.showsHiddenMark("[ROW-ID1][~Hidden]"));
    check("toggled");
    // The new text changes the parent from "P*IPTop.1" to "R*IPTop.1", so the index must move the
    // record out of its old group.
    session.replaceRecord(1, part("p", 1, "R*IPTop.1[ZID1]", "1", "1") + "[~Hidden]");  // rename
    check("renamed");
    session.removeRecord(1);
    EXPECT_EQ(session.index.lineOfRowKey("[ROW-ID1]"), 0u);
    // The lines behind the removed one move up: ROW-ID12 goes from 4 to 3.
    EXPECT_EQ(session.index.lineOfRowKey("[ROW-ID12]"), 3u);
    check("removed");
    session.insertRecord(1, part("p", 1, "P*IPTop.1[ZID1]", "1", "7"));
    EXPECT_EQ(session.index.lineOfRowKey("[ROW-ID7]"), 1u);
    // The inserted record is a visible instance of the same part, so ROW-ID2 loses the mark it
    // would have had.
    EXPECT_FALSE(session.index.showsHiddenMark("[ROW-ID2][~Hidden]"));
    check("inserted");
    // The same key in two lines: the last one counts.
    session.insertRecord(5, part("z", 1, "Z*IPTop.1[ZID1]", "1", "7"));
    EXPECT_EQ(session.index.lineOfRowKey("[ROW-ID7]"), 5u);
    check("repeated key");
    session.insertRecord(1, part("y", 1, "Y*IPTop.1[ZID1]", "1", "7"));
    // Inserting at 1 pushes the other two to 2 and 6, and the last one still wins.
    EXPECT_EQ(session.index.lineOfRowKey("[ROW-ID7]"), 6u);
    check("key in three lines");
    // Removing the winning line must bring back the next one above it, so the index has to know
    // the earlier lines of a key too: 6, then 2, then 1, then none.
    session.removeRecord(6);
    EXPECT_EQ(session.index.lineOfRowKey("[ROW-ID7]"), 2u);
    session.removeRecord(2);
    EXPECT_EQ(session.index.lineOfRowKey("[ROW-ID7]"), 1u);
    session.removeRecord(1);
    EXPECT_EQ(session.index.lineOfRowKey("[ROW-ID7]"), 0u);
    check("repeated key removed");
}
