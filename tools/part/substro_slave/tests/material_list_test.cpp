// Material lists: the check a list must pass, the filter, the edits with their one level of undo,
// and reading and writing the files.

#include <gtest/gtest.h>

#include "material_list.h"
#include "testing/scratch.h"

using namespace substro;

namespace {

// Four titles and five empty fields make nine fields and eight separators. "Density" is no number,
// which the check lets pass in the header.
const std::string kHeader = "Group;Designation;Density;Remark;;;;;";

std::vector<std::string> sample() {
    return {kHeader,
            "Steel;S235;7,85;plain;;;;x8;x9",          // 1
            "Stainless;X5CrNi;7,9;steel grade;;;;;",   // 2: "steel" in its group and remark
            "Alu;AlMg3;2,66;sheet;;;;;",               // 3
            "Plastic;PA6;1,14;for steel parts;;;;;"};  // 4
}

}  // namespace

TEST(MaterialListCheck, Table) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        ListCheck expected;
    };
    // The header is checked for its separators but not for its density, and empty lines are
    // skipped. "7.85kg" fails for what follows the number; it stands in the second material line,
    // so a check that stopped after the first one would miss it.
    const Case cases[] = {
        {"eight separators, decimal comma", {kHeader, "Steel;S235;7,3;plain;;;;;"}, ListCheck::Ok},
        {"seven separators", {kHeader, "Steel;S235;7,3;plain;;;;"}, ListCheck::BadSeparators},
        {"a unit on line 3", {kHeader, "A;B;1;r;;;;;", "A;B;7.85kg;r;;;;;"}, ListCheck::BadDensity},
        {"a word in the header's density", {"G;D;Dichte;R;;;;;", "A;B;1;r;;;;;"}, ListCheck::Ok},
        {"an empty density", {kHeader, "A;B;;r;;;;;"}, ListCheck::Ok},
        {"empty lines", {kHeader, "", "A;B;1;r;;;;;", ""}, ListCheck::Ok},
        {"a header of four fields", {"G;D;De;R", "A;B;1;r;;;;;"}, ListCheck::BadSeparators},
        {"both faults: separators first", {kHeader, "A;B;x;r;;;;"}, ListCheck::BadSeparators},
        {"empty file", {}, ListCheck::Ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkMaterialList(c.lines), c.expected) << c.what;

    const std::string message =
        listCheckMessage(ListCheck::BadSeparators, "/l/a.mat", "/d/MatListSample.mat");
    EXPECT_EQ(message,
              "MatListFile \"/l/a.mat\" seems to be corrupted.\n\nPlease check the number of "
              "separators (semicolon) per line against the material sample list which comes with "
              "Tessa:\n\nThe sample List can be found in the Tessa installation directory: "
              "\"/d/MatListSample.mat\"");
    EXPECT_NE(listCheckMessage(ListCheck::BadDensity, "/l/a.mat", "/s").find("valid float"),
              std::string::npos);
}

TEST(MaterialListRows, CellsTitlesAndExtraValues) {
    EXPECT_EQ(
        rowCells("Steel;S235;7,85;plain;5;6;7;x8;x9"),
        (std::vector<std::string>{"Steel", "S235", "7.85", "plain", "5", "6", "7", "x8", "x9"}));
    EXPECT_EQ(rowCells(""), std::vector<std::string>(9));
    // Titles get a leading blank, so an empty title field, or a list without a header, gives a
    // single blank.
    EXPECT_EQ(columnTitles({kHeader})[1], " Designation");
    EXPECT_EQ(columnTitles({kHeader})[6], " ");
    EXPECT_EQ(columnTitles({}), std::vector<std::string>(9, " "));
    // The extra values are the last two fields, 8 and 9; fields 5 to 7 are left out.
    EXPECT_EQ(extraValues("Steel;S235;7,85;plain;;;;x8;x9"), "x8;x9");
    EXPECT_EQ(materialLine("G", "D", "1.5", "R"), "G;D;1.5;R;;;;;");
}

TEST(MaterialListFilter, LooksAtTheWholeLine) {
    MaterialList list;
    list.load(sample());
    using Lines = std::vector<size_t>;
    // The results are indices into lines(), not row numbers, and start at 1 because the header is
    // left out.
    EXPECT_EQ(list.shownLines(std::nullopt, ""), (Lines{1, 2, 3, 4}));
    // A group name inside another group's name, a designation or a remark.
    EXPECT_EQ(list.shownLines("Steel", ""), (Lines{1, 2, 4}));
    // Letter case and the characters *, % and ? make no difference here: the lines are those that
    // hold "steel".
    EXPECT_EQ(list.shownLines(std::nullopt, "*ST%EEL?"), (Lines{1, 2, 4}));
    EXPECT_EQ(list.shownLines("plastic", "steel"), (Lines{4}));
    EXPECT_EQ(list.shownLines(std::nullopt, "***"), (Lines{1, 2, 3, 4}));
    EXPECT_EQ(list.groups({1, 2, 3, 4, 1}),
              (std::vector<std::string>{"Steel", "Stainless", "Alu", "Plastic"}));
}

