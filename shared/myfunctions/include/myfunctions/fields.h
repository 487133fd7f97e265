#pragma once
// Single fields of separator-delimited records ("a;b;c"), numbered from 0. Nothing is quoted or
// escaped, so a field never contains its separator. Matching is exact and case-sensitive.

#include <string>
#include <string_view>

namespace MyFunctions {

int CountChar(char ch, std::string_view s);

// Field Index with separator ";" / Sep; empty when Rec holds fewer than Index separators.
std::string GetField(std::string_view rec, int index);
std::string GetFieldSep(std::string_view rec, char sep, int index);

// Rec with Value in place of field Index. Records are taken to have 14 fields (0..13): for Index
// 13 or more nothing follows Value. A record with fewer fields gets empty fields up to Index.
std::string SetField(std::string_view rec, int index, std::string_view value);
std::string SetFieldSep(std::string_view rec, char sep, int index, std::string_view value);

// Rec from the first occurrence of the text of its field 13 to the end; all of Rec when field 13
// is empty or missing.
std::string TailFromField13(std::string_view rec, char sep);

}  // namespace MyFunctions
