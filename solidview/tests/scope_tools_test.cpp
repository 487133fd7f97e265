// The viewer's tools without windows: the section plane and quad, the measuring sequence, and
// the file format of a saved picture.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>

#include "solidview/scope/measure.h"
#include "solidview/scope/screenshot.h"
#include "solidview/scope/section.h"
#include "testing/scratch.h"

using namespace solidview::scope;

namespace {

// The third triple is the middle of the box. The box is 200 long on each axis and does not start
// at 0, so a slider position and the coordinate it stands for differ.
const OverallBounds kBox{{-50, -50, -50}, {150, 150, 150}, {50, 50, 50}};

}  // namespace

TEST(Section, PlaneQuadAndStatusForEachAxisPositionAndSide) {
    // Positions run from 0 to 200 across the box: 100 gives -50 + 100 / 200 * 200 = 50. The plane
    // keeps points where normal * point + d >= 0, so d is -cut, and inverting negates all four
    // numbers. The quad lies 0.001 off the cut on the kept side, at 50.001 or, inverted, at
    // 49.999, where the plane does not cut it away.
    struct Case {
        int axis, position;
        bool inverted;
        double cut;
        std::array<double, 4> plane;
        float quadAt;
        const char* status;
    } cases[] = {
        {0, 100, false, 50, {1, 0, 0, -50}, 50.001f, "X: 50.00"},
        {0, 100, true, 50, {-1, 0, 0, 50}, 49.999f, "X: 50.00"},
        {0, 0, false, -50, {1, 0, 0, 50}, -49.999f, "X: -50.00"},
        {0, 200, false, 150, {1, 0, 0, -150}, 150.001f, "X: 150.00"},
        {1, 100, false, 50, {0, 1, 0, -50}, 50.001f, "Y: 50.00"},
        {2, 200, true, 150, {0, 0, -1, 150}, 149.999f, "Z: 150.00"},
        {2, 0, true, -50, {0, 0, -1, -50}, -50.001f, "Z: -50.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status + std::string(c.inverted ? " inverted" : ""));
        const Section s = ComputeSection(kBox, {c.axis, c.position, c.inverted});
        EXPECT_DOUBLE_EQ(s.cut, c.cut);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(s.plane[i] + 0.0, c.plane[i]) << i;
        EXPECT_EQ(s.status, c.status);
        for (const Vec3f& corner : s.quad) {
            EXPECT_FLOAT_EQ(corner[c.axis], c.quadAt);
            // Along the other two axes the quad reaches 5 beyond the box on both sides: -50 - 5
            // and 150 + 5.
            for (int other = 0; other < 3; ++other) {
                if (other == c.axis) continue;
                EXPECT_TRUE(corner[other] == -55 || corner[other] == 155) << corner[other];
            }
        }
        // The four corners go round the quad: each pair of neighbours shares one coordinate.
        for (int i = 0; i < 4; ++i) {
            // One shared coordinate is the cut axis, which is equal for all corners, and the other
            // is the edge's. Opposite corners would share just one, so a crossed order fails, and
            // a repeated corner would share three.
            const Vec3f a = s.quad[i], b = s.quad[(i + 1) % 4];
            int same = 0;
            for (int axis = 0; axis < 3; ++axis)
                same += a[axis] == b[axis];
            EXPECT_EQ(same, 2) << "corners " << i << " and " << (i + 1) % 4;
        }
    }
}

TEST(Section, TheKeptSideOfThePlane) {
    const Section s = ComputeSection(kBox, {0, 100, false});
    // Y and z are left out because their factors are 0 for a cut across x. At 60 the sum is 60 -
    // 50 = 10, at 40 it is -10, and a point on the plane gives 0 and is kept.
    auto kept = [&](double x) { return s.plane[0] * x + s.plane[3] >= 0; };
    EXPECT_TRUE(kept(60));
    EXPECT_TRUE(kept(50));
    EXPECT_FALSE(kept(40));
    const Section inverted = ComputeSection(kBox, {0, 100, true});
    EXPECT_TRUE(inverted.plane[0] * 40 + inverted.plane[3] >= 0);
    EXPECT_FALSE(inverted.plane[0] * 60 + inverted.plane[3] >= 0);
}

TEST(Section, TheStatusUsesAPointUnderAnyLocale) {
    // Only the computation runs under the other locale; "C" is set again before the check, so a
    // failure cannot leak the locale into later tests. Position 101 gives -50 + 101 = 51.
    const char* old = std::setlocale(LC_ALL, "de_DE.UTF-8");
    const std::string status = ComputeSection(kBox, {1, 101, false}).status;
    std::setlocale(LC_ALL, "C");
    (void)old;
    EXPECT_EQ(status, "Y: 51.00");
}

TEST(Measuring, ClickSeries) {
    const OverallBounds plate{{0, 0, 0}, {10, 10, 1}, {5, 5, 0.5f}};
    // One pick with what must follow it. A status of nullopt means that pick has no new text to
    // show, while an empty string clears the text.
    struct Click {
        Vec3d point;
        Measuring::Awaited awaitedAfter;
        std::optional<std::string> status;
    };
    // A point may lie up to 100 outside the bounds. Along x the limit is 0 - 100, so -100.01 is
    // refused and -99.99 taken; along z it is 1 + 100, so 101.5 is refused and 100.5 taken, which
    // is 99.5 from the first point. A refused point leaves the same point awaited.
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        std::vector<std::string> distances;
    } cases[] = {
        {"two points",
         {{{0, 0, 1}, Measuring::Awaited::Second, Measuring::kClickSecond},
          {{3, 4, 1}, Measuring::Awaited::None, ""}},
         {"5.0"}},
        {"a first point far outside is refused",
         {{{-100.01, 0, 1}, Measuring::Awaited::First, std::nullopt},
          {{-99.99, 0, 1}, Measuring::Awaited::Second, Measuring::kClickSecond}},
         {}},
        {"a second point far outside is refused",
         {{{0, 0, 1}, Measuring::Awaited::Second, Measuring::kClickSecond},
          {{0, 0, 101.5}, Measuring::Awaited::Second, std::nullopt},
          {{0, 0, 100.5}, Measuring::Awaited::None, ""}},
         {"99.5"}},
        {"the points are taken with two decimals",
         {{{1.004, 0, 0}, Measuring::Awaited::Second, Measuring::kClickSecond},
          {{2.006, 0, 0}, Measuring::Awaited::None, ""}},
         {"1.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Measuring m;
        m.start();
        EXPECT_TRUE(m.measuring());
        for (const Click& click : c.clicks) {
            EXPECT_EQ(m.pick(click.point, plate), click.status);
            EXPECT_EQ(m.awaited(), click.awaitedAfter);
        }
        EXPECT_EQ(m.distanceTexts(), c.distances);
        // The second accepted point ends measuring, so the mode is still on exactly in the cases
        // that yield no distance.
        EXPECT_EQ(m.measuring(), c.distances.empty());
    }
}

TEST(Measuring, AxisDistancesPointTextsAndNumbering) {
    const OverallBounds plate{{0, 0, 0}, {10, 10, 1}, {5, 5, 0.5f}};
    Measuring m;
    m.start();
    EXPECT_EQ(m.pointTexts(), (std::array<std::string, 6>{" ", " ", " ", " ", " ", " "}));
    m.pick({3, 4, 0}, plate);
    EXPECT_EQ(m.firstPoint(), (Vec3f{3, 4, 0}));
    m.pick({0, 0, 0}, plate);
    // The first point is held only between the two picks; afterwards it lives on in the
    // measurement and the point texts.
    EXPECT_FALSE(m.firstPoint());
    EXPECT_EQ(m.pointTexts(),
              (std::array<std::string, 6>{"3.00", "4.00", "0.00", "0.00", "0.00", "0.00"}));
    ASSERT_EQ(m.measurements().size(), 1u);
    // Distances along the axes have no sign: here the second point has the smaller coordinates,
    // and the plate in scope_tools_view_test.cpp, measured from 100 to 103, also expects 3.
    EXPECT_EQ(m.measurements()[0].axisDistance, (Vec3f{3, 4, 0}));
    EXPECT_FLOAT_EQ(m.measurements()[0].distance, 5);
    EXPECT_EQ(m.pick({1, 1, 1}, plate), std::nullopt) << "no point awaited";

    m.start();
    m.pick({0, 0, 0}, plate);
    m.pick({0, 0, 1}, plate);
    // Deleting drops the measurements but neither the counter nor the entries of the check list.
    // The next one is therefore "M 3", although it is the only distance left.
    m.deleteAll();
    EXPECT_TRUE(m.measurements().empty());
    EXPECT_TRUE(m.distanceTexts().empty());
    m.start();
    m.pick({0, 0, 0}, plate);
    m.pick({6, 8, 0}, plate);
    EXPECT_EQ(m.checkList(), (std::vector<std::string>{"M 1", "M 2", "M 3"}));
    EXPECT_EQ(m.distanceTexts(), (std::vector<std::string>{"10.0"}));
    EXPECT_EQ(m.counter(), 3);
}

TEST(Screenshot, TheExtensionDecidesTheFormatWithoutRegardToCase) {
    testing_support::Scratch scratch;
    const auto image = platform::image::Image::filled(8, 4, 0xff336699);
    // The status names the file without its folder. An unknown or absent extension is refused
    // before anything is written.
    struct Case {
        const char* name;
        ScreenshotFormat format;
        std::string status;
    } cases[] = {
        {"shot.JPG", ScreenshotFormat::Jpeg, "shot.JPG has been saved"},
        {"shot.bmp", ScreenshotFormat::Bmp, "shot.bmp has been saved"},
        {"shot.Bmp", ScreenshotFormat::Bmp, "shot.Bmp has been saved"},
        {"shot.png", ScreenshotFormat::None,
         "shot.png has not been saved: only .bmp and .jpg pictures can be written"},
        {"shot", ScreenshotFormat::None,
         "shot has not been saved: only .bmp and .jpg pictures can be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = scratch.path(c.name);
        EXPECT_EQ(ScreenshotFormatFor(file), c.format);
        EXPECT_EQ(SaveScreenshot(file, image), c.status);
        EXPECT_EQ(std::filesystem::exists(file), c.format != ScreenshotFormat::None);
        platform::image::Image back;
        // JPEG loses detail, so only the width is compared. BMP must give the colour back exactly;
        // the mask drops the top byte, which is not part of the colour.
        if (c.format == ScreenshotFormat::Jpeg) {
            ASSERT_TRUE(platform::image::readJpeg(file, back));
            EXPECT_EQ(back.width, 8);
        } else if (c.format == ScreenshotFormat::Bmp) {
            ASSERT_TRUE(platform::image::readBmp(file, back));
            EXPECT_EQ(back.pixel(0, 0) & 0xffffff, 0x336699u);
        }
    }
}

TEST(Screenshot, AWriteThatFailsSaysSo) {
    testing_support::Scratch scratch;
    const auto file = scratch.path("no folder/shot.bmp");
    const std::string status =
        SaveScreenshot(file, platform::image::Image::filled(2, 2, 0xff000000));
    // The search starts and ends at position 0, so this asks whether the text begins so. The
    // reason after the colon is left open.
    EXPECT_EQ(status.rfind("shot.bmp could not be saved: ", 0), 0u) << status;
    EXPECT_FALSE(std::filesystem::exists(file));
}
