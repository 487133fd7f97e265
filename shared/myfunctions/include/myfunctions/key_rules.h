#pragma once
// Key rules: what an edit field takes of each character the user enters. A rule gives, for one
// character, the text that goes into the field in its place: the character itself, a replacement
// ("." for ",", "AE" for "ä") or nothing when the field refuses it. The Qt side that gives a field
// its rule on every way text comes in is MyFunctions::SetKeyRule (myfunctions/key_rule_field.h);
// this is the part without a window: the rules and the checks of a final text.
//
// Texts are UTF-8. A one-line field never takes a line break or another control character,
// whatever its rule says.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace MyFunctions {

using KeyRule = std::function<std::string(char32_t)>;

// Line feed, carriage return and the other control characters (C0, DEL, C1), and the Unicode
// line and paragraph separators.
bool IsControlCharacter(char32_t c);

// Every character as it is.
KeyRule TakesEveryCharacter();
// Every character but `separator`: for the fields whose text ends up as a field of a record.
KeyRule RefusesSeparator(char separator = ';');
// The digits 0 to 9 only: for a number such as a port.
KeyRule TakesDigitsOnly();

// The text as the field takes it when it is entered: every character through the rule, control
// characters dropped.
std::string ApplyKeyRule(std::string_view text, const KeyRule& rule);

// True when the rule takes every character of the text as it is and the text holds no control
// character: the text could have been entered into the field.
bool FollowsKeyRule(std::string_view text, const KeyRule& rule);

// Apply's check of a field's final text: every character one the rule takes as it is, or one that
// the text the program put into the field holds (a value read from a file keeps what it had when
// the user edits it). No control character in any case.
bool EnteredTextFollowsKeyRule(std::string_view text, std::string_view programText,
                               const KeyRule& rule);

// True when the text can stand as a field of a record separated by `separator`: no separator,
// no line break (nor another control character, which would change the line in the file).
bool FitsRecordField(std::string_view text, char separator = ';');

// The first character of the text that the rule does not take as it is, or that is a control
// character; nullopt when there is none. For a check that refuses a text, so that its message can
// name the character (CharacterName).
std::optional<char32_t> FirstCharacterNotTaken(std::string_view text, const KeyRule& rule);
// The first control character of the text; nullopt when there is none.
std::optional<char32_t> FirstControlCharacter(std::string_view text);
// A character as a message names it: "a line break (LF)", "a carriage return (CR)", "a tab",
// "the control character U+0001"; any other character in double quotation marks ("\";\"").
std::string CharacterName(char32_t c);

}  // namespace MyFunctions
