/*
 * Reads, checks, edits and writes a material list as plain lines of text, splitting a line into
 * fields only when a check, a row or a group needs them. Reading turns the bytes of the file into
 * lines, which can then be checked and loaded into the list object. Indices given out by the
 * filter refer to the full list and hold until the next edit, since edits shift lines. Reading and
 * writing can each yield a digest to compare later with that of the file on disk.
 */
#include "material_list.h"

#include <QCryptographicHash>
#include <QString>
#include <algorithm>

#include "myfunctions/fields.h"
#include "myfunctions/text_lines.h"
#include "platform/codepage.h"
#include "platform/regular_file.h"
#include "substro_numbers.h"

namespace substro {
namespace {

// Goes through QString so that letters outside ASCII are lowered too; lowering the UTF-8 bytes one
// by one would miss them.
std::string lowered(const std::string& text) {
    return QString::fromStdString(text).toLower().toStdString();
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

// Both flags are gathered over the whole list before one is reported, so wrong separators win even
// when a bad density comes earlier: a missing ";" shifts the fields and makes the density column
// meaningless.
ListCheck checkMaterialList(const std::vector<std::string>& lines) {
    bool badSeparators = false;
    bool badDensity = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (!line.empty() && MyFunctions::CountChar(';', line) != kMaterialFields - 1)
            badSeparators = true;
        const std::string density = MyFunctions::GetFieldSep(line, ';', 2);
        // Index 0 is the header, whose third field is a column title and not a number.
        if (i > 0 && !density.empty() && !readNumber(density)) badDensity = true;
    }
    if (badSeparators) return ListCheck::BadSeparators;
    if (badDensity) return ListCheck::BadDensity;
    return ListCheck::Ok;
}

std::string listCheckMessage(ListCheck check, const std::string& listPath,
                             const std::string& samplePath) {
    const std::string head = "MatListFile " + quoted(listPath) + " seems to be corrupted.\n\n";
    const std::string tail =
        "The sample List can be found in the Tessa installation directory: " + quoted(samplePath);
    if (check == ListCheck::BadSeparators)
        return head +
               "Please check the number of separators (semicolon) per line against the material "
               "sample list which comes with Tessa:\n\n" +
               tail;
    if (check == ListCheck::BadDensity)
        return head +
               "Please check the position (column) of density value and against material sample "
               "list which comes with Tessa.\n"
               "Also make sure that the density value is a valid float using a \".\" (point) or "
               "\",\" (comma) as decimal separator!\n\n" +
               tail;
    return {};
}

std::string unreadableListMessage(const std::string& listPath) {
    return "MatListFile " + quoted(listPath) + " does not exist.";
}

// Three separators between the values and five behind them make the eight that checkMaterialList
// demands. The values go in unchanged, so they must not contain a ";" themselves.
std::string materialLine(const std::string& group, const std::string& designation,
                         const std::string& density, const std::string& remark) {
    return group + ";" + designation + ";" + density + ";" + remark + ";;;;;";
}

std::vector<std::string> rowCells(const std::string& line) {
    std::vector<std::string> cells;
    for (int field = 0; field < kMaterialFields; ++field)
        cells.push_back(MyFunctions::GetFieldSep(line, ';', field));
    // Only the cell changes, "7,85" to "7.85"; the line in the list keeps its comma.
    cells[2] = commaToPoint(cells[2]);
    return cells;
}

std::vector<std::string> columnTitles(const std::vector<std::string>& lines) {
    std::vector<std::string> titles(kMaterialFields, " ");
    const std::string header = lines.empty() ? std::string() : lines.front();
    for (int field = 0; field < 4; ++field)
        titles[field] = " " + MyFunctions::GetFieldSep(header, ';', field);
    return titles;
}

std::string extraValues(const std::string& line) {
    return MyFunctions::GetFieldSep(line, ';', 7) + ";" + MyFunctions::GetFieldSep(line, ';', 8);
}

std::string filterText(const std::string& typed) {
    std::string text = typed;
    // The match is a plain substring search, so a wildcard has no meaning in it: "St*37" searches
    // for "St37", and "*" alone becomes empty and lets every line through.
    std::erase_if(text, [](char c) { return c == '*' || c == '%' || c == '?'; });
    return text;
}

void MaterialList::load(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    forgetUndo();
    modified_ = false;
}

std::vector<size_t> MaterialList::shownLines(const std::optional<std::string>& group,
                                             const std::string& filter) const {
    const std::string wantedGroup = group ? lowered(*group) : std::string();
    const std::string wantedText = lowered(filterText(filter));
    std::vector<size_t> shown;
    // Starts at 1 to leave out the header. The group is searched in the whole line, so a line that
    // has the group's text in its remark is shown as well.
    for (size_t i = 1; i < lines_.size(); ++i) {
        const std::string line = lowered(lines_[i]);
        if (group && line.find(wantedGroup) == std::string::npos) continue;
        if (!wantedText.empty() && line.find(wantedText) == std::string::npos) continue;
        shown.push_back(i);
    }
    return shown;
}

std::vector<std::string> MaterialList::groups(const std::vector<size_t>& lineIndices) const {
    std::vector<std::string> result;
    for (size_t i : lineIndices) {
        const std::string group = MyFunctions::GetFieldSep(lines_.at(i), ';', 0);
        // Compares with case, unlike the filter: "Steel" and "steel" are two groups here.
        if (std::find(result.begin(), result.end(), group) == result.end()) result.push_back(group);
    }
    return result;
}

// Must run before the lines change, as it copies them. Each call overwrites the previous copy,
// which limits undo to one level.
void MaterialList::beforeEdit() {
    undo_ = lines_;
    undoAvailable_ = true;
    modified_ = true;
}

size_t MaterialList::add(std::optional<size_t> after, const std::string& line) {
    beforeEdit();
    if (lines_.empty()) lines_.emplace_back();  // a list without a header gets an empty one
    // Clamped to the end: with 3 lines, `after` 1 inserts at 2, while `after` 7 gives 3 and
    // appends. Without `after` the result is 1, right below the header.
    const size_t at = std::min(after.value_or(0) + 1, lines_.size());
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
    return at;
}

void MaterialList::modify(size_t line, const std::string& text) {
    beforeEdit();
    lines_.at(line) = text;
}

void MaterialList::remove(size_t line) {
    // Tested before beforeEdit, so a call that removes nothing keeps the earlier undo copy and the
    // modified flag; the two moves do the same.
    if (line >= lines_.size()) return;
    beforeEdit();
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line));
}

