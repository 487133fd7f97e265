/*
 * Tests of the borderfit option helpers: rounding a paper dimension, finding its sheet and
 * oversize entries, and storing the chosen labels for the macro to read.
 */
#include "borderfit_options.h"

#include <gtest/gtest.h>

#include "myfunctions/settings.h"
#include "testing/scratch.h"

using namespace borderfit;
using testing_support::Scratch;

// Ties go to the even neighbour, so 840.5 gives 840 but 841.5 gives 842. A size too large for an
// int yields 0.
TEST(BorderfitOptions, PaperSizesAreRoundedBeforeTheLookup) {
    struct Case {
        double size;
        int whole;
    };
    for (const Case c : {Case{840.9999, 841}, Case{841.4, 841}, Case{840.5, 840}, Case{841.5, 842},
                         Case{296.6, 297}, Case{-3.5, -4}, Case{1e300, 0}})
        EXPECT_EQ(wholeMillimetres(c.size), c.whole) << c.size;
}

// Only exact matches count: 1188 finds nothing though 1189 is entry 0. Width 2972 is 2.5 times
// 1189, a tie rounded to even, hence entry 3 and "150%".
TEST(BorderfitOptions, SheetAndOversizeTables) {
    const std::pair<int, std::optional<int>> heights[] = {
        {297, 0}, {420, 1}, {594, 2}, {841, kA0}, {210, std::nullopt}, {0, std::nullopt}};
    for (const auto& [height, entry] : heights)
        EXPECT_EQ(sheetSizeEntry(height), entry) << height;
    const std::pair<int, std::optional<int>> widths[] = {
        {1189, 0},           {1784, 1}, {2378, 2}, {2972, 3}, {3567, 4},
        {4162, 5},           {4756, 6}, {5350, 7}, {5910, 8}, {5945, std::nullopt},
        {1188, std::nullopt}};
    for (const auto& [width, entry] : widths)
        EXPECT_EQ(oversizeEntry(width), entry) << width;
    EXPECT_STREQ(kOversizes[3], "150%");
    EXPECT_STREQ(kSheetSizes[kA0], "DIN A0");
}

// The cases share one key, so the last also shows that emptied values no longer return the earlier
// "A2".
TEST(BorderfitOptions, ValuesForTheMacro) {
    Scratch scratch;
    const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
        {"DIN A0", "50%", "A0", " 50%"},
        {"DIN A2", "", "A2", ""},
        {"", "", "", ""},
    };
    for (const auto& [sheet, oversize, sheetValue, overValue] : cases) {
        writeValues("Tessa\\Borderfit", sheet, oversize);
        EXPECT_EQ(MyFunctions::ReadRegString("Tessa\\Borderfit", "SheetSize", "-"),
                  *sheetValue ? sheetValue : "-");
        EXPECT_EQ(MyFunctions::ReadRegString("Tessa\\Borderfit", "OverSize", "-"),
                  *overValue ? overValue : "-");
    }
}
