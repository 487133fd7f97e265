#pragma once
// Colours as the palettes and the tool key store them: a 32-bit colour value, $00BBGGRR for a
// plain colour (red in the lowest byte), $1FFFFFFF and $20000000 for "none" and "default", and
// $FF000000 plus an index for the desktop's system colours.
//
// Colour text: the colour's name when the value has one ("clWhite"), otherwise "$" and eight
// upper-case hexadecimal digits ("$0091C3A0"). Read back: a name, "$" hexadecimal or decimal.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tintora {

using Colour = uint32_t;

inline constexpr Colour kWhite = 0x00FFFFFF;
inline constexpr Colour kBlack = 0x00000000;
inline constexpr Colour kSystemColourBase = 0xFF000000;

// The colour's name, else "$" with eight upper-case hexadecimal digits.
std::string ColorToString(Colour colour);
// A name (letter case ignored, as the names were always compared), "$" and one to eight
// hexadecimal digits, or a decimal number in the 32-bit range (negative ones are the system
// colours). nullopt for anything else.
std::optional<Colour> StringToColor(std::string_view text);
// As StringToColor, with white for a text that names no colour.
Colour colourOrWhite(std::string_view text);

bool isSystemColour(Colour colour);
// The system colour's index (0 to 30 name one; others read black, as the desktop gives them).
int systemColourIndex(Colour colour);

// The RGB value ($00BBGGRR) of a system colour index, as the running desktop shows it.
using SystemColourLookup = std::function<Colour(int index)>;

// The colour as it is drawn: system colours through the lookup, other values as they are (only
// their low three bytes count).
Colour colourToRgb(Colour colour, const SystemColourLookup& systemColour);

// (B mod 256) x 65536 + (G mod 256) x 256 + (R mod 256).
Colour MakeColorRGB(int red, int green, int blue);

// White on dark colours, black on light ones: white when 61 x red + 174 x green + 21 x blue of
// the drawn colour is below 32768.
Colour ContrastFontColor(Colour colour, const SystemColourLookup& systemColour);

// "<red>,<green>,<blue>" in decimal, of the drawn colour: what the macro colours with.
std::string rgbText(Colour colour, const SystemColourLookup& systemColour);

}  // namespace tintora
