// Values, addresses, the colour palette and text widths: the small pieces the model is made of.

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/excel.h"

namespace platform::excel {

namespace {

// Excel's standard palette, ColorIndex 1 to 56.
constexpr std::array<uint32_t, 56> kPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// Advance widths of Calibri, the standard font, in units of 1/2048 em, for ' ' to '~'.
constexpr std::array<int, 95> kCalibriWidths = {
    463,  544,  821,  1038, 1038, 1464, 1401, 452,  621,  621,  1038, 1038, 511,  627,  517,  791,
    1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 548,  548,  1038, 1038, 1038, 949,
    1837, 1185, 1114, 1092, 1260, 1000, 941,  1292, 1276, 516,  653,  1064, 861,  1751, 1322, 1356,
    1058, 1378, 1112, 941,  998,  1314, 1162, 1822, 1063, 998,  959,  628,  791,  628,  1038, 1020,
    585,  981,  1076, 866,  1076, 1019, 625,  964,  1076, 470,  490,  931,  470,  1636, 1076, 1080,
    1076, 1076, 714,  801,  686,  1076, 925,  1464, 887,  927,  809,  686,  941,  686,  1038,
};
// Added once for a character outside ' ' to '~', in the same 1/2048 em units as the table above.
constexpr int kOtherCharacterWidth = 1040;
// Bold text has no table of its own: textWidth() scales the whole line by this factor.
constexpr double kBoldWidening = 1.04;

}  // namespace

// Turns the one-based ColorIndex into a zero-based position: 3 reads kPalette[2], 0xFF0000.
// Anything outside 1 to 56 gives nullopt before the array is touched.
std::optional<uint32_t> paletteColour(int colorIndex) {
    if (colorIndex < 1 || colorIndex > 56) return std::nullopt;
    return kPalette[static_cast<size_t>(colorIndex - 1)];
}

// Finds exact matches only and ignores the top byte of `rgb`. The palette repeats some colours and
// the lowest index wins, so the trip there and back can change an index: 32 is 0x0000FF, which
// comes back as 5.
std::optional<int> paletteIndex(uint32_t rgb) {
    for (size_t i = 0; i < kPalette.size(); ++i)
        if (kPalette[i] == (rgb & 0xFFFFFF)) return static_cast<int>(i + 1);
    return std::nullopt;
}

std::string CellValue::toString() const {
    switch (kind) {
        case Kind::Empty:
            return {};
        case Kind::Text:
            return text;
        case Kind::Number: {
            char buffer[64];
            // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 reads "0.3". %g drops
            // trailing zeros and turns to an exponent for large values: 1e15 becomes "1e+15".
            std::snprintf(buffer, sizeof buffer, "%.15g", number);
            return buffer;
        }
    }
    return {};
}

// The letters have no zero digit, hence the 1 taken off before both the remainder and the
// division. For 28, 27 % 26 gives 'B' and 27 / 26 leaves 1, which gives 'A': "AB". Zero and
// negative columns give an empty name.
std::string columnName(int column) {
    std::string name;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        name.insert(name.begin(), static_cast<char>('A' + digit));
        column = (column - 1) / 26;
    }
    return name;
}

namespace {

// Reads one cell such as "B7" or "$B$7" as {row, column}; the whole text has to be used up.
std::optional<std::pair<int, int>> parseCell(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && text[i] == '$') ++i;
    int column = 0;
    const size_t letters = i;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) {
        column = column * 26 + (std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 1);
        // Tested after every letter, so a long run of letters is refused before `column` can
        // overflow.
        if (column > kMaxColumns) return std::nullopt;
        ++i;
    }
    if (i == letters) return std::nullopt;
    if (i < text.size() && text[i] == '$') ++i;
    int row = 0;
    const char* begin = text.data() + i;
    const char* end = text.data() + text.size();
    auto [rest, ec] = std::from_chars(begin, end, row);
    // from_chars reports missing digits and overflow through `ec`, and `rest` shows trailing
    // characters. It accepts a minus sign, which the test for row < 1 catches.
    if (ec != std::errc() || rest != end || row < 1 || row > kMaxRows) return std::nullopt;
    return std::pair{row, column};
}

}  // namespace

// The corners may come in any order: "C5:A2" gives top 2, left 1, bottom 5, right 3. Without a
// colon both corners are the same cell; "A1:" fails because its second half is empty.
std::optional<Area> parseAddress(std::string_view text) {
    const size_t colon = text.find(':');
    const auto first = parseCell(text.substr(0, colon));
    if (!first) return std::nullopt;
    auto last = first;
    if (colon != std::string_view::npos) last = parseCell(text.substr(colon + 1));
    if (!last) return std::nullopt;
    return Area{std::min(first->first, last->first), std::min(first->second, last->second),
                std::max(first->first, last->first), std::max(first->second, last->second)};
}

std::string address(const Area& area) {
    std::string text = columnName(area.left) + std::to_string(area.top);
    if (area.bottom != area.top || area.right != area.left)
        text += ":" + columnName(area.right) + std::to_string(area.bottom);
    return text;
}

// The width of the widest line, in the unit of `size`: "A" at 11 points is 1185 / 2048 * 11, about
// 6.36 points. Control characters such as tabs add nothing.
double textWidth(std::string_view utf8, double size, bool bold) {
    double widest = 0;
    double units = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '\n') {
            widest = std::max(widest, units);
            units = 0;
        } else if (c >= 0x20 && c < 0x7F) {
            units += kCalibriWidths[c - 0x20];
        } else if (c >= 0xC0) {  // first byte of a multi-byte character; the others add nothing
            units += kOtherCharacterWidth;
        }
    }
    // The last line has no '\n' after it to close it.
    widest = std::max(widest, units);
    return widest / 2048.0 * size * (bold ? kBoldWidening : 1.0);
}

double columnWidthToPoints(double characters) {
    // Excel draws a column as whole pixels: 7 per character of the standard font plus 5 of
    // padding (narrower than one character: 12 per character).
    const double pixels =
        characters < 1 ? std::trunc(characters * 12 + 0.5) : std::trunc(characters * 7 + 0.5) + 5;
    return pixels * 0.75;
}

}  // namespace platform::excel
