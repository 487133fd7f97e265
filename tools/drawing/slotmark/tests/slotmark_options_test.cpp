#include "slotmark_options.h"

#include <gtest/gtest.h>

#include "myfunctions/settings.h"
#include "testing/scratch.h"

using testing_support::Scratch;

TEST(SlotmarkOptions, DefaultsAndComplementaryPair) {
    Scratch scratch;
    slotmark::Options options = slotmark::readOptions("Tessa\\Slotmark");
    EXPECT_TRUE(options.withHistory);
    EXPECT_FALSE(options.withOutHistory);
    slotmark::writeOptions("Tessa\\Slotmark", {false, true});
    options = slotmark::readOptions("Tessa\\Slotmark");
    EXPECT_FALSE(options.withHistory);
    EXPECT_TRUE(options.withOutHistory);
}

TEST(SlotmarkOptions, BothFalseStayBothFalse) {
    Scratch scratch;
    slotmark::writeOptions("Tessa\\Slotmark", {false, false});
    slotmark::Options options = slotmark::readOptions("Tessa\\Slotmark");
    EXPECT_FALSE(options.withHistory);
    EXPECT_FALSE(options.withOutHistory);
}
