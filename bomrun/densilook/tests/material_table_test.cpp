#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "fixture.h"
#include "material_table.h"

using namespace densilook;

TEST(DensilookKey, ReadFromThePartFilesBytes) {
    const std::string zero("\0", 1);
    const struct {
        std::string bytes;
        std::string key;
        bool moreThanOne;
    } cases[] = {
        {"no key here" + zero + "\x01", "", false},
        {"xx" + zero + "QEV111ABCDEF" + zero + "yy", "QEV111ABCDEF", false},
        // Two different keys: the first, with the warning.
        {"QEV111ABCDEF....QEV111GHIJKL", "QEV111ABCDEF", true},
        // The same key again, far enough behind the first.
        {"QEV111ABCDEF" + std::string(20, 'x') + "QEV111ABCDEF", "QEV111ABCDEF", true},
        // Within 16 characters of the first occurrence another "QEV111" does not count.
        {"QEV111ABCQEV111", "QEV111ABCQEV", false},
        // A damaged byte reads as a blank inside the key.
        {"QEV111AB\x07"
         "DEF",
         "QEV111AB DEF", false},
        {"QEV111AB\x7f"
         "DEF",
         "QEV111AB DEF", false},
        {"..QEV111AB", "QEV111AB", false},
    };
    for (const auto& c : cases) {
        const KeyScan scan = readKey(c.bytes);
        EXPECT_EQ(scan.key, c.key) << c.bytes;
        EXPECT_EQ(scan.moreThanOne, c.moreThanOne) << c.bytes;
    }
}

TEST(DensilookTable, LookUpByTheKeyColumn) {
    const MaterialTable table(densilook_test::table());
    EXPECT_EQ(table.date(), "14.03.2025");
    EXPECT_EQ(table.titles().front(), "Titel2");
    EXPECT_EQ(table.titles().back(), "Titel13");

    const Lookup first = lookUp(table, "QEV111AAAAAA");
    EXPECT_EQ(first.material, " Stähl  Werk 1 vergütet");
    ASSERT_EQ(first.cells.size(), 12u);
    EXPECT_EQ(first.cells[0], "D-AAAAAA");
    EXPECT_EQ(first.cells[9], "7,85");
    // Only named in the first material's remarks: the third material is its own line.
    EXPECT_EQ(lookUp(table, "QEV111CCCCCC").material, " Kupfer  Werk 3 hart");
    // The table's last line.
    EXPECT_EQ(lookUp(table, "QEV111ZZZZZZ").material, " Elastomer  Werk 9 vulkanisiert");

    EXPECT_EQ(lookUp(table, "").material, " Material entry not found!");
    const Lookup unknown = lookUp(table, "QEV111XXXXXX");
    EXPECT_EQ(unknown.material,
              "QEV111XXXXXX --> Material unknown. Please update to latest version!");
    EXPECT_TRUE(unknown.cells.empty());
    const Lookup damaged = lookUp(table, "QEV111AA AAA");
    EXPECT_EQ(damaged.material, "Material entry corrupt or not readable!");
    EXPECT_TRUE(damaged.cells.empty());
    // A key cut short by the file's end is no material of the table.
    EXPECT_NE(lookUp(table, "QEV111AA").material.find("Material unknown"), std::string::npos);
}

TEST(DensilookTable, MassAndSurfaceTexts) {
    EXPECT_EQ(massText("1,2,3"), " 1.2,3");
    EXPECT_EQ(massText("12.5"), " 12.5");
    EXPECT_EQ(massText(""), "  n/a");
    EXPECT_EQ(surfaceText("1,5"), " 1,5");
    EXPECT_EQ(surfaceText(""), "  n/a");
}

// The carried table: 19 columns in every line, the date, keys in the key column.
TEST(DensilookTable, CarriedTableKeepsItsFormat) {
    std::ifstream in(MATLIST, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t lines = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 18) << lines;
        EXPECT_EQ(line.find('\r'), std::string::npos);
        if (lines >= 3) {
            EXPECT_EQ(line.find("\tQEV111"), 1u) << line;
        }
        start = end + 1;
        ++lines;
    }
    EXPECT_GT(lines, 300u);
    const MaterialTable table(text);
    EXPECT_EQ(table.date(), "14.03.2025");
    EXPECT_EQ(table.titles()[0], "Andere Bezeichnung 1");
}
