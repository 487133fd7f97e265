#pragma once
// Densilook's lookup without windows: the material key in a part file's bytes, the material
// table carried by the program, and the texts the window shows.
//
// The table is 8-bit text (Windows-1252), lines ended by a line feed, 19 tab-separated columns:
// line 1 the column titles, line 2 internal field names, line 3 the list's date in column 0,
// then one material per line with its key in column 1. Texts come back as UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace densilook {

// The first material key in a part file's bytes: "QEV111" and the 6 characters after it, every
// byte of value 32 or less and the byte 127 read as a blank; empty when there is none.
// moreThanOne: "QEV111" occurs again from 16 characters after the first occurrence on.
struct KeyScan {
    std::string key;
    bool moreThanOne = false;
};
KeyScan readKey(std::string_view bytes);

inline constexpr const char* kKeyStart = "QEV111";
inline constexpr int kFirstColumn = 2;  // the grid shows table columns 2 to 13
inline constexpr int kColumnCount = 12;

class MaterialTable {
public:
    explicit MaterialTable(std::string_view cp1252Text);

    // The titles of columns 2 to 13 (line 1).
    std::vector<std::string> titles() const;
    // The list's date: line 3 before its first tab.
    std::string date() const;
    // The first material line whose key column equals the key: all its columns; nullopt when
    // the table has none.
    std::optional<std::vector<std::string>> find(const std::string& key) const;

private:
    std::vector<std::vector<std::string>> lines_;
};

// What the window shows for one lookup.
struct Lookup {
    std::string material;            // the Material box
    std::vector<std::string> cells;  // the grid's data row: columns 2 to 13, or empty
};
Lookup lookUp(const MaterialTable& table, const std::string& key);

// The mass box: " " + the argument with its first "," made a "."; "  n/a" when empty.
std::string massText(const std::string& argument);
// The surface box: " " + the argument; "  n/a" when empty.
std::string surfaceText(const std::string& argument);

}  // namespace densilook
