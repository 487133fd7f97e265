// The hand-back file and the body table: what the macro hands over, what each action makes of a
// row, and the lines the dialog writes back, byte for byte.

#include <gtest/gtest.h>

#include "bodies.h"
#include "german_locale.h"
#include "handback.h"
#include "substro_numbers.h"
#include "testing/scratch.h"

using namespace substro;

namespace {

HandBack threeBodies() {
    // Row 0 is the marked PartBody with decimal commas, row 1 has the material "None", and row 2
    // has neither material nor density but a volume of 12.5, from which a fixed weight can derive
    // a density.
    return parseHandBack(
        {"Bracket", "PartBody[~PB~];Steel;7,85;12,34", "Rib;None;1;1", "Boss;;;12.5"});
}

}  // namespace

TEST(HandBack, ReadsBodiesAndTheMarkedPartBody) {
    // The mark stands once inside a name and once at its end; it must be cut out in both places,
    // so "Main[~PB~]Body" becomes "MainBody".
    const HandBack in = parseHandBack(
        {"Bracket", "Pad;Steel;7,85;12,34", "Main[~PB~]Body;Alu;x;2.5", "Pin[~PB~];;;abc"});
    EXPECT_EQ(in.partName, "Bracket");
    ASSERT_EQ(in.bodies.size(), 3u);
    EXPECT_EQ(in.bodies[0], (HandBackBody{"Pad", "Steel", "7.85", 12.34}));
    // Numbers that do not read: an unknown density, no volume.
    EXPECT_EQ(in.bodies[1], (HandBackBody{"MainBody", "Alu", "", 2.5}));
    EXPECT_EQ(in.bodies[2], (HandBackBody{"Pin", "", "", 0}));
    EXPECT_EQ(in.partBody, 2u);  // the last marked line counts

    // Without a mark the index must be empty rather than 0, because 0 would name the first body.
    EXPECT_EQ(parseHandBack({"Bracket", "Pad;Steel;7.85;1"}).partBody, std::nullopt);
    // A mark in the part name line is cut off as well, but it selects no body.
    const HandBack markedName = parseHandBack({"Bracket[~PB~]", "Pad;Steel;7.85;1"});
    EXPECT_EQ(markedName.partName, "Bracket");
    EXPECT_EQ(markedName.partBody, std::nullopt);
    // Input without even a part name line must give an empty result.
    EXPECT_TRUE(parseHandBack({}).bodies.empty());
}

