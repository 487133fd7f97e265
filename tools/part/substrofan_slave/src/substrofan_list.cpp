/*
 * Turns list files into part rows and back, and builds the macro texts for CATIA, without touching
 * any widget. A file's bytes pass through readListFile, which yields UTF-8 lines, and then
 * buildList, which yields the product name, the rows and the hint count; saveListFile goes the
 * other way. Inside the program text is UTF-8 with decimal points, while files are written in code
 * page 1252 and row lines with decimal commas. List and macro files share writeWhole, so both are
 * replaced in one step.
 */
#include "substrofan_list.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "myfunctions/fields.h"
#include "myfunctions/hand_back.h"
#include "myfunctions/lists.h"
#include "myfunctions/macro_text.h"
#include "platform/codepage.h"
#include "platform/regular_file.h"

namespace substrofan {

using namespace tooldialog;

ToolParameters parameters() {
    ToolParameters p;
    p.displayTitle = "Substrofan";
    p.abortFlag = AbortFlag::UserAbbort;  // true at show; Apply Material never writes it false
    p.closer = true;
    p.launcherCheck = true;
    p.instantStart = false;
    p.positionKey = PositionKey::ToolKey;
    p.clamping = Clamping::PrimaryScreen;
    p.macroStart = MacroStart::Own;  // the generated macros; the base's start is never used
    p.wakeUp = WakeUp::None;
    p.maxNewInstances = kNoSingleInstanceGuard;
    p.storedSize = StoredSize::None;
    p.formClass = "TForm1";
    return p;
}

namespace {

// Lines as a text list reads them: CR LF or LF, no empty line after a final line break.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The code may stand anywhere in the line, not just in the hint field, and upper and lower case
// differ.
bool holdsHintCode(const std::string& line) {
    return std::any_of(kHintCodes.begin(), kHintCodes.end(),
                       [&](const char* code) { return line.find(code) != std::string::npos; });
}

// Writes the bytes to a sibling file first and puts it in place, so that a failed write never
// leaves half a file where a good one was.
bool writeWhole(const std::filesystem::path& file, const std::string& bytes, std::string* error) {
    // The partial file lies in the same folder as the target, so the rename stays within one file
    // system and can replace the old file in one step.
    std::filesystem::path partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << bytes;
        // Closing flushes the buffer, so a full disk may show up only now; the stream has to be
        // tested after this and not right after the write.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            if (error) *error = "cannot write " + file.string();
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, file, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// Builds a macro by putting an assignment in place of the template's fifth line; a shorter
// template is first filled up with empty lines. For the name DocToOpen that line becomes
// "DocToOpen = " and the quoted value. A value that can't be written as a literal gives an error
// and no text, and handOver then stops.
GeneratedMacro withFifthLine(const std::string& templateText, const std::string& name,
                             const std::string& value) {
    GeneratedMacro macro;
    const std::optional<std::string> literal = macroLiteral(value);
    if (!literal) {
        macro.error = "bad value";
        return macro;
    }
    std::vector<std::string> lines = splitLines(templateText);
    if (lines.size() < 5) lines.resize(5);
    lines[4] = name + " = " + *literal;
    for (const std::string& line : lines)
        macro.text += line + "\r\n";
    return macro;
}

// Changes a to z and nothing else, whatever the locale. The bytes of other UTF-8 characters stay
// whole, so accented letters match only in the same case.
char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

}  // namespace

// No value means that the file could not be read or was refused, for instance for its size; an
// empty file gives an empty list of lines instead.
std::optional<std::vector<std::string>> readListFile(const std::filesystem::path& file) {
    std::string bytes;
    if (!platform::readRegularFile(file, MyFunctions::kMaxHandBackBytes, bytes, nullptr))
        return std::nullopt;
    return splitLines(platform::cp1252ToUtf8(bytes));
}

MaterialList buildList(std::vector<std::string> lines, bool filterHints) {
    // Comes before duplicates are removed, so lines that differed only in "7,85" and "7.85" are
    // equal by then.
    for (std::string& line : lines)
        std::replace(line.begin(), line.end(), ',', '.');
    if (filterHints && !lines.empty()) {
        // The first line is the product, not a part, and has to stay in front. The filter drops it
        // when it holds no hint code, so it is kept aside and put back; when it does hold one it
        // survives, and adding it again would make it a part row.
        const std::string product = lines.front();
        std::erase_if(lines, [](const std::string& line) { return !holdsHintCode(line); });
        if (!holdsHintCode(product)) lines.insert(lines.begin(), product);
    }
    MyFunctions::RemoveDuplicates(lines);

    MaterialList list;
    if (lines.empty()) return list;
    list.productName = lines.front();
    for (size_t i = 1; i < lines.size(); ++i) {
        PartRow row;
        row.partNumber = MyFunctions::GetField(lines[i], 0);
        row.material = MyFunctions::GetField(lines[i], 1);
        row.density = MyFunctions::GetField(lines[i], 2);
        row.hint = MyFunctions::GetField(lines[i], 3);
        // A single blank stands for no hint. Any other text counts, an empty one too.
        if (row.hint != " ") ++list.hints;
        list.rows.push_back(std::move(row));
    }
    return list;
}

// Writes the form that buildList reads: the product line, then four fields per row joined by
// semicolons. The dots in a row turn back into commas, so density 7.85 is stored as 7,85.
bool saveListFile(const std::filesystem::path& file, const std::string& productName,
                  const std::vector<PartRow>& rows, std::string* error) {
    std::string text = productName + "\r\n";
    for (const PartRow& row : rows) {
        std::string line = row.partNumber + ";" + row.material + ";" + row.density + ";" + row.hint;
        std::replace(line.begin(), line.end(), '.', ',');
        text += line + "\r\n";
    }
    return writeWhole(file, platform::utf8ToCp1252(text), error);
}

// Cuts the number from the front of a grid text; without a '+', or with one before index 3, the
// result is empty. Later tests override earlier ones: "N12345678+Bolt" gives "N12345678", and
// "A12345+Bolt" gives "A12345", because the '+' at index 6 outranks the 11 characters for 'A'. A
// length past the end just takes the whole text.
std::string cutPartNumber(const std::string& text) {
    const size_t plus = text.find('+');
    if (plus == std::string::npos || plus < 3) return {};
    size_t n = 10;
    if (text.size() >= 11 && text[10] == 'V') n = 14;
    if (text[0] == 'A') n = 11;
    if (text[0] == 'N') n = plus;
    if (text.size() >= 7 && text[6] == '+') n = 6;
    return text.substr(0, n);
}

// Searches forward from the row after the current one and does not wrap: with row 4 current it
// starts at 5, and with none current (-1) at 0. An empty search text would match the first row
// tried, so the caller turns it away.
std::optional<int> searchRows(const std::vector<std::string>& texts, int current,
                              const std::string& search) {
    std::string wanted = search;
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), upperAscii);
    for (int row = std::max(current + 1, 0); row < int(texts.size()); ++row) {
        std::string text = texts[row];
        std::transform(text.begin(), text.end(), text.begin(), upperAscii);
        if (text.find(wanted) != std::string::npos) return row;
    }
    return std::nullopt;
}

std::optional<std::string> macroLiteral(const std::string& value) {
    return MyFunctions::MacroStringLiteral(value);
}

GeneratedMacro materialMatchMacro(const std::string& templateText, const std::string& listFile) {
    return withFifthLine(templateText, "MatDatei", listFile);
}

GeneratedMacro openDocumentMacro(const std::string& templateText, const std::string& partNumber) {
    return withFifthLine(templateText, "DocToOpen", partNumber);
}

// The name is fixed, so each macro replaces the one before it in the folder. The result is the
// path to hand to CATIA, or no value with error filled in.
std::optional<std::filesystem::path> writeGeneratedMacro(const std::filesystem::path& folder,
                                                         const std::string& text,
                                                         std::string* error) {
    const std::filesystem::path file = folder / "tmp.catscript";
    if (!writeWhole(file, platform::utf8ToCp1252(text), error)) return std::nullopt;
    return file;
}

}  // namespace substrofan
