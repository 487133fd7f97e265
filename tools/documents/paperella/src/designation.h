#pragma once
// The designation of a document and the rules of the boxes that hold it.
//
// A designation is number + suffix, "+", revision, "+", name, "+", variant
// (1234L+001+SHAFT+230101); the number is pre-number + "-" + part number when pre-numbers are in
// use, else the part number. Texts are UTF-8; lengths count characters.

#include <optional>
#include <string>
#include <string_view>

#include "paperella_types.h"

namespace paperella {

// "+", ";" and "," become "_"; "/", "\", "#", "*" and "~" are removed; "=", "[" and "]" become
// "-": what a designation may not hold, since "+" and ";" separate its fields.
std::string SanitizeDesignation(std::string_view text);
int CountCharOccurrences(std::string_view character, std::string_view text);
size_t characterCount(std::string_view text);

struct Designation {
    std::string preNumber;
    std::string partNumber;
    std::string suffix;
    std::string revision;
    std::string name;
    std::string variant;
};

// pre-number + "-" + part number with pre-numbers in use, else the part number.
std::string numberPart(const Designation& d, bool preNumberInUse);
// number part + suffix + "+" + revision + "+" + name + "+" + variant.
std::string composeDesignation(const Designation& d, bool preNumberInUse);
// The document list's entry: number part + suffix + ";" + revision + ";" + variant.
std::string listEntry(const Designation& d, bool preNumberInUse);

// Argument 2 of the modes that take an existing designation, as it fills the boxes. With exactly
// three "+" it is a designation: its first field gives pre-number (before the first "-", when
// there is one), number and suffix (with suffixes in use the last character, in Keepwise always
// "L"); otherwise it is a name only.
struct ParsedArgument {
    bool isDesignation = false;
    std::optional<std::string> preNumber;  // set only when the first field holds a "-"
    std::string partNumber;
    std::optional<std::string> suffix;  // set only with suffixes in use
    std::string revision;
    std::string name;
    std::string variant;
};
ParsedArgument parseArgument2(std::string_view argument, bool suffixInUse, Mode mode);

// Today's date as a variant: "yymmdd".
std::string dateVariant(int year, int month, int day);

// The boxes whose typed characters are filtered.
enum class InputBox { PreNumber, Number, Suffix, Revision, Name, Variant };
// The text a typed character puts into the box: the character itself, its replacement ("_" for a
// space, "AE" for "ä", ...) or nothing when the box refuses it. Backspace is no character here:
// it always passes.
std::string typedText(InputBox box, char32_t character, Edition edition);

// What a box makes of its text after an edit: the pre-number and revision upper-cased; the suffix
// with its first space as "_", upper-cased; the name with every space as "_", upper-cased. Only
// ASCII letters change case.
std::string preNumberAfterEdit(std::string_view text);
std::string suffixAfterEdit(std::string_view text);
std::string nameAfterEdit(std::string_view text);
std::string revisionAfterEdit(std::string_view text);

// "New #" is disabled while the number (without "-") is the list's counter (line 1, without "-")
// plus 1, both read as whole numbers; enabled otherwise and when either is no number.
bool newNumberEnabled(std::string_view number, std::string_view counterLine);

}  // namespace paperella
