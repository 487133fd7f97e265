/*
 * Runs the build steps of a bill of materials on small hand-written record lists and compares the
 * resulting grid cells, header, record list and flag file with fixed texts. Most tests make a list
 * with a header line first, let buildFolder run the whole build into a Built, and then read
 * columns, session and outcome from it. Others call a single step directly on a grid or a list of
 * lines, which shows what that step does without the rest of the build. Multi-level and
 * single-level views get separate expectations, since the first keeps the tree and the second
 * folds equal parts into one row.
 */
#include "bom/steps.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bom_test_util.h"
#include "myfunctions/fields.h"

using namespace bom;
using namespace bom::test;
using Strings = std::vector<std::string>;

namespace {

// Top with products A (bolt four times) and B (bolt twice).
Strings fourAndTwo() {
    // The second argument is the level, and the text after "*IP" repeats the parent's full name
    // with its instance tail, so the two must match. Equal parts are repeated records that differ
    // just in their row number; quantities come from counting them.
    return {"BOM1",
            product("top", 0, "Top.1[ZID1]*IP", "1"),
            product("a", 1, "A.1[ZID2]*IPTop.1[ZID1]", "2"),
            part("p", 2, "4711-001+A01+Bolt+X*IPA.1[ZID2]", "12.5", "3"),
            part("p", 2, "4711-001+A01+Bolt+X*IPA.1[ZID2]", "12.5", "4"),
            part("p", 2, "4711-001+A01+Bolt+X*IPA.1[ZID2]", "12.5", "5"),
            part("p", 2, "4711-001+A01+Bolt+X*IPA.1[ZID2]", "12.5", "6"),
            product("b", 1, "B.1[ZID7]*IPTop.1[ZID1]", "7"),
            part("p", 2, "4711-001+A01+Bolt+X*IPB.1[ZID7]", "12.5", "8"),
            part("p", 2, "4711-001+A01+Bolt+X*IPB.1[ZID7]", "12.5", "9")};
}

}  // namespace

TEST(Quantities, MultiLevelCountsInParentAndOverall) {
    Built built;
    buildFolder(built, fourAndTwo(), View::MultiLevel, "");
    ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
    EXPECT_EQ(built.column(FieldName),
              (Strings{"Top", "A", "4711-001+A01+Bolt+X", "B", "4711-001+A01+Bolt+X"}));
    // "4/6" reads as four bolts under this parent out of six in the whole tree. The bolt under B
    // shows the same overall six with its own two.
    EXPECT_EQ(built.column(FieldQuantity), (Strings{"", "1/1", "4/6", "1/1", "2/6"}));
    // The sum for the row comes first and the weight of one piece follows in brackets: 4 x 12.5 =
    // 50 under A and 2 x 12.5 = 25 under B. The products then carry these sums up, 50 + 25 = 75 at
    // the top.
    EXPECT_EQ(built.column(FieldPartWeight), (Strings{"", "", "50 (12.5)", "", "25 (12.5)"}));
    EXPECT_EQ(built.column(FieldProductWeight), (Strings{"75", "50", "", "25", ""}));
    EXPECT_EQ(built.column(FieldLevel), (Strings{"0", ".1", "..2", ".1", "..2"}));
    EXPECT_EQ(built.session.header.totalWeight, "75 g");
    // The record list is left as it was.
    EXPECT_EQ(built.session.records.lines, fourAndTwo());
}

TEST(Quantities, SingleLevelFoldsToOneRowPerPart) {
    Built built;
    buildFolder(built, fourAndTwo(), View::SingleLevel, "");
    ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
    // Products come before parts here although the bolts lie between A and B in the records. The
    // top row keeps its instance tail, while A and B lose theirs.
    EXPECT_EQ(built.column(FieldName), (Strings{"Top.1[ZID1]", "A", "B", "4711-001+A01+Bolt+X"}));
    EXPECT_EQ(built.column(FieldQuantity), (Strings{"", "1", "1", "6"}));
    // The bracketed product weights are already contained in the 75 of the top row (50 + 25), so
    // adding the column up would count them twice.
    EXPECT_EQ(built.column(FieldProductWeight), (Strings{"75", "(50)*", "(25)*", ""}));
    EXPECT_EQ(built.column(FieldPartWeight), (Strings{"", "", "", "75 (12.5)"}));
    EXPECT_EQ(built.column(FieldLevel), (Strings{"", "", "", ""}));
}

