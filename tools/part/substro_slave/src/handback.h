#pragma once
// The hand-back file "hs.dat" between Substro's macro and its dialog (Windows-1252, CR LF).
//
// In, as the macro writes it: line 1 the part's name; every further line one body,
// "name;material;density;volume" (density in g/ccm, volume in ccm, each with a decimal point or
// comma). One body line carries the mark "[~PB~]": the part's main body.
//
// Out, as the dialog writes it when the user applied: line 1 the part's name, then one line per
// changed body, in the order of its first change:
//   name;material;density;extra 1;extra 2   a material from a list, or a custom one
//   name;designation;density                a fixed weight
//   name;None;1 / name;Remove;0             material removed (and its parameters)

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace substro {

inline constexpr const char* kPartBodyMark = "[~PB~]";

struct HandBackBody {
    std::string name;
    std::string material;
    std::string density;  // with "." as separator; empty when it does not read as a number
    double volume = 0;    // 0 when it does not read as a number
    bool operator==(const HandBackBody&) const = default;
};

struct HandBack {
    std::string partName;
    std::vector<HandBackBody> bodies;
    std::optional<size_t> partBody;  // index into bodies; none without a mark
};

// The file's lines as the dialog takes them: the first mark of every marked line removed (of
// several marked body lines the last is the PartBody; a mark in the part name marks no body).
HandBack parseHandBack(std::vector<std::string> lines);

// Reads the file; false with the reason when it cannot be read.
bool readHandBack(const std::filesystem::path& file, HandBack& handBack, std::string* error);

// The lines the dialog will write.
class HandBackOutput {
public:
    // Line 1, the part's name (set again before every change).
    void setPartName(const std::string& partName);
    // The body's line takes the place of its earlier line (the line, from line 2 on, whose text
    // before its first ";" is the body's name), or is added at the end.
    void put(const std::string& bodyName, const std::string& line);
    void clear() { lines_.clear(); }
    // Fewer than two lines: nothing changed, and a close counts as cancelled.
    bool changed() const { return lines_.size() >= 2; }
    const std::vector<std::string>& lines() const { return lines_; }
    // Overwrites the file whole; false with the reason when it cannot be written (the file is
    // then left as it was).
    bool write(const std::filesystem::path& file, std::string* error) const;

private:
    std::vector<std::string> lines_;
};

}  // namespace substro