// Edits under a filter touch the line of the row, never another; the header stays line 1.
TEST(MaterialListEdits, UnderAFilterTheRowsLineIsEdited) {
    MaterialList list;
    list.load(sample());
    std::vector<size_t> shown = list.shownLines(std::nullopt, "sheet");  // Alu only
    ASSERT_EQ(shown, (std::vector<size_t>{3}));
    list.remove(shown[0]);
    EXPECT_EQ(list.lines(),
              (std::vector<std::string>{sample()[0], sample()[1], sample()[2], sample()[4]}));
    EXPECT_TRUE(list.modified());
    EXPECT_TRUE(list.undoAvailable());

    list.load(sample());
    shown = list.shownLines(std::nullopt, "PA6");
    list.modify(shown[0], materialLine("Plastic", "PA66", "1.14", "new"));
    EXPECT_EQ(list.lines()[4], "Plastic;PA66;1.14;new;;;;;");
    EXPECT_EQ(list.lines()[1], sample()[1]);

    list.load(sample());
    const size_t added = list.add(1, materialLine("Steel", "C45", "7.85", ""));
    EXPECT_EQ(added, 2u);
    EXPECT_EQ(list.lines()[0], kHeader);
    EXPECT_EQ(list.lines()[2], "Steel;C45;7.85;;;;;;");
    EXPECT_EQ(list.lines().size(), 6u);

    MaterialList empty;
    empty.load({});
    // With no current line and no header, an empty header line is put in first, so the material
    // still lands at index 1 and is not taken for the titles.
    EXPECT_EQ(empty.add(std::nullopt, "A;B;1;;;;;;"), 1u);
    EXPECT_EQ(empty.lines(), (std::vector<std::string>{"", "A;B;1;;;;;;"}));
}

TEST(MaterialListEdits, UndoOnceNotTwice) {
    MaterialList list;
    list.load(sample());
    list.remove(2);
    list.remove(1);
    ASSERT_TRUE(list.undo());
    EXPECT_EQ(list.lines().size(), 4u);
    EXPECT_EQ(list.lines()[1], sample()[1]);
    EXPECT_FALSE(list.undoAvailable());
    EXPECT_FALSE(list.undo());
    EXPECT_EQ(list.lines().size(), 4u);
    EXPECT_TRUE(list.modified());  // saving is still due
    list.markSaved();
    EXPECT_FALSE(list.modified());

    list.remove(1);
    list.load(sample());  // another list: nothing to undo
    EXPECT_FALSE(list.undoAvailable());
    EXPECT_FALSE(list.modified());
}

TEST(MaterialListEdits, MovesStopAtTheEnds) {
    MaterialList list;
    list.load(sample());
    EXPECT_FALSE(list.canMoveUp(1));
    EXPECT_EQ(list.moveUp(1), std::nullopt);
    EXPECT_FALSE(list.canMoveDown(4));
    EXPECT_EQ(list.moveDown(4), std::nullopt);
    EXPECT_FALSE(list.canMoveDown(0));  // the header never moves
    // A refused move must not offer an undo step, as it changed nothing.
    EXPECT_FALSE(list.undoAvailable());
    // A move returns the line's new index. After both moves the sample's lines stand in the order
    // 0, 2, 1, 4, 3.
    EXPECT_EQ(list.moveDown(1), 2u);
    EXPECT_EQ(list.lines()[2], sample()[1]);
    EXPECT_EQ(list.moveUp(4), 3u);
    EXPECT_EQ(list.lines()[3], sample()[4]);
    EXPECT_EQ(list.lines()[0], kHeader);
}

TEST(MaterialListFiles, UnchangedListSavesByteForByteAFolderIsNoList) {
    testing_support::Scratch scratch;
    // \xB1 and \xFC are lone bytes that are not valid UTF-8, so the copy matches only if reading
    // and writing lose none of them. The b after \xFC is written \x62 because a plain b would be
    // read as part of the hex escape.
    const std::string bytes =
        "Gruppe;Bezeichnung;Dichte;Bemerkung;;;;;\r\nStahl;S235 \xB1;7,85;Gr\xFC\x62;;;;;\r\n\r\n"
        "Alu;AlMg3;;;;;;;\r\n";
    const auto file = scratch.write("lists/a.mat", bytes);
    std::vector<std::string> lines;
    ASSERT_EQ(readMaterialList(file, lines), ListFile::Read);
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(checkMaterialList(lines), ListCheck::Ok);
    const auto copy = scratch.path("lists/b.mat");
    ASSERT_TRUE(writeMaterialList(copy, lines, nullptr));
    EXPECT_EQ(testing_support::Scratch::read(copy), bytes);

    std::filesystem::create_directories(scratch.path("lists/folder.mat"));
    EXPECT_FALSE(materialListExists(scratch.path("lists/folder.mat")));
    EXPECT_EQ(readMaterialList(scratch.path("lists/folder.mat"), lines), ListFile::Missing);
    // The vector still held the four lines of the first read; a failed read clears them, or the
    // old list could pass for the new one.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(readMaterialList(scratch.path("lists/none.mat"), lines), ListFile::Missing);
    EXPECT_FALSE(materialListExists(""));
}
