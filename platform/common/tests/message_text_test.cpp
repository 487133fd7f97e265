/*
 * Checks how quotedForMessage escapes, shortens and counts, with a table for the default length
 * and one call with a length of its own.
 */
#include "platform/message_text.h"

#include <gtest/gtest.h>

#include <string>

using platform::quotedForMessage;

// In the last row 79 letters and the first two-byte character make 80, so the cut comes after C3
// A4, and the total is 82 although the text has 85 bytes.
TEST(MessageText, QuotedShortAndVisible) {
    struct Case {
        const char* what;
        std::string text;
        std::string quoted;
    } cases[] = {
        {"plain", "nan", "\"nan\""},
        {"empty", "", "\"\""},
        {"a NUL byte does not cut the text",
         std::string("1\0"
                     "2",
                     3),
         "\"1\\x002\""},
        {"terminal controls are shown, not sent", "\x1b[2J\x7f", "\"\\x1B[2J\\x7F\""},
        {"exactly 80 characters", std::string(80, '7'), "\"" + std::string(80, '7') + "\""},
        {"a huge text", std::string(5 << 20, '7'),
         "\"" + std::string(80, '7') + "\" (the first 80 of 5242880 characters)"},
        {"characters, not bytes, and never half of one",
         std::string(79, 'a') + "\xC3\xA4\xC3\xB6\xC3\xBC",
         "\"" + std::string(79, 'a') + "\xC3\xA4\" (the first 80 of 82 characters)"},
    };
    // No length is passed, so these rows also pin the default of 80.
    for (const auto& c : cases)
        EXPECT_EQ(quotedForMessage(c.text), c.quoted) << c.what;
    EXPECT_EQ(quotedForMessage("abcdef", 3), "\"abc\" (the first 3 of 6 characters)");
}
