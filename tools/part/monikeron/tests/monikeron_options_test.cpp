/*
 * Checks the option functions without opening a dialog: the defaults, the edition rule, the
 * position range, the order of the missing inputs and the round trip through the registry. The
 * tests that touch the registry create a Scratch before their first read or write.
 */
#include "monikeron_options.h"

#include <gtest/gtest.h>

#include "myfunctions/settings.h"
#include "platform/registry.h"
#include "testing/scratch.h"

using testing_support::Scratch;

// Nothing is written first, so the values seen are the defaults passed in readOptions. The
// position comes back as 0, not 1, because reading does not clamp.
TEST(MonikeronOptions, FirstStartAllLevelsNothingTicked) {
    Scratch scratch;
    const monikeron::Options o = monikeron::readOptions("Tessa\\Monikeron", "");
    EXPECT_TRUE(o.allLevels);
    EXPECT_FALSE(o.firstLevel || o.justAPart || o.ignore || o.recount);
    EXPECT_EQ(o.separator, "");
    EXPECT_EQ(o.position, 0);
}

TEST(MonikeronOptions, TheZephornEditionAlwaysIgnoresDoubleSlashNames) {
    Scratch scratch;
    MyFunctions::WriteRegBool("Tessa\\Monikeron", "CBIgnore", false);
    EXPECT_TRUE(monikeron::readOptions("Tessa\\Monikeron", "zephorn").ignore);
    // The stored false counts again here, since the edition name must match in case too.
    EXPECT_FALSE(monikeron::readOptions("Tessa\\Monikeron", "Zephorn").ignore);
    EXPECT_FALSE(monikeron::readOptions("Tessa\\Monikeron", "").ignore);
}

TEST(MonikeronOptions, StoredPositionShowsInsideOneToNine) {
    // Pairs of stored and shown: both ends, a value between them, and values beyond each end.
    const std::pair<int, int> cases[] = {{0, 1}, {-4, 1}, {1, 1}, {5, 5}, {9, 9}, {10, 9}};
    for (auto [stored, shown] : cases)
        EXPECT_EQ(monikeron::shownPosition(stored), shown) << stored;
}

TEST(MonikeronOptions, ApplyAsksForSeparatorThenPosition) {
    using monikeron::Missing;
    struct Case {
        bool justAPart;
        const char* separator;
        const char* position;
        Missing expected;
    } cases[] = {
        {false, "", "", Missing::Nothing},  // not tested while unticked
        {true, "", "", Missing::Separator}, {true, "", "3", Missing::Separator},
        {true, "-", "", Missing::Position}, {true, "-", "3", Missing::Nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(monikeron::missingInput(c.justAPart, c.separator, c.position), c.expected)
            << c.justAPart << " '" << c.separator << "' '" << c.position << "'";
}

TEST(MonikeronOptions, RoundTripWritesSevenValues) {
    Scratch scratch;
    // In the field order of Options. Each value differs from its default, so one that was not
    // written or not read back would show up below.
    monikeron::Options o{true, false, true, true, "_", 3, true};
    monikeron::writeOptions("Tessa\\Monikeron", o);
    // The empty customer id makes ignore depend on the stored value alone.
    const monikeron::Options back = monikeron::readOptions("Tessa\\Monikeron", "");
    EXPECT_TRUE(back.firstLevel && !back.allLevels && back.justAPart && back.ignore &&
                back.recount);
    EXPECT_EQ(back.separator, "_");
    EXPECT_EQ(back.position, 3);
    // The count catches an additional value that the comparisons above would not notice.
    EXPECT_EQ(platform::registry::Registry()
                  .values(platform::registry::Root::CurrentUser, "Software\\Tessa\\Monikeron")
                  .size(),
              7u);
}