TEST(Quantities, MirroredInstancesAndProductInstances) {
    Strings lines = {"BOM",
                     product("top", 0, "Top.1[ZID1]*IP", "1"),
                     product("s", 1, "Sub.1[ZID2]*IPTop.1[ZID1]", "2"),
                     part("p", 2, "P1*IPSub.1[ZID2]", "1.5", "3"),
                     part("p", 2, "P1*IPSub.1[ZID2]", "1.5", "4", "X"),
                     product("s", 1, "Sub.2[ZID5]*IPTop.1[ZID1]", "5"),
                     part("p", 2, "P1*IPSub.2[ZID5]", "1.5", "6"),
                     part("p", 2, "P1*IPSub.2[ZID5]", "1.5", "7", "X")};
    Built multi;
    buildFolder(multi, lines, View::MultiLevel, "");
    ASSERT_TRUE(multi.outcome.ok) << multi.outcome.error;
    // Each P1 row counts one in its own Sub and two overall. The mirrored P1 is counted apart from
    // the plain one; counted together they would give "2/4". The two Sub instances also stay
    // separate rows, each one of two.
    EXPECT_EQ(multi.column(FieldQuantity), (Strings{"", "1/2", "1/2", "1/2", "1/2", "1/2", "1/2"}));
    EXPECT_EQ(multi.column(FieldMirror), (Strings{"", "", "", "X", "", "", "X"}));

    Built single;
    buildFolder(single, lines, View::SingleLevel, "");
    ASSERT_TRUE(single.outcome.ok) << single.outcome.error;
    // Both Sub instances fold into one row, but P1 stays as two rows because the mirror flag is
    // part of what makes rows equal. Each P1 row then holds two pieces, 2 x 1.5 = 3.
    EXPECT_EQ(single.column(FieldName), (Strings{"Top.1[ZID1]", "Sub", "P1", "P1"}));
    EXPECT_EQ(single.column(FieldMirror), (Strings{"", "", "", "X"}));
    EXPECT_EQ(single.column(FieldQuantity), (Strings{"", "2", "2", "2"}));
    EXPECT_EQ(single.column(FieldPartWeight), (Strings{"", "", "3 (1.5)", "3 (1.5)"}));
}

TEST(Weights, NotAvailableClimbsTwoLevels) {
    Strings lines = {"BOM",
                     product("top", 0, "Top.1[ZID1]*IP", "1"),
                     part("x", 1, "X*IPTop.1[ZID1]", "2", "2"),
                     product("s", 1, "Sub.1[ZID3]*IPTop.1[ZID1]", "3"),
                     product("t", 2, "Deep.1[ZID4]*IPSub.1[ZID3]", "4"),
                     part("y", 3, "Y*IPDeep.1[ZID4]", "n/a", "5"),
                     part("z", 3, "Z*IPDeep.1[ZID4]", "1", "6")};
    // Y has no known weight, so Deep, Sub and Top have none either, although X and Z bring 2 and
    // 1. Both views must agree on this.
    for (View view : {View::MultiLevel, View::SingleLevel}) {
        Built built;
        buildFolder(built, lines, view, "");
        ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
        EXPECT_EQ(built.session.header.totalWeight, "n/a");
        for (size_t r = 0; r < built.grid().rowCount(); ++r) {
            const Cells row = built.grid().row(r);
            if (row[FieldName] == "Y") {
                EXPECT_EQ(row[FieldPartWeight], "n/a");
            }
            if (isProductTail(row[kTagTailCell])) {
                // A substring is enough because the single-level view decorates the weights of
                // sub-products, as in "(50)*".
                EXPECT_TRUE(contains(row[FieldProductWeight], "n/a")) << row[FieldName];
            }
            // An unknown weight is no none-volume product.
            EXPECT_EQ(row[FieldHint], " ") << row[FieldName];
        }
    }
}

