/*
 * Checks how colour values turn into colour texts and "r,g,b" texts and back, and which font
 * colour, black or white, goes with a background. A plain value holds red in its lowest byte, then
 * green, then blue; a system colour has FF on top and its index below. Functions that need the
 * drawn colour take a lookup for that index, and the tests pass a fixed one, so no result depends
 * on the desktop they run on.
 */
#include "colour_text.h"

#include <gtest/gtest.h>

using namespace tintora;

namespace {

// Button face and grey text as a light desktop paints them.
Colour lightDesktop(int index) {
    // Index 15 is light and each other index dark, so 0xFF000011 (index 17) is drawn as 0x00202020
    // and needs a white font.
    return index == 15 ? 0x00F0F0F0 : 0x00202020;
}

}  // namespace

TEST(ColourText, EveryNameBothWays) {
    const std::pair<const char*, Colour> names[] = {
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
        {"clScrollBar", 0xFF000000},
        {"clBackground", 0xFF000001},
        {"clActiveCaption", 0xFF000002},
        {"clInactiveCaption", 0xFF000003},
        {"clMenu", 0xFF000004},
        {"clWindow", 0xFF000005},
        {"clWindowFrame", 0xFF000006},
        {"clMenuText", 0xFF000007},
        {"clWindowText", 0xFF000008},
        {"clCaptionText", 0xFF000009},
        {"clActiveBorder", 0xFF00000A},
        {"clInactiveBorder", 0xFF00000B},
        {"clAppWorkSpace", 0xFF00000C},
        {"clHighlight", 0xFF00000D},
        {"clHighlightText", 0xFF00000E},
        {"clBtnFace", 0xFF00000F},
        {"clBtnShadow", 0xFF000010},
        {"clGrayText", 0xFF000011},
        {"clBtnText", 0xFF000012},
        {"clInactiveCaptionText", 0xFF000013},
        {"clBtnHighlight", 0xFF000014},
        {"cl3DDkShadow", 0xFF000015},
        {"cl3DLight", 0xFF000016},
        {"clInfoText", 0xFF000017},
        {"clInfoBk", 0xFF000018},
        {"clHotLight", 0xFF00001A},
        {"clGradientActiveCaption", 0xFF00001B},
        {"clGradientInactiveCaption", 0xFF00001C},
        {"clMenuHighlight", 0xFF00001D},
        {"clMenuBar", 0xFF00001E},
    };
    // The count catches a row lost from the table, which the loop below would pass over in
    // silence.
    ASSERT_EQ(std::size(names), 52u);
    for (auto [name, value] : names) {
        EXPECT_EQ(ColorToString(value), name);
        EXPECT_EQ(StringToColor(name), value) << name;
    }
}

// An empty result means that the text is no colour. Decimal text is read as a signed 32-bit number
// whose bits are kept: -16777201 is 4294967296 - 16777201 = 4278190095, or 0xFF00000F. One wrong
// character, a leading space included, refuses the whole text.
TEST(ColourText, ReadingTable) {
    const std::pair<const char*, std::optional<Colour>> cases[] = {
        {"$0091C3A0", 0x0091C3A0},    {"$0091c3a0", 0x0091C3A0},  // lower-case hexadecimal
        {"$FF", 0x000000FF},          {"255", 0x000000FF},         {"9552800", 0x0091C3A0},
        {"-16777201", 0xFF00000F},  // a system colour written as a signed number
        {"clwhite", 0x00FFFFFF},    // names in any letter case
        {"clSteel", std::nullopt},    {"", std::nullopt},          {"$", std::nullopt},
        {"$123456789", std::nullopt}, {"$00GG0000", std::nullopt}, {"12x", std::nullopt},
        {"4294967295", std::nullopt},  // beyond the signed 32-bit range
        {" 255", std::nullopt},
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(StringToColor(text), expected) << "'" << text << "'";
    EXPECT_EQ(colourOrWhite("clSteel"), kWhite);
    EXPECT_EQ(colourOrWhite("clRed"), 0x000000FFu);
}

TEST(ColourText, WritingUnnamedColoursAsEightDigits) {
    EXPECT_EQ(ColorToString(0x0091C3A0), "$0091C3A0");
    EXPECT_EQ(ColorToString(0x000099FF), "$000099FF");
    EXPECT_EQ(ColorToString(0xFF000019), "$FF000019");  // the system index without a name
}

TEST(ColourText, MakeColorRGBTakesEachPartModulo256) {
    // 300 - 256 = 44 lands in the red byte. In the last case 256 and 512 wrap to 0 and 257 to 1,
    // which lands in the blue byte as 0x00010000.
    EXPECT_EQ(MakeColorRGB(300, 0, 0), 44u);
    EXPECT_EQ(MakeColorRGB(255, 153, 0), 0x000099FFu);
    EXPECT_EQ(MakeColorRGB(256, 512, 257), 0x00010000u);
}

TEST(ColourText, ContrastFontColorTable) {
    // The two greys bracket the change of font: it comes above 120 and no later than 200.
    const std::pair<Colour, Colour> cases[] = {
        {0x00787878, kWhite},  // grey 120
        {0x00C8C8C8, kBlack},  // grey 200
        {0x00000000, kWhite}, {0x00FFFFFF, kBlack},
        {0x0000FFFF, kBlack},  // yellow: green weighs most
        {0x00FF0000, kWhite},  // blue
        {0xFF00000F, kBlack},  // the light button face
        {0xFF000011, kWhite},  // the dark grey text
    };
    for (auto [colour, font] : cases)
        EXPECT_EQ(ContrastFontColor(colour, lightDesktop), font) << ColorToString(colour);
}

TEST(ColourText, RgbTextOfTheDrawnColour) {
    EXPECT_EQ(rgbText(0x000099FF, lightDesktop), "255,153,0");
    EXPECT_EQ(rgbText(0x00FFD2D2, lightDesktop), "210,210,255");
    EXPECT_EQ(rgbText(0xFF00000F, lightDesktop), "240,240,240");
    // The lookup would answer with 32 for each part, so the zeros show that its colour is not used
    // for an index past the last system colour.
    EXPECT_EQ(rgbText(0xFF00001F, lightDesktop), "0,0,0");  // no such system colour
}
