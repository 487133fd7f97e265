/*
 * Checks that MacroStringLiteral turns a text into a quoted macro literal, or gives no value when
 * a character could end the line or has no place in the code page.
 */
#include "myfunctions/macro_text.h"

#include <gtest/gtest.h>

using MyFunctions::MacroStringLiteral;

TEST(MacroText, StringLiteralDoublesQuotesAndRefusesWhatCouldBecomeCode) {
    struct Case {
        const char* text;
        std::optional<std::string> literal;
    } cases[] = {
        {"/p/A.CATPart", "\"/p/A.CATPart\""},
        {"/p/\"x\" y", "\"/p/\"\"x\"\" y\""},
        {"/p/M\xC3\xBCller \xE2\x82\xAC?", "\"/p/M\xC3\xBCller \xE2\x82\xAC?\""},
        {"", "\"\""},
        {"/p/a\nb", std::nullopt},
        {"/p/a\rb", std::nullopt},
        {"/p/a\tb", std::nullopt},
        {"/p/\xC2\x85", std::nullopt},      // next line, a C1 control
        {"/p/\xE4\xB8\xAD", std::nullopt},  // outside the code page
        {"/p/\xFF", std::nullopt},          // no UTF-8
    };
    // Comparing optionals keeps a refusal (nullopt) apart from the empty text, whose literal is
    // two quotes.
    for (const Case& c : cases)
        EXPECT_EQ(MacroStringLiteral(c.text), c.literal) << c.text;
}
