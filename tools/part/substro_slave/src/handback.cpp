/*
 * Turns the lines of the hand-back file into a part name and its bodies, and collects the lines
 * that go back. parseHandBack works on plain lines, so readHandBack only adds the file access.
 * HandBackOutput keeps the part name at index 0 and body lines after it, so setPartName has to run
 * before the first put, or a body line would land in the name's place and be overwritten.
 */
#include "handback.h"

#include "myfunctions/fields.h"
#include "myfunctions/text_lines.h"
#include "substro_numbers.h"

namespace substro {

HandBack parseHandBack(std::vector<std::string> lines) {
    HandBack handBack;
    const std::string mark = kPartBodyMark;
    std::optional<size_t> markedLine;
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t at = lines[i].find(mark);
        if (at == std::string::npos) continue;
        // The mark is cut out before the fields are split, so that it does not stay in a name or
        // spoil a number.
        lines[i].erase(at, mark.size());
        markedLine = i;
    }
    if (lines.empty()) return handBack;
    handBack.partName = lines.front();
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        HandBackBody body;
        body.name = MyFunctions::GetField(line, 0);
        body.material = MyFunctions::GetField(line, 1);
        // The macro always writes numbers here; a field that does not read is taken as unknown.
        const std::string density = MyFunctions::GetField(line, 2);
        if (readNumber(density)) body.density = commaToPoint(density);
        body.volume = readNumber(MyFunctions::GetField(line, 3)).value_or(0);
        handBack.bodies.push_back(std::move(body));
    }
    // Bodies start at line index 1, so the index shifts by one: a mark on lines[3] gives partBody
    // 2.
    if (markedLine && *markedLine > 0) handBack.partBody = *markedLine - 1;
    return handBack;
}

bool readHandBack(const std::filesystem::path& file, HandBack& handBack, std::string* error) {
    std::vector<std::string> lines;
    if (!MyFunctions::ReadTextLines(file, lines, error)) return false;
    handBack = parseHandBack(std::move(lines));
    return true;
}

void HandBackOutput::setPartName(const std::string& partName) {
    if (lines_.empty())
        lines_.push_back(partName);
    else
        lines_.front() = partName;
}

void HandBackOutput::put(const std::string& bodyName, const std::string& line) {
    // Line 1 is the part's name, which may read like a body's name: never replaced.
    for (size_t i = 1; i < lines_.size(); ++i) {
        if (MyFunctions::GetField(lines_[i], 0) == bodyName) {
            lines_[i] = line;
            return;
        }
    }
    lines_.push_back(line);
}

// Writes whatever has been collected, even nothing but the name; asking changed() first is left to
// the caller.
bool HandBackOutput::write(const std::filesystem::path& file, std::string* error) const {
    return MyFunctions::WriteTextLines(file, lines_, error);
}

}  // namespace substro
