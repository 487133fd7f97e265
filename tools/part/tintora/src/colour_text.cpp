/*
 * Translates 32-bit colour values to text and back, and derives from a value its drawn RGB, its
 * font colour and its decimal triple. One name table serves both directions: writing searches it
 * by value, reading by name, and both fall back to numbers when nothing matches. ContrastFontColor
 * and rgbText first pass the value through colourToRgb, which asks the caller's lookup for system
 * colours, so no desktop state is kept here.
 */
#include "colour_text.h"

#include <array>
#include <cstdio>
#include <limits>

namespace tintora {
namespace {

struct NamedColour {
    const char* name;
    Colour value;
};

// The index sits in the low bytes below the $FF marker: system(15) is 0xFF00000F.
constexpr Colour system(int index) {
    return kSystemColourBase | Colour(index);
}

// Every colour that has a name, in the order of the platform's own table.
constexpr std::array<NamedColour, 52> kNames{{
    {"clBlack", 0x00000000},
    {"clMaroon", 0x00000080},
    {"clGreen", 0x00008000},
    {"clOlive", 0x00008080},
    {"clNavy", 0x00800000},
    {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},
    {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0},
    {"clRed", 0x000000FF},
    {"clLime", 0x0000FF00},
    {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},
    {"clFuchsia", 0x00FF00FF},
    {"clAqua", 0x00FFFF00},
    {"clWhite", 0x00FFFFFF},
    {"clMoneyGreen", 0x00C0DCC0},
    {"clSkyBlue", 0x00F0CAA6},
    {"clCream", 0x00F0FBFF},
    {"clMedGray", 0x00A4A0A0},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", system(0)},
    {"clBackground", system(1)},
    {"clActiveCaption", system(2)},
    {"clInactiveCaption", system(3)},
    {"clMenu", system(4)},
    {"clWindow", system(5)},
    {"clWindowFrame", system(6)},
    {"clMenuText", system(7)},
    {"clWindowText", system(8)},
    {"clCaptionText", system(9)},
    {"clActiveBorder", system(10)},
    {"clInactiveBorder", system(11)},
    {"clAppWorkSpace", system(12)},
    {"clHighlight", system(13)},
    {"clHighlightText", system(14)},
    {"clBtnFace", system(15)},
    {"clBtnShadow", system(16)},
    {"clGrayText", system(17)},
    {"clBtnText", system(18)},
    {"clInactiveCaptionText", system(19)},
    {"clBtnHighlight", system(20)},
    {"cl3DDkShadow", system(21)},
    {"cl3DLight", system(22)},
    {"clInfoText", system(23)},
    {"clInfoBk", system(24)},
    {"clHotLight", system(26)},
    {"clGradientActiveCaption", system(27)},
    {"clGradientInactiveCaption", system(28)},
    {"clMenuHighlight", system(29)},
    {"clMenuBar", system(30)},
}};

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Folds only A to Z, independent of the locale. The size check comes first because the loop
// indexes both texts by a's length.
bool sameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lowerAscii(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Takes the digits after the "$". More than eight would shift the first ones out of the 32 bits,
// so they are refused.
std::optional<Colour> hexNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    Colour value = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        value = value << 4 | Colour(d);
    }
    return value;
}

// Negative numbers are how signed 32-bit text spells the system colours: "-16777201" becomes
// 0xFF00000F, clBtnFace. The limit of ten digits, counted after the sign, keeps the sum far from
// overflowing long long.
std::optional<Colour> decimalNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 10) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return Colour(int32_t(value));
}

}  // namespace

std::string ColorToString(Colour colour) {
    for (const NamedColour& named : kNames)
        if (named.value == colour) return named.name;
    // Room for "$", eight digits and the closing zero. System index 25 has no name in the table,
    // so it is written "$FF000019", which StringToColor reads back to the same value.
    char text[10];
    std::snprintf(text, sizeof text, "$%08X", unsigned(colour));
    return text;
}

std::optional<Colour> StringToColor(std::string_view text) {
    for (const NamedColour& named : kNames)
        if (sameAscii(named.name, text)) return named.value;
    if (!text.empty() && text[0] == '$') return hexNumber(text.substr(1));
    return decimalNumber(text);
}

Colour colourOrWhite(std::string_view text) {
    return StringToColor(text).value_or(kWhite);
}

bool isSystemColour(Colour colour) {
    // All eight high bits must be set, so clNone ($1FFFFFFF) and clDefault ($20000000) are not
    // system colours; colourToRgb draws them as white and black.
    return (colour & kSystemColourBase) == kSystemColourBase;
}

int systemColourIndex(Colour colour) {
    return int(colour & 0x00FFFFFF);
}

Colour colourToRgb(Colour colour, const SystemColourLookup& systemColour) {
    if (isSystemColour(colour)) {
        const int index = systemColourIndex(colour);
        // An empty lookup also gives black. The mask drops a high byte the lookup may return.
        return index <= 30 && systemColour ? systemColour(index) & 0x00FFFFFF : kBlack;
    }
    return colour & 0x00FFFFFF;
}

Colour MakeColorRGB(int red, int green, int blue) {
    // C++ keeps the sign of the dividend in %, hence the second step: -1 gives 255, and 300 gives
    // 44.
    auto byte = [](int v) { return Colour(((v % 256) + 256) % 256); };
    return byte(blue) << 16 | byte(green) << 8 | byte(red);
}

Colour ContrastFontColor(Colour colour, const SystemColourLookup& systemColour) {
    const Colour rgb = colourToRgb(colour, systemColour);
    const long red = long(rgb & 0xFF), green = long(rgb >> 8 & 0xFF), blue = long(rgb >> 16 & 0xFF);
    // The weights add up to 256, so the limit is the middle of the range: grey 127 gives 32512 and
    // white text, grey 128 gives 32768 and black.
    return 61 * red + 174 * green + 21 * blue < 32768 ? kWhite : kBlack;
}

std::string rgbText(Colour colour, const SystemColourLookup& systemColour) {
    const Colour rgb = colourToRgb(colour, systemColour);
    return std::to_string(rgb & 0xFF) + "," + std::to_string(rgb >> 8 & 0xFF) + "," +
           std::to_string(rgb >> 16 & 0xFF);
}

}  // namespace tintora