TEST(HandBack, OutputKeepsOneLinePerBodyInOrderOfFirstChange) {
    struct Step {
        const char* what;
        std::function<void(BodyTable&)> act;
        std::vector<std::string> expected;
    };
    // One table runs through all the steps, so each expected list also carries the results of the
    // steps before it.
    BodyTable table(threeBodies(), 1, true, '.');
    // The fixed weight of 100 over Boss's volume of 12.5 gives the density 8 in its line. Both
    // removals rewrite Rib's line where it stands, ahead of Boss: the plain one as "None" with
    // density 1, the one with parameters as "Remove" with density 0.
    const std::vector<Step> steps = {
        {"second body, list material",
         [](BodyTable& t) { t.assignMaterial(1, "Alu", "2.7", "A;B"); },
         {"Bracket", "Rib;Alu;2.7;A;B"}},
        {"third body, fixed weight",
         [](BodyTable& t) { t.fixWeight(2, "Mix", 100); },
         {"Bracket", "Rib;Alu;2.7;A;B", "Boss;Mix;8"}},
        {"second body again, removed",
         [](BodyTable& t) { t.removeMaterial(1, false); },
         {"Bracket", "Rib;None;1", "Boss;Mix;8"}},
        {"second body, removed with its parameters",
         [](BodyTable& t) { t.removeMaterial(1, true); },
         {"Bracket", "Rib;Remove;0", "Boss;Mix;8"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(table);
        EXPECT_EQ(table.output().lines(), step.expected);
    }
    // The row follows the last step, with density and weight at "0", but keeps its volume of 1,
    // which a later assignment needs to work out a weight.
    EXPECT_EQ(table.rows()[1], (BodyRow{"Rib", "Remove", "0", "0", 1}));
}

TEST(HandBack, PartNameLineIsNeverTakenForABody) {
    // Once the mark is cut off, the body has the same name as the part, so a search by name alone
    // could also match the first output line.
    BodyTable table(parseHandBack({"Block", "Block[~PB~];Steel;7.85;1", "Pad;Steel;7.85;1"}), 1,
                    true, '.');
    // It takes two assignments to show this: the first adds the body's line, and the second has to
    // find and replace that line while leaving the part name alone.
    table.assignMaterial(0, "Alu", "2.7", ";");
    table.assignMaterial(0, "Brass", "8.5", ";");
    EXPECT_EQ(table.output().lines(), (std::vector<std::string>{"Block", "Block;Brass;8.5;;"}));
}

TEST(HandBack, WrittenAndRereadByteForByte) {
    testing_support::Scratch scratch;
    // The file holds one byte per character and ends its lines with CR LF, while the program works
    // in UTF-8: the byte E4 is read as U+00E4 and must go out as E4 again.
    const auto file = scratch.write("temp/hs.dat", "Teil\xE4\r\nK\xF6rper[~PB~];Stahl;7,85;2\r\n");
    HandBack in;
    ASSERT_TRUE(readHandBack(file, in, nullptr));
    EXPECT_EQ(in.partName, "Teil\u00E4");
    BodyTable table(in, 2, true, ',');
    table.assignMaterial(0, "Stahl \u00B10.1", "7.85", ";");
    EXPECT_TRUE(table.output().changed());
    ASSERT_TRUE(table.output().write(file, nullptr));
    // The mark is gone from the body's name and the density has the comma the table was built
    // with. The literal is split after \xB1 because a hex escape would otherwise take in the digit
    // 0 that follows.
    EXPECT_EQ(testing_support::Scratch::read(file),
              "Teil\xE4\r\nK\xF6rper;Stahl \xB1"
              "0.1;7,85;;\r\n");

    // A folder in the file's place: the write fails and says so.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    std::string error;
    EXPECT_FALSE(table.output().write(file, &error));
    // The message has to name the file, so that the user can tell what could not be written.
    EXPECT_NE(error.find("hs.dat"), std::string::npos);
    EXPECT_FALSE(readHandBack(scratch.path("temp/missing.dat"), in, &error));
}

TEST(Numbers, ReadRoundAndWriteWhateverTheLocale) {
    for (bool german : {false, true}) {
        SCOPED_TRACE(german ? "de_DE" : "C");
        // The optional ends with each pass, and its destructor puts the "C" locale back even when
        // an ASSERT leaves the test early, so later tests do not inherit the decimal comma.
        std::optional<substro_test::GermanLocale> locale;
        if (german) locale.emplace();
        const HandBack in =
            parseHandBack({"P", "A[~PB~];S;7.85;12.34", "B;S;1,25;1", "C;S;;12,5", "D;S;0.5;0"});
        BodyTable table(in, 2, true, german ? ',' : '.');
        // 12.34 * 7.85 = 96.869, rounded to one place. The weight text has a point in both passes;
        // the separator given to the table shows in the output line checked further down.
        EXPECT_EQ(table.rows()[0].weight, "96.9");
        EXPECT_EQ(table.rows()[1].weight, "1.2");  // 12.5 tenths round to the even 12
        EXPECT_EQ(table.rows()[2].weight, "");     // no density, no weight
        // 96.9 and 1.2 make 98.1; C lacks a density and D has no volume, so neither adds anything.
        EXPECT_EQ(table.totalWeight(), "98.1 g");

        ASSERT_TRUE(table.canFixWeight(2));
        ASSERT_TRUE(table.fixWeight(2, "Mix", 100));
        // The density is derived from the weight: 100 / 12.5 = 8.
        EXPECT_EQ(table.rows()[2], (BodyRow{"C", "Mix", "8", "100", 12.5}));
        EXPECT_EQ(table.totalWeight(), "198.1 g");  // summed again after the change
        // D has a volume of 0, so no density could produce the weight; the check and the action
        // itself must both refuse.
        EXPECT_FALSE(table.canFixWeight(3));
        EXPECT_FALSE(table.fixWeight(3, "Mix", 100));

        table.assignMaterial(0, "Steel", "7.85", ";");
        ASSERT_EQ(table.output().lines().size(), 3u);  // after the fixed weight's line
        EXPECT_EQ(table.output().lines()[2], german ? "A;Steel;7,85;;" : "A;Steel;7.85;;");
        EXPECT_EQ(formatGeneral(0.1 + 0.2), "0.3");
        EXPECT_EQ(readNumber(" 2,5 "), 2.5);
    }
}

TEST(Numbers, WhatReadsAsANumber) {
    // A comma is a decimal separator and never groups digits, hence "1,2,3" is refused, and a
    // trailing unit spoils the whole text instead of being skipped.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"7.85", 7.85},        {"7,85", 7.85},          {"-1", -1.0},
        {"+2", 2.0},           {"1e3", 1000.0},         {"", std::nullopt},
        {",", std::nullopt},   {"1,2,3", std::nullopt}, {"7.85kg", std::nullopt},
        {"abc", std::nullopt},
    };
    // Comparing optionals keeps a refused text apart from one that reads as 0.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(readNumber(text), expected) << text;
}

TEST(BodyTable, ListMaterialWithoutDensityChangesNothing) {
    BodyTable table(threeBodies(), 2, true, '.');
    // An empty density makes the assignment return false, and it must do so before touching the
    // row, so material and weight stay as handed over.
    EXPECT_FALSE(table.assignMaterial(0, "Wood", "", "x;y"));
    EXPECT_EQ(table.rows()[0].material, "Steel");
    EXPECT_EQ(table.rows()[0].weight, "96.9");
    EXPECT_FALSE(table.output().changed());
    // Even the part name line is absent until a first change is made.
    EXPECT_TRUE(table.output().lines().empty());
}

// Which actions a row allows, over Mode, the row, its material and SuperOrAdvancedUser.
TEST(BodyTable, EnabledActions) {
    struct Case {
        int mode;
        std::optional<size_t> row;
        const char* material;
        bool superUser;
        // nullopt is a result of its own, expected for modes 0 and -1, and differs from three
        // flags that are all false.
        std::optional<BodyActions> expected;
    };
    // In mode 2 only the PartBody, row 0, allows anything, while mode 1 also opens the other row.
    // The second flag is off when there is no material to take away ("None", "", "Remove"). The
    // third needs the super user and the PartBody's row, and "Remove" turns it off too.
    const Case cases[] = {
        {2, 0, "Steel", true, BodyActions{true, true, true}},
        {2, 0, "Steel", false, BodyActions{true, true, false}},
        {2, 0, "None", true, BodyActions{true, false, true}},
        {2, 0, "", true, BodyActions{true, false, true}},
        {2, 0, "Remove", true, BodyActions{true, false, false}},
        {2, 1, "Steel", true, BodyActions{false, false, false}},
        {3, 1, "Steel", true, BodyActions{false, false, false}},
        {2, std::nullopt, "Steel", true, BodyActions{false, false, false}},
        {1, 1, "Steel", true, BodyActions{true, true, false}},
        {1, 1, "None", true, BodyActions{true, false, false}},
        {0, 0, "Steel", true, std::nullopt},
        {-1, 1, "Steel", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.material + " " + std::to_string(c.superUser));
        // Both bodies get the same material, so a difference between rows 0 and 1 comes from the
        // PartBody mark alone.
        const HandBack in = parseHandBack({"P", std::string("Main[~PB~];") + c.material + ";1;1",
                                           std::string("Other;") + c.material + ";1;1"});
        BodyTable table(in, c.mode, c.superUser, '.');
        EXPECT_EQ(table.actions(c.row), c.expected);
    }
    // Without a PartBody mark no row is the PartBody.
    BodyTable unmarked(parseHandBack({"P", "Main;Steel;1;1"}), 2, true, '.');
    // Row 0 would be allowed actions here if a missing mark were taken for index 0.
    EXPECT_EQ(unmarked.actions(0), BodyActions{});
}
