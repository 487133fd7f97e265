/*
 * Checks how the material list is read, filtered, saved and searched, and how part numbers and
 * macros are made from it, without opening a window. The fixed fixture goes through buildList as
 * lines already split, while the file tests write real bytes into their own Scratch folder and
 * read them back. The macro tests fill real templates from the SUBSTROFAN_TEMPLATES folder and
 * compare the result line by line. The tests share only constant data, so they can run in any
 * order.
 */
#include "substrofan_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "testing/scratch.h"

using namespace substrofan;
using testing_support::Scratch;

namespace {

// Binary mode keeps the CR LF pairs as they are on every platform. A template that cannot be
// opened comes back as an empty string.
std::string readTemplate(const char* name) {
    std::ifstream in(std::string(SUBSTROFAN_TEMPLATES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The CR LF that ends the text adds no empty last element, because the loop stops once start
// reaches the size.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Five parts, one of them twice, three with hints (two of them "#6a>").
const std::vector<std::string> kFixture = {
    "Gearbox,V2",
    "A-100+01 Housing;Steel;7,85; ",
    "B-200 Cover;None;0;#6a> not loaded",
    "A-100+01 Housing;Steel;7,85; ",
    "C-300,1 Shaft;Alu;2,7; ",
    "D-400 Pin;;;#2> no material",
    "E-500 Nut;Steel;7,85;#6a> not loaded",
};

}  // namespace

// Six part lines give five rows, as the second A-100 line equals the first. The filter then keeps
// the three rows with a hint code, and the product's name survives although its line has none.
TEST(SubstrofanList, FixtureWithDuplicatesAndHints) {
    const MaterialList all = buildList(kFixture, false);
    EXPECT_EQ(all.productName, "Gearbox.V2");
    ASSERT_EQ(all.rows.size(), 5u);
    EXPECT_EQ(all.rows[0], (PartRow{"A-100+01 Housing", "Steel", "7.85", " "}));
    EXPECT_EQ(all.rows[2].partNumber, "C-300.1 Shaft");
    // Hints are counted with the filter off too: B-200, D-400 and E-500 count, the two rows with a
    // single blank do not.
    EXPECT_EQ(all.hints, 3);

    const MaterialList hinted = buildList(kFixture, true);
    EXPECT_EQ(hinted.productName, "Gearbox.V2");
    ASSERT_EQ(hinted.rows.size(), 3u);
    EXPECT_EQ(hinted.rows[0].partNumber, "B-200 Cover");
    EXPECT_EQ(hinted.rows[2].partNumber, "E-500 Nut");
    EXPECT_EQ(hinted.hints, 3);

    // Without any line there is not even a product name to take, and the result must be an empty
    // list.
    const MaterialList empty = buildList({}, false);
    EXPECT_EQ(empty.productName, "");
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_EQ(empty.hints, 0);
}

// The rows pin the order of the rules. "A23456+89012" would give 11 characters for its "A", but
// the "+" at position 7 is checked later and cuts it to 6.
TEST(SubstrofanList, CutPartNumberTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"1234567890123", ""},                  // no "+"
        {"+123456789012", ""},                  // "+" at 1
        {"12+4567890123", ""},                  // "+" at 3
        {"1234+67890123", "1234+67890"},        // otherwise 10
        {"1234+67890V3456", "1234+67890V345"},  // "V" at 11: 14
        {"A234+678901234", "A234+678901"},      // first "A": 11
        {"N2345+789", "N2345"},                 // first "N": before the first "+"
        {"A23456+89012", "A23456"},             // "+" at 7 wins: 6
        {"N23456+89012", "N23456"},
        {"1234+678", "1234+678"},  // shorter than the length
    };
    for (auto [text, prefix] : cases)
        EXPECT_EQ(cutPartNumber(text), prefix) << text;
}

TEST(SubstrofanList, FifthLineOfTheMaterialMatchMacro) {
    const std::string templ = readTemplate("MaterialMatch.CATScript");
    // The baseline is itself a generated macro, so both sides of the later comparison have passed
    // through the same line handling.
    const std::vector<std::string> original = linesOf(materialMatchMacro(templ, "x").text);
    ASSERT_GE(original.size(), 6u);
    EXPECT_EQ(original[3], "MakroName = \"Substrofan\"");

    struct Case {
        std::string path;
        const char* line5;  // nullptr: refused
    } cases[] = {
        {"/tmp/tessa/hs.dat", "MatDatei = \"/tmp/tessa/hs.dat\""},
        {"/data/Pro\"dukt.mat", "MatDatei = \"/data/Pro\"\"dukt.mat\""},
        {"/data/\"\" & x.mat", "MatDatei = \"/data/\"\"\"\" & x.mat\""},
        {"/data/Gehäuse €.mat", "MatDatei = \"/data/Gehäuse €.mat\""},
        {"/data/a\nb.mat", nullptr},
        {"/data/a\rb.mat", nullptr},
        {"/data/a\tb.mat", nullptr},
        {"/data/\xc2\x85.mat", nullptr},  // U+0085, a C1 control
        {"/data/Łódź.mat", nullptr},      // outside Windows-1252
        {"/data/\xff.mat", nullptr},      // no valid text
    };
    for (const Case& c : cases) {
        const GeneratedMacro macro = materialMatchMacro(templ, c.path);
        if (!c.line5) {
            EXPECT_FALSE(macro.ok()) << c.path;
            continue;
        }
        ASSERT_TRUE(macro.ok()) << c.path;
        std::vector<std::string> lines = linesOf(macro.text);
        ASSERT_EQ(lines.size(), original.size());
        EXPECT_EQ(lines[4], c.line5);
        // With the baseline's fifth line put back, one comparison of the whole vectors covers all
        // the other lines.
        lines[4] = original[4];
        EXPECT_EQ(lines, original);  // nothing else changed
    }
}

// The template's fourth line also assigns DocToOpen and must stay, so the line is replaced by its
// position and not by its name. A part number with a line break is refused, since the text after
// the break would become a macro line of its own.
TEST(SubstrofanList, OpenDocumentMacroReplacesItsEmptyFifthLine) {
    const std::string templ = readTemplate("OpenDocument.CATScript");
    const GeneratedMacro macro = openDocumentMacro(templ, "X\"1 Housing");
    ASSERT_TRUE(macro.ok());
    const std::vector<std::string> lines = linesOf(macro.text);
    EXPECT_EQ(lines[3], "DocToOpen = \"" + std::string(35, 'x') + "\"");
    EXPECT_EQ(lines[4], "DocToOpen = \"X\"\"1 Housing\"");
    EXPECT_FALSE(openDocumentMacro(templ, "X\r\nCATIA.Quit").ok());
}

TEST(SubstrofanList, CommaNameStaysAPointThroughSaveAndLoad) {
    Scratch scratch;
    const MaterialList list = buildList(kFixture, false);
    const auto file = scratch.path("Gearbox.mat");
    std::string error;
    ASSERT_TRUE(saveListFile(file, list.productName, list.rows, &error)) << error;
    const std::string bytes = Scratch::read(file);
    // "Gearbox.V2" and its CR LF take 12 bytes, so searching from offset 12 finds the end of the
    // second line.
    EXPECT_EQ(bytes.substr(0, bytes.find("\r\n", 12) + 2),
              "Gearbox.V2\r\nA-100+01 Housing;Steel;7,85; \r\n");
    const auto lines = readListFile(file);
    ASSERT_TRUE(lines);
    const MaterialList back = buildList(*lines, false);
    EXPECT_EQ(back.productName, list.productName);
    EXPECT_EQ(back.rows, list.rows);
    EXPECT_EQ(back.rows[2].partNumber, "C-300.1 Shaft");
}

TEST(SubstrofanList, FilesAreWindows1252AndAFailedSaveKeepsTheOldFile) {
    Scratch scratch;
    const auto file = scratch.write("Teile.mat", "Produkt\r\nTeil \xe4;Stahl;7,85; \r\n");
    const auto lines = readListFile(file);
    ASSERT_TRUE(lines);
    EXPECT_EQ((*lines)[1], "Teil ä;Stahl;7,85; ");
    EXPECT_FALSE(readListFile(scratch.path("missing.mat")));

    std::string error;
    EXPECT_FALSE(saveListFile(scratch.path("no/such/folder/x.mat"), "P", {}, &error));
    EXPECT_FALSE(error.empty());

    // The two UTF-8 bytes of the umlaut must arrive in the file as the single byte E4.
    auto macro = writeGeneratedMacro(scratch.temp(), "MatDatei = \"ä\"\r\n", &error);
    ASSERT_TRUE(macro);
    EXPECT_EQ(Scratch::read(*macro), "MatDatei = \"\xe4\"\r\n");
}

// The current row itself is skipped, so -1 is the value that includes row 0. The search does not
// wrap by itself; it returns nullopt at the end.
TEST(SubstrofanList, SearchStartsAfterTheCurrentRow) {
    const std::vector<std::string> texts = {"A-100 Housing", "B-200 Cover", "C-300 housing cap"};
    EXPECT_EQ(searchRows(texts, 0, "housing"), 2);
    EXPECT_EQ(searchRows(texts, -1, "HOUSING"), 0);
    EXPECT_EQ(searchRows(texts, 0, "A-100"), std::nullopt);  // row 1 only: past the end
    EXPECT_EQ(searchRows(texts, 2, "cover"), std::nullopt);
}
