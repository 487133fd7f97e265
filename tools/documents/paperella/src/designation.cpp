/*
 * Takes designations apart, filters what is typed into the boxes and joins the boxes again, in
 * functions that keep no state between calls. parseArgument2 splits an existing text into box
 * contents, typedText and the AfterEdit functions shape what the user enters, and
 * composeDesignation and listEntry build the two stored forms from the same number part. The
 * joining functions insert each field as it stands, so a separator left inside a field would shift
 * the fields behind it.
 */
#include "designation.h"

#include <algorithm>
#include <cstdio>

#include "platform/codepage.h"

namespace paperella {
namespace {

// Works on single bytes: in UTF-8 the bytes of a non-ASCII character all lie above the ASCII
// range, so "aä" becomes "Aä" and no character is torn.
std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

std::string withoutChar(std::string_view text, char removed) {
    std::string out;
    for (char c : text)
        if (c != removed) out += c;
    return out;
}

// A whole number of decimal digits only; nullopt otherwise (or when too long to be one).
std::optional<long long> wholeNumber(std::string_view text) {
    // 18 digits always fit into a long long, so neither the loop nor a later "+ 1" can overflow.
    // An empty text is no number rather than 0.
    if (text.empty() || text.size() > 18) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string SanitizeDesignation(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Only ASCII bytes are replaced or dropped, so UTF-8 characters stay whole: "a+b/c=d" becomes
    // "a_bc-d".
    for (char c : text) {
        switch (c) {
            case '+':
            case ';':
            case ',':
                out += '_';
                break;
            case '/':
            case '\\':
            case '#':
            case '*':
            case '~':
                break;
            case '=':
            case '[':
            case ']':
                out += '-';
                break;
            default:
                out += c;
        }
    }
    return out;
}

int CountCharOccurrences(std::string_view character, std::string_view text) {
    // An empty search text would be found at every position without moving on, and the loop below
    // would never end.
    if (character.empty()) return 0;
    int count = 0;
    for (size_t at = text.find(character); at != std::string_view::npos;
         at = text.find(character, at + character.size()))
        ++count;
    return count;
}

// Counts code points, not bytes: "ä" is two bytes in UTF-8 but counts as 1.
size_t characterCount(std::string_view text) {
    return platform::utf8ToCodePoints(text).size();
}

std::string numberPart(const Designation& d, bool preNumberInUse) {
    return preNumberInUse ? d.preNumber + "-" + d.partNumber : d.partNumber;
}

// With pre-number "12", number "0034" and suffix "L" this gives "12-0034L+001+SHAFT+230101";
// without pre-numbers it starts at "0034L".
std::string composeDesignation(const Designation& d, bool preNumberInUse) {
    return numberPart(d, preNumberInUse) + d.suffix + "+" + d.revision + "+" + d.name + "+" +
           d.variant;
}

// The name is left out, so two designations that differ only in their name give the same entry and
// count as one in the list.
std::string listEntry(const Designation& d, bool preNumberInUse) {
    return numberPart(d, preNumberInUse) + d.suffix + ";" + d.revision + ";" + d.variant;
}

ParsedArgument parseArgument2(std::string_view argument, bool suffixInUse, Mode mode) {
    ParsedArgument parsed;
    if (CountCharOccurrences("+", argument) != 3) {
        // Only a plain name is cleaned and upper-cased; the fields of a full designation below are
        // taken over unchanged.
        parsed.name = upperAscii(SanitizeDesignation(argument));
        return parsed;
    }
    parsed.isDesignation = true;
    // The count of exactly three guarantees that none of these searches fails, so the substr
    // lengths below cannot wrap around.
    const size_t first = argument.find('+');
    const size_t second = argument.find('+', first + 1);
    const size_t third = argument.find('+', second + 1);
    const std::string_view field1 = argument.substr(0, first);
    parsed.revision = std::string(argument.substr(first + 1, second - first - 1));
    parsed.name = std::string(argument.substr(second + 1, third - second - 1));
    parsed.variant = std::string(argument.substr(third + 1));

    std::string_view rest = field1;
    // Only the first "-" separates: "12-34-5L" gives pre-number "12" and leaves "34-5L". A leading
    // "-" gives a pre-number that is set but empty, which differs from none.
    if (const size_t dash = field1.find('-'); dash != std::string_view::npos) {
        parsed.preNumber = std::string(field1.substr(0, dash));
        rest = field1.substr(dash + 1);
    }
    if (suffixInUse) {
        // Split by code points so that a last character of several bytes is not cut in half.
        // "1234R" gives number "1234" and suffix "R"; in Keepwise the "R" is still taken off the
        // number, but the suffix becomes "L".
        std::u32string characters = platform::utf8ToCodePoints(rest);
        std::u32string last;
        if (!characters.empty()) {
            last = characters.substr(characters.size() - 1);
            characters.pop_back();
        }
        parsed.partNumber = platform::codePointsToUtf8(characters);
        parsed.suffix =
            mode == Mode::Keepwise ? std::string("L") : platform::codePointsToUtf8(last);
    } else {
        parsed.partNumber = std::string(rest);
    }
    return parsed;
}

std::string dateVariant(int year, int month, int day) {
    char text[16];
    // Only the last two digits of the year are kept: 2023, 1, 5 gives "230105".
    std::snprintf(text, sizeof text, "%02d%02d%02d", year % 100, month, day);
    return text;
}

// Works on one character without knowing the box's text, so rules about length or position cannot
// be kept here.
std::string typedText(InputBox box, char32_t c, Edition edition) {
    auto itself = [c] { return platform::codePointsToUtf8(std::u32string(1, c)); };
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    switch (box) {
        case InputBox::PreNumber:
        case InputBox::Name:
        case InputBox::Variant:
            if (c == ' ') return "_";
            if (c == U'ä' || c == U'Ä') return "AE";
            if (c == U'ö' || c == U'Ö') return "OE";
            if (c == U'ü' || c == U'Ü') return "UE";
            if (c == U'ß') return "SS";
            if (digit || letter || c == '!' || c == '#' || c == '-' || c == '_') return itself();
            return {};
        case InputBox::Suffix:
            // Unlike the name, the suffix refuses umlauts instead of spelling them out, and a
            // space passes as itself until suffixAfterEdit turns it into "_".
            if (digit || letter || c == ' ' || c == '!' || c == '#' || c == '-' || c == '_')
                return itself();
            return {};
        case InputBox::Number:
            // Velmora numbers are written "-1234-1234".
            if (digit || (edition == Edition::Velmora && c == '-')) return itself();
            return {};
        case InputBox::Revision:
            // Velmora revisions take digits only; the other editions take any character as typed.
            if (edition != Edition::Velmora || digit) return itself();
            return {};
    }
    return {};
}

std::string preNumberAfterEdit(std::string_view text) {
    return upperAscii(text);
}

std::string suffixAfterEdit(std::string_view text) {
    std::string out(text);
    if (const size_t space = out.find(' '); space != std::string::npos) out[space] = '_';
    return upperAscii(out);
}

std::string nameAfterEdit(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), ' ', '_');
    return upperAscii(out);
}

std::string revisionAfterEdit(std::string_view text) {
    return upperAscii(text);
}

bool newNumberEnabled(std::string_view number, std::string_view counterLine) {
    // Hyphens and leading zeros do not count in the comparison: number "-0012-0034" is read as
    // 120034, and with the counter "00120033" the button is disabled.
    const auto value = wholeNumber(withoutChar(number, '-'));
    const auto counter = wholeNumber(withoutChar(counterLine, '-'));
    if (!value || !counter) return true;
    return *value != *counter + 1;
}

}  // namespace paperella
