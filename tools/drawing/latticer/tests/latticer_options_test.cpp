/*
 * Checks the reading, mending and writing of the option values without opening a dialog. Values
 * are put under the tool key, read through readOptions and written back, and the key is then
 * compared with what the macro should find. The layer's key rule is checked apart from that, by
 * running whole texts through it.
 */
#include "latticer_options.h"
#include "myfunctions/key_rules.h"

#include <gtest/gtest.h>

#include "myfunctions/settings.h"
#include "testing/scratch.h"

using MyFunctions::ReadRegInteger;
using MyFunctions::ReadRegString;
using testing_support::Scratch;

namespace {
const char* kKey = "Tessa\\Latticer";
}

// Goes the full round for each index: 9 is read as 2, and writing that result stores 2 together
// with "75". The valid ends 0 and 7 pass through unchanged.
TEST(LatticerOptions, StoredPitchOutsideTheListReadsAsTheDefault) {
    struct Case {
        int stored, shown;
        const char* text;
    };
    for (const Case c :
         {Case{0, 0, "25"}, Case{7, 7, "250"}, Case{9, 2, "75"}, Case{-1, 2, "75"}}) {
        // A scratch for each case, so that no case reads what the one before it wrote.
        Scratch scratch;
        MyFunctions::WriteRegInteger(kKey, "GridOffset", c.stored);
        latticer::Options options = latticer::readOptions(kKey);
        EXPECT_EQ(options.gridOffset, c.shown) << c.stored;
        latticer::writeOptions(kKey, options);
        EXPECT_EQ(ReadRegInteger(kKey, "GridOffset", -5), c.shown) << c.stored;
        EXPECT_EQ(ReadRegString(kKey, "sGridOffset", "?"), c.text) << c.stored;
    }
}

TEST(LatticerOptions, DefaultsOrientationAndLayer) {
    Scratch scratch;
    // Nothing has been stored yet, so this reads the three defaults.
    latticer::Options options = latticer::readOptions(kKey);
    EXPECT_EQ(options.gridOffset, 2);
    EXPECT_EQ(options.layer, "0");
    EXPECT_EQ(options.orientation, "xy");
    // "ZY" shows that case counts, and "ab" that an unknown text is not passed on.
    for (const auto& [stored, read] : std::vector<std::pair<std::string, std::string>>{
             {"zy", "zy"}, {"yx", "yx"}, {"ZY", "xy"}, {"ab", "xy"}}) {
        latticer::writeOrientation(kKey, stored);
        EXPECT_EQ(latticer::readOptions(kKey).orientation, read) << stored;
    }
    // The fields are pitch index, layer and orientation, in the order of the struct. The empty
    // layer must come out as "0", while "17" further down is stored as it is.
    latticer::writeOptions(kKey, {5, "", "zx"});
    EXPECT_EQ(ReadRegString(kKey, "Layer", "?"), "0");
    EXPECT_EQ(ReadRegString(kKey, "Orientation", "?"), "zx");
    latticer::writeOptions(kKey, {5, "17", "zx"});
    EXPECT_EQ(ReadRegString(kKey, "Layer", "?"), "17");
}

// The layer box's key rule, as the form gives it to the box: digits only.
TEST(LatticerOptions, LayerTakesDigitsOnly) {
    EXPECT_EQ(MyFunctions::ApplyKeyRule("0123456789", latticer::layerKey), "0123456789");
    const std::pair<const char*, const char*> entered[] = {
        {"1a", "1"}, {"a", ""},      {" 1", "1"},      {"1.5", "15"},
        {"-1", "1"}, {"\u0661", ""}, {"4;2\r\n", "42"}};
    // Each of these texts holds at least one character that is no digit, so it must be shortened
    // by the rule and also be reported as not following it. For example, "1.5" becomes "15", not
    // "1".
    for (const auto& [text, taken] : entered) {
        EXPECT_EQ(MyFunctions::ApplyKeyRule(text, latticer::layerKey), taken) << text;
        EXPECT_FALSE(MyFunctions::FollowsKeyRule(text, latticer::layerKey)) << text;
    }
}
