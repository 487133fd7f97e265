/*
 * Checks the stored pair and its conversion to and from the single choice, without a dialog. Two
 * tests go through the settings with a write and a read; the last one uses only the two conversion
 * functions on pairs held in memory.
 */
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
    // The opposite of both defaults, so a flag that was not written would show up as its default.
    slotmark::writeOptions("Tessa\\Slotmark", {false, true});
    options = slotmark::readOptions("Tessa\\Slotmark");
    EXPECT_FALSE(options.withHistory);
    EXPECT_TRUE(options.withOutHistory);
}

// WithHistory defaults to true, so reading false here shows that a false is really stored and not
// treated as missing.
TEST(SlotmarkOptions, BothFalseStayBothFalse) {
    Scratch scratch;
    slotmark::writeOptions("Tessa\\Slotmark", {false, false});
    slotmark::Options options = slotmark::readOptions("Tessa\\Slotmark");
    EXPECT_FALSE(options.withHistory);
    EXPECT_FALSE(options.withOutHistory);
}

// Stored pair -> the radio button shown -> what Apply writes back unchanged: always a
// complementary pair, or both false while none is picked.
TEST(SlotmarkOptions, StoredPairShowsOneChoice) {
    using slotmark::Choice;
    struct Case {
        slotmark::Options stored;
        Choice shown;
        slotmark::Options written;
    } cases[] = {
        {{true, false}, Choice::WithHistory, {true, false}},
        {{false, true}, Choice::WithOutHistory, {false, true}},
        {{true, true}, Choice::WithOutHistory, {false, true}},  // the second button checked last
        {{false, false}, Choice::None, {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.withHistory << "/" << c.stored.withOutHistory);
        EXPECT_EQ(slotmark::shownChoice(c.stored), c.shown);
        // Starts from the expected choice, not from the result of shownChoice, so an error in one
        // conversion does not also fail the check of the other.
        const slotmark::Options written = slotmark::optionsFor(c.shown);
        EXPECT_EQ(written.withHistory, c.written.withHistory);
        EXPECT_EQ(written.withOutHistory, c.written.withOutHistory);
    }
}