std::optional<size_t> MaterialList::moveUp(size_t line) {
    if (!canMoveUp(line)) return std::nullopt;
    beforeEdit();
    std::swap(lines_[line], lines_[line - 1]);
    return line - 1;
}

std::optional<size_t> MaterialList::moveDown(size_t line) {
    if (!canMoveDown(line)) return std::nullopt;
    beforeEdit();
    std::swap(lines_[line], lines_[line + 1]);
    return line + 1;
}

bool MaterialList::undo() {
    if (!undoAvailable_) return false;
    lines_ = undo_;
    forgetUndo();
    return true;
}

// The flag is needed beside the copy because an empty copy can be a valid state to return to, as
// after adding to an empty list.
void MaterialList::forgetUndo() {
    undo_.clear();
    undoAvailable_ = false;
}

bool materialListExists(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload reports a failed query as false instead of throwing.
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

namespace {

ListStamp stampOf(std::string_view bytes) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256);
    return ListStamp{digest.toStdString()};
}

bool readListBytes(const std::filesystem::path& file, std::string& bytes) {
    return platform::readRegularFile(file, MyFunctions::kMaxTextFileBytes, bytes, nullptr);
}

}  // namespace

ListFile readMaterialList(const std::filesystem::path& file, std::vector<std::string>& lines,
                          ListStamp* stamp) {
    lines.clear();
    if (!materialListExists(file)) return ListFile::Missing;
    std::string bytes;
    if (!readListBytes(file, bytes)) return ListFile::Unreadable;
    lines = MyFunctions::LinesFromBytes(bytes);
    // Stamped from the same bytes the lines came from; a second read could already see another
    // save.
    if (stamp) *stamp = stampOf(bytes);
    return ListFile::Read;
}

std::optional<ListStamp> materialListStamp(const std::filesystem::path& file) {
    std::string bytes;
    if (!materialListExists(file) || !readListBytes(file, bytes)) return std::nullopt;
    return stampOf(bytes);
}

bool writeMaterialList(const std::filesystem::path& file, const std::vector<std::string>& lines,
                       std::string* error, ListStamp* stamp) {
    // As WriteTextLines writes them, kept to stamp what the file holds.
    std::string bytes;
    for (const std::string& line : lines)
        bytes += platform::utf8ToCp1252(line) + "\r\n";
    if (!MyFunctions::WriteWholeFile(file, bytes, error)) return false;
    // Taken from the bytes just written and only after success, so on failure the caller's stamp
    // stays as it was.
    if (stamp) *stamp = stampOf(bytes);
    return true;
}

}  // namespace substro
