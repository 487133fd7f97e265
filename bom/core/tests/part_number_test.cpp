/*
 * Checks how a customer identifier selects an edition and how that edition's rules cut a
 * "+"-joined name into number, version, part name and variant. Each table row builds its own
 * PartNumberRules from the customer text and puts one name through the four getters. GetPartTail
 * is checked apart, on rules made without a customer text.
 */
#include "bom/part_number.h"

#include <gtest/gtest.h>

using namespace bom;

TEST(PartNumber, EditionByExactIdentifier) {
    EXPECT_EQ(editionFor("velmora"), Edition::Velmora);
    EXPECT_EQ(editionFor("zephorn"), Edition::Zephorn);
    EXPECT_EQ(editionFor("Velmora"), Edition::Default);
    // The match is exact, so an identifier with its line break still attached falls back to
    // Default.
    EXPECT_EQ(editionFor("velmora\r\n"), Edition::Default);
    EXPECT_EQ(editionFor("taldor"), Edition::Default);
}

// With taldor, which gets the Default edition, three pieces leave the part name empty and make the
// third the variant: "4711-001+A01+Bracket" gives variant "Bracket". Zephorn takes the third piece
// as the part name, gives no variant, and turns only the first "/" of the version into ".":
// "2/1/3" becomes "2.1/3".
TEST(PartNumber, RulesTable) {
    struct Case {
        const char* customer;
        const char* name;
        const char* number;
        const char* version;
        const char* part;
        const char* variant;
    } cases[] = {
        {"taldor", "4711-001+A01+Bracket+LH", "4711-001", "A01", "Bracket", "LH"},
        {"taldor", "4711-001+A01+Bracket", "4711-001", "A01", "", "Bracket"},
        {"taldor", "Bracket", "", "rac", "", ""},
        {"other", "", "", "", "", ""},
        {"zephorn", "12-345+2/1+Cover", "12-345", "2.1", "Cover", ""},
        {"zephorn", "12-345", "", "", "", ""},
        {"zephorn", "12-345+2/1/3+Cover+X", "12-345", "2.1/3", "Cover", ""},
        {"velmora", "123456+01+Plate+X", "123456", "01", "Plate", "X"},
        {"velmora", "1234567890+01+Plate+X", "1234567890", "01", "Plate", "X"},
        {"velmora", "1234567890123+01+Plate+X", "1234567890123", "01", "Plate", "X"},
        {"velmora", "12345678901234+01+Plate+X", "12345678901234", "01", "Plate", "X"},
        {"velmora", "1234567890+01+Plate", "1234567890", "01", "", "Plate"},
        {"velmora", "12345", "12345", "", "", ""},
        // Positions count characters, not bytes.
        {"velmora", "1234567890+01+Plätte+X", "1234567890", "01", "Plätte", "X"},
        {"taldor", "Ä711-001+Ü01+Blech+LH", "Ä711-001", "Ü01", "Blech", "LH"},
    };
    for (const auto& c : cases) {
        PartNumberRules rules{std::string_view(c.customer)};
        EXPECT_EQ(rules.GetPartNumber(c.name), c.number) << c.customer << " " << c.name;
        EXPECT_EQ(rules.GetPartVersion(c.name), c.version) << c.customer << " " << c.name;
        EXPECT_EQ(rules.GetPartName(c.name), c.part) << c.customer << " " << c.name;
        EXPECT_EQ(rules.GetPartVariant(c.name), c.variant) << c.customer << " " << c.name;
    }
    // The tail keeps its leading "+", so number and tail joined give the whole name again.
    EXPECT_EQ(PartNumberRules().GetPartTail("4711-001+A01+Bracket+LH"), "+A01+Bracket+LH");
    EXPECT_EQ(PartNumberRules(Edition::Velmora).GetPartTail("123456+01+Plate+X"), "+01+Plate+X");
}
