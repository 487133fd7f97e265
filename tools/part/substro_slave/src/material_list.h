#pragma once
// Material lists (".mat"): Windows-1252 text with CR LF, one material a line of nine
// ";"-separated fields: group; designation; density (g/ccm, "." or ","); remark; three further
// values; two extra values that travel into the hand-back file. Line 1 is the header: its first
// four fields are the column titles.
//
// MaterialList holds the lines of the list the window shows, with the edits the window offers
// (add, modify, remove, move, one level of undo) and the filter that picks the lines it shows.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace substro {

inline constexpr int kMaterialFields = 9;
inline constexpr const char* kSampleListName = "MatListSample.mat";

// A list must pass this check before it is shown: every line that is not empty has exactly eight
// ";"; from line 2 on, a density that is not empty is a number.
enum class ListCheck { Ok, BadSeparators, BadDensity };
ListCheck checkMaterialList(const std::vector<std::string>& lines);

// Why the list was rejected, naming the list and the sample list that shows the format.
std::string listCheckMessage(ListCheck check, const std::string& listPath,
                             const std::string& samplePath);
// The list file could not be read.
std::string unreadableListMessage(const std::string& listPath);

// The line the list-item dialog writes: the four values and five empty fields.
std::string materialLine(const std::string& group, const std::string& designation,
                         const std::string& density, const std::string& remark);

// The nine cells of a line as a row shows them: the density with every "," turned into ".".
std::vector<std::string> rowCells(const std::string& line);
// The nine column titles: a blank and fields 1 to 4 of the header; a blank for the others.
std::vector<std::string> columnTitles(const std::vector<std::string>& lines);
// Fields 8 and 9 of the line, joined by ";".
std::string extraValues(const std::string& line);

// The filter box's text as the filter takes it: "*", "%" and "?" removed.
std::string filterText(const std::string& typed);

class MaterialList {
public:
    // A new list: nothing to undo, nothing to save.
    void load(std::vector<std::string> lines);
    void clear() { load({}); }
    const std::vector<std::string>& lines() const { return lines_; }

    // The lines shown (indices from 1 on) for a group (none: all groups) and a filter text: the
    // whole line, lower-cased, must hold the group and the filter text, lower-cased.
    std::vector<size_t> shownLines(const std::optional<std::string>& group,
                                   const std::string& filter) const;
    // Field 1 of the lines, each text once, in order of appearance.
    std::vector<std::string> groups(const std::vector<size_t>& lineIndices) const;

    // Edits: each keeps the lines before it for undo and marks the list modified.
    // The line goes right after `after` (none: after the header); its index.
    size_t add(std::optional<size_t> after, const std::string& line);
    void modify(size_t line, const std::string& text);
    void remove(size_t line);
    // A material line changes places with its neighbour; the header never moves. The line's new
    // index, or nullopt when it cannot move.
    std::optional<size_t> moveUp(size_t line);
    std::optional<size_t> moveDown(size_t line);
    bool canMoveUp(size_t line) const { return line > 1 && line < lines_.size(); }
    bool canMoveDown(size_t line) const { return line >= 1 && line + 1 < lines_.size(); }

    // The lines before the last edit come back; one level only.
    bool undo();
    bool undoAvailable() const { return undoAvailable_; }
    void forgetUndo();

    bool modified() const { return modified_; }
    void markSaved() { modified_ = false; }

private:
    void beforeEdit();

    std::vector<std::string> lines_;
    std::vector<std::string> undo_;
    bool undoAvailable_ = false;
    bool modified_ = false;
};

// What a list file held when it was read or written (a digest of its bytes), so that a save
// notices when someone else saved the file in between.
struct ListStamp {
    std::string digest;
    bool operator==(const ListStamp&) const = default;
};

// A list file: its lines, or why it cannot be read.
enum class ListFile { Read, Missing, Unreadable };
ListFile readMaterialList(const std::filesystem::path& file, std::vector<std::string>& lines,
                          ListStamp* stamp = nullptr);
// What the file holds now; nullopt when it is missing or cannot be read.
std::optional<ListStamp> materialListStamp(const std::filesystem::path& file);
// True when a file of that path exists to be read (a folder does not count).
bool materialListExists(const std::filesystem::path& file);
// Writes the lines whole; false with the reason when the file cannot be written, which then is
// as it was. *stamp: what the file holds once written.
bool writeMaterialList(const std::filesystem::path& file, const std::vector<std::string>& lines,
                       std::string* error, ListStamp* stamp = nullptr);

}  // namespace substro
