/*
 * Checks the rules behind Attribo's dialog (model type, dimensions, recent lists, due dates) and
 * how its values survive a trip through the settings. Most tests run a table of inputs against one
 * function and need nothing stored. The two that write settings create a Scratch first and then
 * read back under the same key.
 */
#include "attribo_options.h"

#include <gtest/gtest.h>

#include "myfunctions/settings.h"
#include "testing/scratch.h"

using testing_support::Scratch;

TEST(AttriboOptions, ModelTypeTextIsThePartBeforeTheBracket) {
    EXPECT_EQ(attribo::modelTypeText("Part Model   [BOM item]"), "Part Model");
    EXPECT_EQ(attribo::modelTypeText("Kinematic     [none BOM item]"), "Kinematic");
    EXPECT_EQ(attribo::modelTypeText("Info             [none BOM item]"), "Info");
    EXPECT_EQ(attribo::modelTypeText("Kinematic"), "Kinematic");
    // The limit counts the blanks removed, not the characters kept: 25 blanks less 20 leave 5, so
    // the result is six characters long.
    EXPECT_EQ(attribo::modelTypeText("A" + std::string(25, ' ') + "["), "A     ");  // 20 at most
}

TEST(AttriboOptions, DimensionTakesItsFirstCommaAsPoint) {
    const std::pair<const char*, const char*> cases[] = {
        {"1,5", "1.5"}, {"1,5,2", "1.5,2"}, {"1.5", "1.5"}, {"", ""}, {",", "."}};
    for (auto [typed, written] : cases)
        EXPECT_EQ(attribo::dimensionText(typed), written) << typed;
    // A comma passes the key filter unchanged; it becomes a point only when dimensionText handles
    // the whole text.
    for (char32_t c : {U'0', U'9', U',', U'.'})
        EXPECT_EQ(attribo::dimensionKey(c), std::string(1, char(c)));
    // A refused character yields an empty string. The minus sign is among them, so a negative
    // dimension cannot be typed.
    for (char32_t c : {U'a', U'-', U' ', U'e', U'\x16', U';'})
        EXPECT_EQ(attribo::dimensionKey(c), "");
}

TEST(AttriboOptions, RecentListTable) {
    using List = std::vector<std::string>;
    struct Case {
        List before;
        const char* entry;
        List after;
    } cases[] = {
        {{"M1", "M2"}, "M1", {"M1", "M2"}},        // repeat: not again
        {{"M1", "M2"}, "m1", {"M1", "M2", "m1"}},  // case counts
        {{"M1", "M2", "M3", "M4", "M5"}, "M6", {"M2", "M3", "M4", "M5", "M6"}},  // sixth
        {{"M1", "M2", "M3", "M4", "M5"}, "", {"M2", "M3", "M4", "M5", ""}},      // empty too
    };
    for (Case& c : cases) {
        // The list is changed in place. New entries go to the back, and a sixth pushes out the
        // front one, the oldest.
        attribo::addRecent(c.before, c.entry);
        EXPECT_EQ(c.before, c.after) << "'" << c.entry << "'";
    }
}

TEST(AttriboOptions, RecentListsSkipEmptyEntriesWhenRead) {
    Scratch scratch;
    // Entries are numbered from 0, so the fifth lands in UsedMilestone_4. Reading closes the gap
    // at 1: M4 moves from index 2 to index 1.
    attribo::writeRecent("Tessa\\Attribo", "UsedMilestone_", {"M2", "", "M4", "M5", "M6"});
    EXPECT_EQ(MyFunctions::ReadRegString("Tessa\\Attribo", "UsedMilestone_4", ""), "M6");
    EXPECT_EQ(attribo::readRecent("Tessa\\Attribo", "UsedMilestone_"),
              (std::vector<std::string>{"M2", "M4", "M5", "M6"}));
}

TEST(AttriboOptions, DueDateValidityTable) {
    // Day and month may have one digit, the year needs four. February has 29 days in 2024 but not
    // in 2023.
    const std::pair<const char*, bool> cases[] = {
        {"29.02.2024", true}, {"31.02.2024", false}, {"29.02.2023", false},  {"01.12.2025", true},
        {"1.2.2025", true},   {"", false},           {"12.2025", false},     {"01.13.2025", false},
        {"01.12.25", false},  {"01/12/2025", false}, {"01.12.2025x", false}, {"aa.bb.cccc", false},
    };
    for (auto [text, valid] : cases)
        EXPECT_EQ(attribo::isValidDate(text), valid) << "'" << text << "'";
    // Zero padding gives the ten characters that dateSelection requires.
    EXPECT_EQ(attribo::formatDate(2024, 3, 7), "07.03.2024");
}

TEST(AttriboOptions, DueDateCaretSelectionTable) {
    using Part = std::optional<std::pair<int, int>>;
    // Each part is a start and a length. Caret 5, just before the second point, still selects the
    // month, but caret 2, before the first point, selects nothing.
    const std::pair<int, Part> cases[] = {
        {0, Part{{0, 2}}}, {1, Part{{0, 2}}}, {2, std::nullopt},  {3, Part{{3, 2}}},
        {5, Part{{3, 2}}}, {6, Part{{6, 4}}}, {10, Part{{6, 4}}},
    };
    for (auto [caret, part] : cases)
        EXPECT_EQ(attribo::dateSelection("24.12.2025", caret), part) << caret;
    EXPECT_EQ(attribo::dateSelection("1.2.2025", 0), std::nullopt);  // not 10 characters
}

TEST(AttriboOptions, ParametersWrittenWithDimensionPoints) {
    Scratch scratch;
    // Filled by position, so the order must match the fields of Parameters: the due date is
    // fourth, thickness and diameter are fifth and sixth.
    attribo::Parameters p{"Kinematic", "Spring", "M1", "31.02.2024", "1,5", "2,5,1", "", "3", "4"};
    attribo::writeParameters("Tessa\\Attribo", p);
    const attribo::Parameters back = attribo::readParameters("Tessa\\Attribo");
    EXPECT_EQ(back.modelType, "Kinematic");
    EXPECT_EQ(back.dueDate, "31.02.2024");  // written as typed
    EXPECT_EQ(back.thickness, "1.5");
    EXPECT_EQ(back.diameter, "2.5,1");
    EXPECT_TRUE(attribo::materialExists("Tessa\\Attribo"));  // missing: true
}
