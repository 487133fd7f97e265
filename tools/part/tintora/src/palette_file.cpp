/*
 * Turns custom fields into semicolon-separated palette lines and back, with the colour text
 * functions for the last part, and leaves file access to the shared text helpers.
 */
#include "palette_file.h"

#include "myfunctions/fields.h"
#include "myfunctions/text_lines.h"

namespace tintora {

PaletteLines newPaletteLines() {
    PaletteLines lines;
    for (int n = 1; n <= kPaletteLines; ++n)
        lines.push_back(lineOfField(n, CustomField{}));
    return lines;
}

CustomField fieldOfLine(const PaletteLines& lines, int number) {
    // The test for numbers below 1 comes before the cast, which would turn a negative number into
    // a huge index.
    if (number < 1 || size_t(number) > lines.size()) return {};
    const std::string& line = lines[size_t(number - 1)];
    const std::optional<Colour> colour = StringToColor(MyFunctions::GetFieldSep(line, ';', 3));
    if (!colour) return {};
    return {*colour, MyFunctions::GetFieldSep(line, ';', 1),
            MyFunctions::GetFieldSep(line, ';', 2)};
}

std::string lineOfField(int number, const CustomField& field) {
    return std::to_string(number) + ";" + field.caption + ";" + field.hint + ";" +
           ColorToString(field.colour);
}

void setFieldLine(PaletteLines& lines, int number, const CustomField& field) {
    while (lines.size() < size_t(number))
        lines.push_back(lineOfField(int(lines.size()) + 1, CustomField{}));
    lines[size_t(number - 1)] = lineOfField(number, field);
}

bool readPaletteFile(const std::filesystem::path& file, PaletteLines& lines, std::string* error) {
    return MyFunctions::ReadTextLines(file, lines, error);
}

bool writePaletteFile(const std::filesystem::path& file, const PaletteLines& lines,
                      std::string* error) {
    return MyFunctions::WriteTextLines(file, lines, error);
}

}  // namespace tintora
