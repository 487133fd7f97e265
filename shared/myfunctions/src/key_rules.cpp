/*
 * Decides which characters a text may contain and names those it may not. A KeyRule maps one code
 * point to the UTF-8 text to be taken, or to empty text to refuse it. ApplyKeyRule builds a
 * filtered text from that, while the checks demand that the rule returns each character unchanged.
 * Control characters are refused before the rule is asked, so a rule cannot let them in.
 */
#include "myfunctions/key_rules.h"

#include <cstdio>

#include "platform/codepage.h"

namespace MyFunctions {

bool IsControlCharacter(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

KeyRule TakesEveryCharacter() {
    return [](char32_t c) { return platform::codePointsToUtf8(std::u32string(1, c)); };
}

KeyRule RefusesSeparator(char separator) {
    return [separator](char32_t c) {
        // The cast through unsigned char matters where char is signed: byte 0xA7 would otherwise
        // widen to 0xFFFFFFA7 and match no character.
        if (c == char32_t(static_cast<unsigned char>(separator))) return std::string();
        return platform::codePointsToUtf8(std::u32string(1, c));
    };
}

// Only ASCII digits pass; digits of other scripts are refused.
KeyRule TakesDigitsOnly() {
    return
        [](char32_t c) { return c >= '0' && c <= '9' ? std::string(1, char(c)) : std::string(); };
}

std::string ApplyKeyRule(std::string_view text, const KeyRule& rule) {
    std::string taken;
    for (char32_t c : platform::utf8ToCodePoints(text))
        if (!IsControlCharacter(c)) taken += rule(c);
    return taken;
}

// Empty text passes. A rule that replaces a character fails here just like one that refuses it.
bool FollowsKeyRule(std::string_view text, const KeyRule& rule) {
    for (char32_t c : platform::utf8ToCodePoints(text)) {
        if (IsControlCharacter(c)) return false;
        if (rule(c) != platform::codePointsToUtf8(std::u32string(1, c))) return false;
    }
    return true;
}

// Characters that occur anywhere in the program's own text pass even if the rule refuses them.
// With digits only and the program text "-", "12-3" passes and "12 3" fails. Control characters
// fail even if the program text has them.
bool EnteredTextFollowsKeyRule(std::string_view text, std::string_view programText,
                               const KeyRule& rule) {
    const std::u32string own = platform::utf8ToCodePoints(programText);
    for (char32_t c : platform::utf8ToCodePoints(text)) {
        if (IsControlCharacter(c)) return false;
        if (rule(c) != platform::codePointsToUtf8(std::u32string(1, c)) &&
            own.find(c) == std::u32string::npos)
            return false;
    }
    return true;
}

bool FitsRecordField(std::string_view text, char separator) {
    return FollowsKeyRule(text, RefusesSeparator(separator));
}

// Returns nothing exactly when FollowsKeyRule would accept the text.
std::optional<char32_t> FirstCharacterNotTaken(std::string_view text, const KeyRule& rule) {
    for (char32_t c : platform::utf8ToCodePoints(text))
        if (IsControlCharacter(c) || rule(c) != platform::codePointsToUtf8(std::u32string(1, c)))
            return c;
    return std::nullopt;
}

std::optional<char32_t> FirstControlCharacter(std::string_view text) {
    for (char32_t c : platform::utf8ToCodePoints(text))
        if (IsControlCharacter(c)) return c;
    return std::nullopt;
}

std::string CharacterName(char32_t c) {
    switch (c) {
        case U'\n':
            return "a line break (LF)";
        case U'\r':
            return "a carriage return (CR)";
        case U'\t':
            return "a tab";
        case 0x2028:
            return "a line separator (U+2028)";
        case 0x2029:
            return "a paragraph separator (U+2029)";
        default:
            break;
    }
    if (IsControlCharacter(c)) {
        // Codes here are at most U+009F, since the two separators above that are handled in the
        // switch; U+0007 is written with four digits.
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        return std::string("the control character ") + code;
    }
    return "\"" + platform::codePointsToUtf8(std::u32string(1, c)) + "\"";
}

}  // namespace MyFunctions
