/*
 * Reads and replaces single fields of a text record, parted by ";" unless the caller names another
 * separator. Fields count from 0, and the results are new strings, so the record passed in stays
 * unchanged.
 */
#include "myfunctions/fields.h"

#include <vector>

namespace MyFunctions {

int CountChar(char ch, std::string_view s) {
    int count = 0;
    for (char c : s)
        count += c == ch;
    return count;
}

std::string GetField(std::string_view rec, int index) {
    return GetFieldSep(rec, ';', index);
}

std::string GetFieldSep(std::string_view rec, char sep, int index) {
    // Enough separators must exist before the loop: otherwise find gives npos, npos + 1 wraps to
    // 0, and the last field would come back in place of an empty one.
    if (index < 0 || CountChar(sep, rec) < index) return {};
    for (int i = 0; i < index; ++i)
        rec.remove_prefix(rec.find(sep) + 1);
    return std::string(rec.substr(0, rec.find(sep)));
}

std::string SetField(std::string_view rec, int index, std::string_view value) {
    return SetFieldSep(rec, ';', index, value);
}

std::string SetFieldSep(std::string_view rec, char sep, int index, std::string_view value) {
    if (index < 0) return std::string(rec);
    std::string result;
    std::string_view rest = rec;
    bool fieldsLeft = true;
    for (int i = 0; i < index; ++i) {
        size_t end = rest.find(sep);
        if (fieldsLeft) result += rest.substr(0, end);
        result += sep;
        // Past the last field only separators are added: setting field 2 of "a" to "X" gives
        // "a;;X".
        if (end == std::string_view::npos) {
            fieldsLeft = false;
            rest = {};
        } else {
            rest.remove_prefix(end + 1);
        }
    }
    result += value;
    // From field 13 on, whatever followed the field is dropped; below that, the later fields are
    // kept.
    if (index >= 13 || !fieldsLeft) return result;
    size_t endOfField = rest.find(sep);
    if (endOfField != std::string_view::npos) {
        result += sep;
        result += rest.substr(endOfField + 1);
    }
    return result;
}

std::string TailFromField13(std::string_view rec, char sep) {
    std::string field = GetFieldSep(rec, sep, 13);
    if (field.empty()) return std::string(rec);
    return std::string(rec.substr(rec.find(field)));
}

}  // namespace MyFunctions
