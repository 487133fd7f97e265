/*
 * Checks the text rules of a designation without files or windows: cleaning and composing it,
 * splitting it from an argument, filtering keys and deciding when a new number may be fetched.
 * Most tests run a table of inputs and expected results through one function. The key table goes
 * through typeInto, which feeds one key at a time and applies the box's rule to the whole text so
 * far, so later keys meet text that earlier ones have shaped.
 */
#include "designation.h"

#include <gtest/gtest.h>

using namespace paperella;

TEST(Designation, SanitizeAndCompose) {
    // Three outcomes in one string: "+", ";" and "," turn into "_", "=", "[" and "]" turn into
    // "-", and the other special characters vanish, which closes up "defghi".
    EXPECT_EQ(SanitizeDesignation("a+b;c,d/e\\f#g*h~i=j[k]l"), "a_b_c_defghi-j-k-l");
    const Designation d{"X", "1234", "L", "001", "SHAFT", "230101"};
    EXPECT_EQ(composeDesignation(d, true), "X-1234L+001+SHAFT+230101");
    EXPECT_EQ(composeDesignation(d, false), "1234L+001+SHAFT+230101");
    // The entry leaves the name out, so two designations that differ only in their name give the
    // same list line.
    EXPECT_EQ(listEntry(d, true), "X-1234L;001;230101");
    EXPECT_EQ(CountCharOccurrences("+", "a+b++c"), 3);
    EXPECT_EQ(dateVariant(2024, 3, 5), "240305");
}

TEST(Designation, Argument2Table) {
    struct Case {
        const char* argument;
        bool suffixInUse;
        Mode mode;
        bool isDesignation;
        // An empty optional means the part is absent, which is not the same as present but empty:
        // "+++" has no pre-number, yet its suffix is "".
        std::optional<std::string> preNumber;
        std::string number;
        std::optional<std::string> suffix;
        std::string revision, name, variant;
    };
    // The rows accepted as designations hold exactly three "+". With the suffix in use the number
    // gives up its last character, not its last byte, so C3 84 moves over whole. Keepwise replaces
    // the "R" of 1234R by "L"; with no suffix in use 1234R stays the number.
    const Case cases[] = {
        {"X-1234L+001+SHAFT+230101", true, Mode::Quintaro, true, "X", "1234", "L", "001", "SHAFT",
         "230101"},
        {"1234R+001+SHAFT+230101",
         true,
         Mode::Keepwise,
         true,
         {},
         "1234",
         "L",
         "001",
         "SHAFT",
         "230101"},
        {"1234R+001+SHAFT+230101",
         false,
         Mode::Mondrel,
         true,
         {},
         "1234R",
         {},
         "001",
         "SHAFT",
         "230101"},
        // Only the first "-" separates the pre-number; the variant takes the rest.
        {"A-B-77+000+N+x+y", true, Mode::Mondrel, false, {}, "", {}, "", "A-B-77_000_N_X_Y", ""},
        {"A-B-77+000+N+v1", true, Mode::Mondrel, true, "A", "B-7", "7", "000", "N", "v1"},
        {"+++", true, Mode::Quintaro, true, {}, "", "", "", "", ""},
        {"1234\xC3\x84+001+N+1",
         true,
         Mode::Quintaro,
         true,
         {},
         "1234",
         "\xC3\x84",
         "001",
         "N",
         "1"},
        // Not a designation: the name box takes it, cleaned and upper-cased.
        {"1234L+001+SHAFT", true, Mode::Quintaro, false, {}, "", {}, "", "1234L_001_SHAFT", ""},
        {"bracket left/2", true, Mode::Keepwise, false, {}, "", {}, "", "BRACKET LEFT2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const ParsedArgument p = parseArgument2(c.argument, c.suffixInUse, c.mode);
        EXPECT_EQ(p.isDesignation, c.isDesignation);
        EXPECT_EQ(p.preNumber, c.preNumber);
        EXPECT_EQ(p.partNumber, c.number);
        EXPECT_EQ(p.suffix, c.suffix);
        EXPECT_EQ(p.revision, c.revision);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.variant, c.variant);
    }
}

// Characters typed one by one into a box, each followed by the box's own edit rule.
std::string typeInto(InputBox box, std::u32string keys, Edition edition) {
    std::string text;
    for (char32_t key : keys) {
        // One key can add no text or several letters: "?" adds nothing to the variant, "ä" ends up
        // as "AE" in the name.
        text += typedText(box, key, edition);
        if (box == InputBox::Name) text = nameAfterEdit(text);
        if (box == InputBox::PreNumber) text = preNumberAfterEdit(text);
        if (box == InputBox::Suffix) text = suffixAfterEdit(text);
        if (box == InputBox::Revision) text = revisionAfterEdit(text);
    }
    return text;
}

TEST(Designation, KeyRuleTable) {
    struct Case {
        InputBox box;
        std::u32string keys;
        Edition edition;
        std::string text;
    };
    // Variant and Number have no rule after the edit here, so "v_1" keeps its small letter. The
    // edition matters too: "-" is dropped from a Standard number but kept in a Velmora one.
    const Case cases[] = {
        {InputBox::Name, U"ä b", Edition::Standard, "AE_B"},
        {InputBox::Name, U"Öl+Fuß;ü", Edition::Standard, "OELFUSSUE"},
        {InputBox::Variant, U"v 1?é", Edition::Standard, "v_1"},
        {InputBox::PreNumber, U"x-7!#_", Edition::Standard, "X-7!#_"},
        {InputBox::Suffix, U"l r", Edition::Standard, "L_R"},
        {InputBox::Suffix, U"ä.+", Edition::Standard, ""},
        {InputBox::Number, U"12a-3 4", Edition::Standard, "1234"},
        {InputBox::Number, U"-1234-1234", Edition::Velmora, "-1234-1234"},
        {InputBox::Revision, U"a.b", Edition::Standard, "A.B"},
        {InputBox::Revision, U"1AB2", Edition::Velmora, "12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typeInto(c.box, c.keys, c.edition), c.text) << c.text;
}

TEST(Designation, NewNumberButtonFollowsTheCounter) {
    // The button is off only when the number is the counter plus one, compared without dashes:
    // 12341234 + 1 is -1234-1235. An unreadable number or counter leaves it on.
    struct Case {
        const char* number;
        const char* counter;
        bool enabled;
    } cases[] = {
        {"00000043", "00000042", false},
        {"00000042", "00000042", true},
        {"-1234-1235", "12341234", false},
        {"X-43", "42", true},
        {"", "42", true},
        {"43", "abc", true},
        {"43", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(newNumberEnabled(c.number, c.counter), c.enabled) << c.number << " " << c.counter;
}
