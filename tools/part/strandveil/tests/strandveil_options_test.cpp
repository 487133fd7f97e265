/*
 * Checks Strandveil's options without a window: defaults from a key with nothing stored, the rule
 * for a ticked type, and a full write and read back.
 */
#include "strandveil_options.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "testing/scratch.h"

using testing_support::Scratch;

TEST(StrandveilOptions, FirstStartEverythingButSurface) {
    Scratch scratch;
    const strandveil::Options o = strandveil::readOptions("Tessa\\Strandveil");
    // The index is streamed as a name, so a failure tells which type is wrong.
    for (int i = 0; i < strandveil::kTypeCount; ++i)
        EXPECT_EQ(o.types[i], i != strandveil::Surface) << strandveil::kTypes[i].name;
    EXPECT_FALSE(o.except);
    EXPECT_TRUE(o.exceptGeoSet.empty());
    EXPECT_FALSE(o.inWork);
}

TEST(StrandveilOptions, MoreOptionsDoNotCountAsAType) {
    strandveil::Options o;
    o.types.fill(false);
    o.except = true;
    o.exceptGeoSet = "Aux";
    o.inWork = true;
    EXPECT_FALSE(o.anyTypeTicked());
    o.types[strandveil::Axis] = true;
    EXPECT_TRUE(o.anyTypeTicked());
}

TEST(StrandveilOptions, RoundTripWritesAllThirteenValues) {
    Scratch scratch;
    strandveil::Options o;
    for (int i = 0; i < strandveil::kTypeCount; ++i)
        o.types[i] = i % 3 == 0;
    o.except = true;
    // The quotes and the space must come back unchanged.
    o.exceptGeoSet = "Hilfsgeometrie \"alt\"";
    o.inWork = true;
    strandveil::writeOptions("Tessa\\Strandveil", o);
    const strandveil::Options back = strandveil::readOptions("Tessa\\Strandveil");
    EXPECT_EQ(back.types, o.types);
    EXPECT_EQ(back.except, o.except);
    EXPECT_EQ(back.exceptGeoSet, o.exceptGeoSet);
    EXPECT_EQ(back.inWork, o.inWork);
    auto values = platform::registry::Registry().values(platform::registry::Root::CurrentUser,
                                                        "Software\\Tessa\\Strandveil");
    // Ten types plus the three More options.
    EXPECT_EQ(values.size(), 13u);
}
