// Material names and the inputs of the designation, custom material and fixed weight dialogs;
// the small window rules of the material list window.

#include <gtest/gtest.h>

#include "material_name.h"
#include "substro_settings.h"

using namespace substro;

TEST(MaterialName, Composed) {
    struct Case {
        const char* designation;
        const char* sign;
        const char* tolerance;
        const char* treatment;
        const char* expected;
    };
    // The sign goes in only with a tolerance other than 0, so in the last case the "-" is the one
    // put before the treatment. Runs of blanks shrink to one, so "S235 " does not give two before
    // the sign.
    const Case cases[] = {
        {"EN 10025 S235", "+", "0.1", "painted", "EN 10025 S235 +0.1 - painted"},
        {"S235", "\u00B1", "0", "", "S235"},
        {"S235   JR", "\u00B1", "0", "", "S235 JR"},
        {"S235 ", "\u00B1", "0.05", "", "S235 \u00B10.05"},
        {"S235", "-", "0", "oiled", "S235 - oiled"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(composeMaterialName(c.designation, c.sign, c.tolerance, c.treatment), c.expected)
            << c.designation;
    EXPECT_TRUE(designationMissing("   "));
    EXPECT_TRUE(designationMissing(""));
    EXPECT_FALSE(designationMissing(" a "));
}

TEST(MaterialName, CustomMaterialRoundTrip) {
    const CustomMaterialStart start = customMaterialStart("word \u00B10.1");
    EXPECT_EQ(start, (CustomMaterialStart{"word ", "0.1"}));
    EXPECT_EQ(composeMaterialName(start.designation, "\u00B1", start.tolerance, ""),
              "word \u00B10.1");
    EXPECT_EQ(customMaterialStart("Steel;rest"), (CustomMaterialStart{"Steel", "0"}));
    EXPECT_EQ(fixedWeightStart("None"), "Material combination");
    EXPECT_EQ(fixedWeightStart("Steel"), "Steel");
    EXPECT_EQ(fixedWeightStart(""), "");
}

TEST(MaterialName, CustomDensitiesAndFixedWeights) {
    const std::pair<const char*, DensityCheck> densities[] = {
        {"7,85", DensityCheck::Valid}, {"0", DensityCheck::Zero},
        {"0,00", DensityCheck::Zero},  {",", DensityCheck::Invalid},
        {"", DensityCheck::Invalid},   {"1.2.3", DensityCheck::Invalid},
    };
    for (const auto& [text, expected] : densities)
        EXPECT_EQ(checkCustomDensity(text).check, expected) << text;
    EXPECT_EQ(checkCustomDensity("7,85").text, "7.85");

    // Zero and negative weights give no value, just like text that is no number, so a caller has a
    // single case to refuse.
    const std::pair<const char*, std::optional<double>> weights[] = {
        {"", std::nullopt},   {"abc", std::nullopt}, {"1,2,3", std::nullopt}, {"0", std::nullopt},
        {"-5", std::nullopt}, {"12,5", 12.5},        {"100", 100.0},
    };
    for (const auto& [text, expected] : weights)
        EXPECT_EQ(readFixedWeight(text), expected) << text;
}

TEST(MaterialName, TypedCharacters) {
    // These functions return the text to insert for a typed key; an empty one means the key is
    // refused. Here a comma turns into a point, while decimalNumberKey keeps it.
    EXPECT_EQ(pointNumberKey(','), ".");
    EXPECT_EQ(pointNumberKey('7'), "7");
    EXPECT_EQ(pointNumberKey('a'), "");
    EXPECT_EQ(decimalNumberKey(','), ",");
    EXPECT_EQ(decimalNumberKey('-'), "");
    EXPECT_EQ(listTextKey('+'), "+");
    EXPECT_EQ(listTextKey(';'), "");
    EXPECT_EQ(listTextKey('.'), "");
    EXPECT_EQ(listTextKey(U'\u00E4'), "");
    EXPECT_EQ(materialTextKey(';'), "");
    EXPECT_EQ(materialTextKey(U'\u00B1'), "\u00B1");
}

TEST(ListWindow, PlacementOnOneAndTwoScreens) {
    using tooldialog::FormPosition;
    using tooldialog::ScreenRect;
    const std::vector<ScreenRect> one = {{0, 0, 1920, 1080}};
    // A position is top, then left. Centred, that is (1080 - 557) / 2 = 261.5, rounded up to 262,
    // and (1920 - 1024) / 2 = 448. A given position off the screen is pulled back to leave 25 at
    // the top, left and right and 40 at the bottom.
    EXPECT_EQ(placeListWindow(one, 1024, 557, {}, {}), (FormPosition{262, 448}));
    EXPECT_EQ(placeListWindow(one, 1024, 557, -500, 5000), (FormPosition{25, 1920 - 1024 - 25}));
    EXPECT_EQ(placeListWindow(one, 1024, 557, 900, 0), (FormPosition{1080 - 557 - 40, 25}));
    const std::vector<ScreenRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    // Centred on the second screen, taken to lie right of the first.
    EXPECT_EQ(placeListWindow(two, 1024, 557, {}, {}), (FormPosition{234, 1920 + 128}));
    // The right limit is that of both screens together, 1920 + 1280 = 3200, while the bottom limit
    // comes from the second screen's height of 1024.
    EXPECT_EQ(placeListWindow(two, 1024, 557, 2000, 9000),
              (FormPosition{1024 - 557 - 40, 3200 - 1024 - 25}));
    // A screen smaller than the window: 25, 25.
    EXPECT_EQ(placeListWindow({{0, 0, 800, 500}}, 1024, 557, {}, {}), (FormPosition{25, 25}));
}

TEST(ListWindow, ScrollingAfterAMove) {
    EXPECT_EQ(visibleRows(557), 19);
    // Up: the top row stays while the line is more than 4 rows below it.
    EXPECT_EQ(topRowAfterMove(true, 10, 2, 19), 2);
    EXPECT_EQ(topRowAfterMove(true, 10, 8, 19), 6);
    EXPECT_EQ(topRowAfterMove(true, 2, 3, 19), 0);
    // Down: the top row stays while the line is above the last 4 visible rows.
    EXPECT_EQ(topRowAfterMove(false, 5, 0, 19), 0);
    EXPECT_EQ(topRowAfterMove(false, 20, 0, 19), 6);
}

TEST(ListWindow, ModelTypeAndSearchCaption) {
    EXPECT_EQ(modelTypeOf("Metals 2024"), "Metal");
    EXPECT_EQ(modelTypeOf("PLASTIC foams"), "Foam");  // the later match wins
    EXPECT_EQ(modelTypeOf("Woods"), std::nullopt);
    EXPECT_EQ(searchForCaption("S235"), "Search for \"S235\"");
    // A search text of blanks counts as none.
    EXPECT_EQ(searchForCaption(" "), "Search for...");
    EXPECT_EQ(searchForCaption(""), "Search for...");
    EXPECT_EQ(listName("/a/b/Metals.mat"), "Metals");
}
