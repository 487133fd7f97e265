/*
 * Checks how Purgeon's options are read, tested for a tick and written, without opening the
 * dialog. Tests that go through the registry hold a Scratch for their whole body and use one key
 * for reading and writing.
 */
#include "purgeon_options.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "testing/scratch.h"

using testing_support::Scratch;

TEST(PurgeonOptions, FirstStartEverythingButSurface) {
    Scratch scratch;
    purgeon::Options o = purgeon::readOptions("Tessa\\Purgeon");
    EXPECT_TRUE(o.line && o.point && o.plane && o.sketch && o.axis && o.emptyBody && o.emptyGeoSet);
    EXPECT_FALSE(o.surface);
}

TEST(PurgeonOptions, NothingTickedIsRefusedOneIsEnough) {
    // The values follow the field order of Options, line first and surface last, so inserting a
    // field there shifts their meaning.
    purgeon::Options none{false, false, false, false, false, false, false, false};
    EXPECT_FALSE(none.anyTicked());
    purgeon::Options geoSetOnly = none;
    geoSetOnly.emptyGeoSet = true;
    EXPECT_TRUE(geoSetOnly.anyTicked());
}

TEST(PurgeonOptions, RoundTripInWriteOrder) {
    Scratch scratch;
    // line and surface are the opposite of their defaults, so losing either value shows up in the
    // comparison.
    purgeon::Options o{false, true, false, true, false, true, false, true};
    purgeon::writeOptions("Tessa\\Purgeon", o);
    purgeon::Options back = purgeon::readOptions("Tessa\\Purgeon");
    EXPECT_EQ(back.line, o.line);
    EXPECT_EQ(back.point, o.point);
    EXPECT_EQ(back.plane, o.plane);
    EXPECT_EQ(back.sketch, o.sketch);
    EXPECT_EQ(back.axis, o.axis);
    EXPECT_EQ(back.emptyBody, o.emptyBody);
    EXPECT_EQ(back.emptyGeoSet, o.emptyGeoSet);
    EXPECT_EQ(back.surface, o.surface);
    auto values = platform::registry::Registry().values(platform::registry::Root::CurrentUser,
                                                        "Software\\Tessa\\Purgeon");
    // One value per field.
    EXPECT_EQ(values.size(), 8u);
}
