/*
 * Checks the option rules without opening a window: which thicknesses pass, how the font list is
 * made, and what is read and written under the tool key. Each test that touches settings creates
 * its Scratch before the first access. The defaults are checked through the lists they point into,
 * so a changed list shows up here as well as a changed index.
 */
#include "glyphrelief_options.h"

#include <gtest/gtest.h>

#include "myfunctions/settings.h"
#include "platform/registry.h"
#include "testing/scratch.h"

using testing_support::Scratch;

TEST(GlyphreliefOptions, ThicknessTable) {
    // The rule looks at the text, not at a number: "00" and "abc" pass while "0" does not.
    const std::pair<const char*, bool> cases[] = {
        {"", false},  {"0", false},  {"0.0", true}, {"00", true},
        {"-1", true}, {"abc", true}, {"0,5", true}, {"10", true},
    };
    for (auto [text, accepted] : cases)
        EXPECT_EQ(glyphrelief::thicknessAccepted(text), accepted) << "'" << text << "'";
}

TEST(GlyphreliefOptions, FirstStartDefaultsWithAKnownFontSet) {
    Scratch scratch;
    const glyphrelief::Options o = glyphrelief::readOptions("Tessa\\Glyphrelief");
    // A given font set makes the order predictable whatever fonts the machine has.
    const auto fonts = glyphrelief::fontChoices({"Tahoma", "@MS Gothic", "arial", "Courier New"});
    ASSERT_EQ(fonts, (std::vector<std::string>{"arial", "Courier New", "Tahoma"}));
    // A family that two foundries offer is listed by the platform once per foundry.
    EXPECT_EQ(glyphrelief::fontChoices({"DejaVu Sans [ParaType]", "DejaVu Sans [DejaVu]",
                                        "Noto [x] Sans", "Mono [Bitstream]"}),
              (std::vector<std::string>{"DejaVu Sans", "Mono", "Noto [x] Sans"}));
    EXPECT_TRUE(o.add && !o.remove && !o.single);
    EXPECT_EQ(fonts.at(o.font), "arial");  // the first installed font
    EXPECT_EQ(glyphrelief::kSizes.at(o.size), "30");
    EXPECT_EQ(glyphrelief::kThicknesses.at(o.thickness), "10");
    EXPECT_EQ(o.text, "MyText");
    EXPECT_FALSE(o.bold || o.italic || o.matchFontSize);
}

TEST(GlyphreliefOptions, StoredEmptyTextReadsAsMyText) {
    Scratch scratch;
    MyFunctions::WriteRegString("Tessa\\Glyphrelief", "Text", "");
    EXPECT_EQ(glyphrelief::readOptions("Tessa\\Glyphrelief").text, "MyText");
}

TEST(GlyphreliefOptions, WritesIndexesAndTextsTheMacroUses) {
    Scratch scratch;
    glyphrelief::Options o;
    o.add = false;
    o.single = true;
    o.font = 2;
    o.fontName = "Tahoma";
    o.size = 0;
    o.sizeText = "5";
    // The pair a hand-typed thickness produces: no index, only the text.
    o.thickness = -1;
    o.thicknessText = "0,5";
    // The quotation marks must come back unchanged.
    o.text = "Rev \"B\"";
    glyphrelief::writeOptions("Tessa\\Glyphrelief", o);
    const glyphrelief::Options back = glyphrelief::readOptions("Tessa\\Glyphrelief");
    EXPECT_TRUE(!back.add && back.single);
    EXPECT_EQ(back.font, 2);
    EXPECT_EQ(back.thickness, -1);
    EXPECT_EQ(back.text, "Rev \"B\"");
    EXPECT_EQ(MyFunctions::ReadRegString("Tessa\\Glyphrelief", "sThickness", ""), "0,5");
    EXPECT_EQ(MyFunctions::ReadRegString("Tessa\\Glyphrelief", "sFont", ""), "Tahoma");
    // Ten options plus the three texts sFont, sSize and sThickness make 13 values. A value added
    // to writeOptions must be counted here. The registry is asked directly, so the path includes
    // "Software", which the settings functions leave out.
    EXPECT_EQ(platform::registry::Registry()
                  .values(platform::registry::Root::CurrentUser, "Software\\Tessa\\Glyphrelief")
                  .size(),
              13u);
}