TEST(Weights, SumsExactlyAndRoundsOnce) {
    Strings lines = {"BOM", product("top", 0, "Top.1[ZID1]*IP", "1"),
                     part("a", 1, "A*IPTop.1[ZID1]", "0,14", "2"),
                     part("b", 1, "B*IPTop.1[ZID1]", "0.14", "3"),
                     part("c", 1, "C*IPTop.1[ZID1]", "0.14", "4")};
    Built built;
    buildFolder(built, lines, View::MultiLevel, "");
    ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
    // 3 x 0.14 = 0.42 gives "0.4". Rounding each part to 0.1 before adding would give 0.3, so the
    // sum must be kept exact until it is shown.
    EXPECT_EQ(built.session.header.totalWeight, "0.4 g");
    // "," weights build like "." weights and stay "," in the record list.
    EXPECT_EQ(built.column(FieldPartWeight), (Strings{"", "0.14", "0.14", "0.14"}));
    EXPECT_EQ(built.session.records.lines[2], lines[2]);
}

TEST(Weights, NoneVolumeHints) {
    Strings lines = {"BOM",
                     product("top", 0, "Top.1[ZID1]*IP", "1"),
                     product("e", 1, "Empty.1[ZID2]*IPTop.1[ZID1]", "2"),
                     part("z", 1, "Zero*IPTop.1[ZID1]", "0", "3"),
                     part("m", 1, "Missing*IPTop.1[ZID1]", "0", "4", "", "#5> Missing Parameter"),
                     part("w", 1, "Heavy*IPTop.1[ZID1]", "5", "5")};
    Built built;
    buildFolder(built, lines, View::MultiLevel, "");
    ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
    // Empty has no parts below it and Zero weighs 0, so both get the none-volume hint. Missing
    // weighs 0 as well, but the hint it came with is kept and not overwritten.
    EXPECT_EQ(built.column(FieldHint), (Strings{" ", "#0> None volume part", "#0> None volume part",
                                                "#5> Missing Parameter", " "}));
    // The two rows whose hint is a single blank are not counted.
    EXPECT_EQ(built.session.header.hintCount, 3);
    // The product's hint lasts in the record list; the part's does not.
    const Strings kept = built.session.records.lines.strings();
    EXPECT_EQ(MyFunctions::GetField(kept[2], FieldHint), "#0> None volume part");
    EXPECT_EQ(MyFunctions::GetField(kept[3], FieldHint), " ");
    // Writing the hint into the product's record must leave its tag and row number in place.
    EXPECT_EQ(MyFunctions::GetField(kept[2], 13), "[*P][ROW-ID2]");

    Built hidden;
    // With the last argument true, the none-volume rows Empty and Zero are dropped from the grid.
    // Missing stays in spite of its weight 0, because it carries a different hint. The record list
    // keeps its full length.
    buildFolder(hidden, lines, View::MultiLevel, "", true);
    ASSERT_TRUE(hidden.outcome.ok);
    EXPECT_EQ(hidden.column(FieldName), (Strings{"Top", "Missing", "Heavy"}));
    EXPECT_EQ(hidden.session.records.lines.size(), lines.size());
}

TEST(Weights, SubProductBeforeItsParent) {
    // The weights 999 and 500 given with the products must be replaced by sums of their parts. Top
    // needs Sub's new weight, so Sub has to be worked out first; otherwise the stale 500 would end
    // up in Top.
    Strings lines = {"BOM", product("top", 0, "Top.1[ZID1]*IP", "1", "999"),
                     product("s", 1, "Sub.1[ZID2]*IPTop.1[ZID1]", "2", "500"),
                     part("p", 2, "P*IPSub.1[ZID2]", "2.25", "3"),
                     part("q", 1, "Q*IPTop.1[ZID1]", "1", "4")};
    Built built;
    buildFolder(built, lines, View::MultiLevel, "");
    ASSERT_TRUE(built.outcome.ok);
    // The exact sums are 2.25 for Sub and 2.25 + 1 = 3.25 for Top. Both are ties and go to the
    // even digit, where rounding halves up would show 2.3 and 3.3.
    EXPECT_EQ(built.column(FieldProductWeight), (Strings{"3.2", "2.2", "", ""}));
}

// Each pair is a left-hand name and its right-hand form: an L after eight characters turns into R,
// a 4 between separators into 5, and so on. Names that fit no rule, the empty one included, come
// back unchanged. In the last pair the three umlauts must count as one character each, or the L
// would not be found in its place.
TEST(Names, LeftRightRules) {
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {
        {"12345678L-123", "12345678R-123"},
        {"12345678+4+01+Bracket", "12345678+5+01+Bracket"},
        {"12345678-4-01", "12345678-5-01"},
        {"123456+01+Plate", "523456+01+Plate"},
        {"1234567.1+x", "1234567.2+x"},
        {"91.45678L-1", "92.45678L-1"},  // the last matching rule alone
        {"short", "short"},
        {"", ""},
        {"ÄÖÜ45678L-1", "ÄÖÜ45678R-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rightHandName(c.name), c.shown) << c.name;
    BomGrid grid;
    // Both rows start with the same name, so the mirror flag alone decides which one is renamed.
    grid.resize(2);
    grid.setCell(0, FieldName, "12345678L-123");
    grid.setCell(1, FieldName, "12345678L-123");
    grid.setCell(0, FieldMirror, "X");
    leftRightRules(grid);
    EXPECT_EQ(grid.cell(0, FieldName), "12345678R-123");
    EXPECT_EQ(grid.cell(1, FieldName), "12345678L-123");
}

TEST(Names, DensityAndLevels) {
    BomGrid grid;
    // Repeats and returns among them: each row shows its own density's result.
    const char* densities[] = {"0.00785", "7.85",  "n/a",  "",      "abc", "0.1", "0.1",
                               "0.002",   "0.002", "7.85", "0.002", "abc", "abc", "0.00785"};
    // Small values are scaled by 1000, 0.00785 to 7.85 and 0.002 to 2, while 0.1 and 7.85 stay as
    // they are. Text that is no number passes through unchanged, as does an empty cell.
    const char* shown[] = {"7.85", "7.85", "n/a",  "",  "abc", "0.1", "0.1",
                           "2",    "2",    "7.85", "2", "abc", "abc", "7.85"};
    for (const char* d : densities) {
        Cells row;
        row[FieldDensity] = d;
        // Levels run 0, 1, 2, 3 and start again, so row 3 has level 3 and is shown with three
        // dots.
        row[FieldLevel] = std::to_string(grid.rowCount() % 4);
        row[FieldQuantity] = "1/1";
        grid.appendRow(row);
    }
    cleanNames(grid, View::MultiLevel);
    for (size_t i = 0; i < grid.rowCount(); ++i)
        EXPECT_EQ(grid.cell(i, FieldDensity), shown[i]);
    EXPECT_EQ(grid.cell(0, FieldLevel), "0");
    EXPECT_EQ(grid.cell(3, FieldLevel), "...3");
    // The top row loses its "1/1" in the multi-level view, whereas the row at level 1 keeps it.
    EXPECT_EQ(grid.cell(0, FieldQuantity), "");
    EXPECT_EQ(grid.cell(1, FieldQuantity), "1/1");
}

TEST(FixUps, TaldorClearsMirrorFlags) {
    // Every record starts with the mirror flag set, so an empty flag afterwards shows that its
    // number pattern matched. The split literals end the \x84 escape before the digits that
    // follow; written in one piece, those digits would be read as part of the escape.
    Strings lines = {"BOM", part("a", 1, "A123456+01+X*IPTop", "1", "1", "X"),
                     part("b", 1, "1234567+01+X*IPTop", "1", "2", "X"),
                     part("c", 1, "12345678-3+01*IPTop", "1", "3", "X"),
                     part("d", 1, "312345+01*IPTop", "1", "4", "X"),
                     part("e", 1, "12345678+01*IPTop", "1", "5", "X"),
                     part("f", 1, "a12+01*IPTop", "1", "6", "X"),
                     // Counted in characters, not bytes.
                     part("g", 1,
                          "1\xC3\x84"
                          "34567+01*IPTop",
                          "1", "7", "X"),
                     part("h", 1,
                          "3\xC3\x84"
                          "345+01*IPTop",
                          "1", "8", "X")};
    Strings fixed = lines;
    EXPECT_TRUE(taldorFixup(fixed, PartNumberRules()));
    // The last two show the counting by character. "1Ä34567" has seven characters and is cleared
    // like "1234567"; its eight bytes would make it look like "12345678", which keeps the flag.
    // "3Ä345" has five characters and keeps its flag; its six bytes would make it look like
    // "312345", which is cleared.
    const char* flags[] = {"", "", "", "", "X", "", "", "X"};
    for (size_t i = 1; i < fixed.size(); ++i) {
        EXPECT_EQ(MyFunctions::GetField(fixed[i], FieldMirror), flags[i - 1]) << lines[i];
        // Setting the flag again must give back the original line, which proves that no other
        // field was touched.
        EXPECT_EQ(MyFunctions::SetField(fixed[i], FieldMirror, "X"), lines[i]);
    }
    EXPECT_EQ(fixed[0], "BOM");
}

TEST(FixUps, MirroringTwiceRestoresEveryFlag) {
    Strings lines = fourAndTwo();
    lines[3] = MyFunctions::SetField(lines[3], FieldMirror, "X");
    Strings mirrored = lines;
    toggleMirrorFlags(mirrored);
    EXPECT_EQ(MyFunctions::GetField(mirrored[3], FieldMirror), "");
    EXPECT_EQ(MyFunctions::GetField(mirrored[4], FieldMirror), "X");
    toggleMirrorFlags(mirrored);
    EXPECT_EQ(mirrored, lines);
    // Unlike the flags, the title is set to the requested side and not toggled: asking for the
    // mirrored form of a name that already has the 5 changes nothing.
    EXPECT_EQ(mirroredTitle("12345678+4+Assy", true), "12345678+5+Assy");
    EXPECT_EQ(mirroredTitle("12345678+5+Assy", false), "12345678+4+Assy");
    EXPECT_EQ(mirroredTitle("12345678+5+Assy", true), "12345678+5+Assy");
}

TEST(VersionCheck, ConflictsAndFlagFile) {
    Strings lines = {"BOM",
                     product("top", 0, "Top.1[ZID1]*IP", "1"),
                     product("s", 1, "Top.2[ZID2]*IPTop.1[ZID1]", "2"),
                     part("a", 2, "4711-001+A01+Bracket+LH*IPTop.2[ZID2]", "1", "3"),
                     part("b", 2, "4711-001+A02+Bracket+LH*IPTop.2[ZID2]", "1", "4"),
                     part("c", 2, "4711-002+A01+Plate+LH*IPTop.2[ZID2]", "1", "5"),
                     part("d", 2, "NoNumberOne*IPTop.2[ZID2]", "1", "6"),
                     part("e", 2, "NoNumberTwo*IPTop.2[ZID2]", "1", "7")};
    Built built;
    buildFolder(built, lines, View::SingleLevel, "");
    ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
    // The two brackets share 4711-001 but differ in A01 and A02, so both are listed. 4711-002
    // occurs in one version, and the names without a part number are not compared with each other.
    EXPECT_EQ(built.session.conflicts.names,
              (Strings{"4711-001+A01+Bracket+LH", "4711-001+A02+Bracket+LH"}));
    // Names and row keys are parallel lists: entry i of one belongs to entry i of the other.
    EXPECT_EQ(built.session.conflicts.rowKeys, (Strings{"[ROW-ID3]", "[ROW-ID4]"}));
    EXPECT_TRUE(built.outcome.versionMismatch);
    auto flag = built.session.folder / files::kVersionMismatch;
    EXPECT_EQ(testing_support::Scratch::read(flag), "true\r\n");

    // Resolving every conflict in the window writes "false" and asks for an update.
    BuildEnvironment environment;
    // The callback stands in for the conflict window and empties the list, as if the user had
    // settled everything.
    environment.resolveConflicts = [](VersionConflicts& c) { c = {}; };
    BuildOutcome again = build(built.session, environment);
    EXPECT_TRUE(again.updateRequested);
    EXPECT_EQ(testing_support::Scratch::read(flag), "false\r\n");

    // A mirrored and a plain use of one part share its number.
    Strings mirrored = {"BOM", product("top", 0, "Top.1[ZID1]*IP", "1"),
                        part("a", 1, "4711-001+A01+Plate+X*IPTop.1[ZID1]", "1", "2"),
                        part("a", 1, "4711-001+A01+Plate+X*IPTop.1[ZID1]", "1", "3", "X")};
    Built second;
    buildFolder(second, mirrored, View::SingleLevel, "");
    // The mirror flag keeps the two uses on separate rows, so both entries are listed although the
    // records carry the same name.
    EXPECT_EQ(second.session.conflicts.names.size(), 2u);

    // The six bolts fold into one row, so a part number used many times is no conflict. The flag
    // file is written in this case too, with "false".
    Built clean;
    buildFolder(clean, fourAndTwo(), View::SingleLevel, "");
    EXPECT_FALSE(clean.outcome.versionMismatch);
    EXPECT_EQ(testing_support::Scratch::read(clean.session.folder / files::kVersionMismatch),
              "false\r\n");
}

// Keys are texts joined by "~": a "~" inside a mirror flag joins keys the way the texts do,
// while the merge compares flag and name joined by ";".
TEST(Quantities, KeysAreComparedAsJoinedTexts) {
    // For record a the flag "X~" and the name "N" join to "X~~N", and for record b "X" and "~N"
    // join to the same text, so each row counts two. Joined by ";" they are "X~;N" and "X;~N",
    // which differ, so the rows are not merged.
    BomGrid grid;
    Lines lines = {"BOM", part("a", 1, "N*IPp", "1", "1", "X~"),
                   part("b", 1, "~N*IPp", "1", "2", "X")};
    fillGrid(grid, lines);
    quantities(grid, lines);
    EXPECT_EQ(grid.cell(0, FieldQuantity), "2/2");
    EXPECT_EQ(grid.cell(1, FieldQuantity), "2/2");
    EXPECT_EQ(grid.cell(0, FieldPartWeight), "2 (1)");
    EXPECT_EQ(lines.size(), 3u);
}

TEST(Fill, EveryHintCellButASingleBlankCounts) {
    BomGrid grid;
    Lines lines = {"BOM", product("t", 0, "T.1[ZID1]*IP", "1", "n/a"),
                   part("a", 1, "A*IPT.1[ZID1]", "1", "2", "", ""),
                   part("b", 1, "B*IPT.1[ZID1]", "1", "3", "", "  "),
                   part("c", 1, "C*IPT.1[ZID1]", "1", "4", "", " ")};
    // The header line gives no grid row, so five lines make four rows. An empty hint and one of
    // two blanks are counted, a single blank is not. The total is the top product's own "n/a"; the
    // parts weighing 1 each are not summed in this step.
    FillResult filled = fillGrid(grid, lines);
    EXPECT_EQ(grid.rowCount(), 4u);
    EXPECT_EQ(filled.hintCount, 2);
    EXPECT_EQ(filled.totalWeight, "n/a");
}

TEST(VersionCheck, ProductsNeverAndUnresolvedConflictsStayTrue) {
    Strings lines = {"BOM",
                     product("top", 0, "4711-001+A01+Top.1[ZID1]*IP", "1"),
                     product("s", 1, "4711-001+A02+Sub.1[ZID2]*IP4711-001+A01+Top.1[ZID1]", "2"),
                     part("a", 2, "4712-001+A01+Plate*IP4711-001+A02+Sub.1[ZID2]", "1", "3"),
                     part("b", 2, "4713-001+A01+Bracket+LH*IP4711-001+A02+Sub.1[ZID2]", "1", "4"),
                     part("c", 2, "4713-001+A02+Bracket+LH*IP4711-001+A02+Sub.1[ZID2]", "1", "5")};
    // Two products share a part number with each other, and with no part: nothing is listed.
    Strings productsOnly(lines.begin(), lines.begin() + 4);
    Built products;
    buildFolder(products, productsOnly, View::SingleLevel, "");
    ASSERT_TRUE(products.outcome.ok) << products.outcome.error;
    EXPECT_TRUE(products.session.conflicts.empty());
    EXPECT_EQ(testing_support::Scratch::read(products.session.folder / files::kVersionMismatch),
              "false\r\n");

    // The window closes with the conflict left (or only part of it resolved): still "true".
    Built built;
    // Counts the calls of the callback, so that the checks inside it cannot pass merely by never
    // running.
    int shown = 0;
    buildFolder(built, lines, View::SingleLevel, "");
    ASSERT_TRUE(built.outcome.ok);
    BuildEnvironment environment;
    environment.resolveConflicts = [&](VersionConflicts& c) {
        ++shown;
        EXPECT_EQ(c.names, (Strings{"4713-001+A01+Bracket+LH", "4713-001+A02+Bracket+LH"}));
        // Both lists are shortened together to keep them parallel.
        c.names.pop_back();  // one entry renamed; the other still has no partner
        c.rowKeys.pop_back();
    };
    BuildOutcome outcome = build(built.session, environment);
    EXPECT_EQ(shown, 1);
    // One entry left over is enough to keep the mismatch; an update is asked for when the list
    // comes back empty, as in the test above.
    EXPECT_TRUE(outcome.versionMismatch);
    EXPECT_FALSE(outcome.updateRequested);
    EXPECT_EQ(testing_support::Scratch::read(built.session.folder / files::kVersionMismatch),
              "true\r\n");
}

// Checks the order of the refresh: repeated names go first, then names whose part number no longer
// has a second version. In the other order two equal names would still look like a pair and the
// first case would not come out empty.
TEST(VersionCheck, RefreshListTable) {
    struct Case {
        Strings names;
        Strings kept;
    } cases[] = {
        // The second of two conflicting entries renamed to the first: the repeat goes, then the
        // remaining part number is unique.
        {{"4711-001+A01+Bracket+LH", "4711-001+A01+Bracket+LH"}, {}},
        // Two conflicts, one resolved by a new number.
        {{"4711-001+A01+B", "4711-001+A02+B", "4712-001+A01+C", "4799-001+A02+C"},
         {"4711-001+A01+B", "4711-001+A02+B"}},
        // Three versions, one renamed to another: two distinct names stay.
        {{"4711+A01+B", "4711+A02+B", "4711+A02+B"}, {"4711+A01+B", "4711+A02+B"}},
        // Names without a part number are no versions of one another.
        {{"Plate", "Plate2"}, {}},
    };
    for (const Case& c : cases) {
        VersionConflicts conflicts;
        conflicts.names = c.names;
        for (size_t i = 0; i < c.names.size(); ++i)
            conflicts.rowKeys.push_back("[ROW-ID" + std::to_string(i) + "]");
        refreshVersionConflicts(conflicts, PartNumberRules());
        EXPECT_EQ(conflicts.names, c.kept) << c.names.size();
        // Stops here if the lengths differ, since the loop below indexes both lists together.
        ASSERT_EQ(conflicts.rowKeys.size(), c.kept.size());
        for (size_t i = 0; i < c.kept.size(); ++i) {
            // Each kept entry keeps its own row key.
            size_t from = std::find(c.names.begin(), c.names.end(), c.kept[i]) - c.names.begin();
            EXPECT_EQ(conflicts.rowKeys[i], "[ROW-ID" + std::to_string(from) + "]");
        }
    }
}
