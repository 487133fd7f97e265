/*
 * Checks how pictures become 132x100 thumbnails, how a folder of them is cached, which picture a
 * grid row gets and how marks are blended over it. The tests that need files work in a Scratch
 * folder, where writePicture puts one-coloured JPEGs for a ThumbnailList to find. In the cache
 * test the order of steps matters, because later lists read the name list and the cache that
 * earlier steps left in the same folder. Fitting, centring and blending are tested on values in
 * memory.
 */
#include "bom/thumbnails.h"

#include <gtest/gtest.h>

#include "bom_test_util.h"

using namespace bom;
using namespace bom::test;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;

// The mask drops the top byte, so alpha does not matter.
bool isWhite(uint32_t pixel) {
    return (pixel & 0xFFFFFF) == 0xFFFFFF;
}
bool isReddish(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) < 60 && (pixel & 0xFF) < 60;
}

// A failed ASSERT leaves just this helper; the calling test goes on.
void writePicture(const Scratch& scratch, const std::string& name, int w, int h, uint32_t color) {
    std::string error;
    ASSERT_TRUE(
        platform::image::writeJpeg(scratch.path(name), Image::filled(w, h, color), 90, &error))
        << error;
}

}  // namespace

// The box is 132x100 and the smaller scale wins: 1000x500 is scaled by 0.132 to 132x66, which
// leaves 34 rows free and so gives top 17. Halves round to the even number, hence 16.5 gives 16
// but 5.5 gives 6.
TEST(Thumbnails, FitTable) {
    struct Case {
        int w, h;
        ThumbFit fit;
    } cases[] = {
        {1000, 500, {132, 66, 0, 17}}, {500, 1000, {50, 100, 41, 0}}, {100, 100, {100, 100, 16, 0}},
        {132, 100, {132, 100, 0, 0}},  {8, 1, {132, 16, 0, 42}},  // 16.5 rounds to 16
        {24, 1, {132, 6, 0, 47}},                                 // 5.5 rounds to 6
        {1, 9, {11, 100, 60, 0}},                                 // 11.1; 66 - Round(5.5)
        {5000, 1, {132, 1, 0, 50}},                               // never empty
    };
    for (const auto& c : cases) {
        ThumbFit fit = fitThumbnail(c.w, c.h);
        EXPECT_EQ(fit.width, c.fit.width) << c.w << "x" << c.h;
        EXPECT_EQ(fit.height, c.fit.height) << c.w << "x" << c.h;
        EXPECT_EQ(fit.left, c.fit.left) << c.w << "x" << c.h;
        EXPECT_EQ(fit.top, c.fit.top) << c.w << "x" << c.h;
    }
}

// 1000x500 fits as 132x66 from top 17, so red fills rows 17 to 82, and rows 16 and 83 are the
// nearest background.
TEST(Thumbnails, PictureSitsCentredOnWhite) {
    Image thumb = makeThumbnail(Image::filled(1000, 500, kRed));
    ASSERT_EQ(thumb.width, 132);
    ASSERT_EQ(thumb.height, 100);
    EXPECT_TRUE(isWhite(thumb.pixel(66, 16)));
    EXPECT_TRUE(isReddish(thumb.pixel(66, 17)));
    EXPECT_TRUE(isReddish(thumb.pixel(0, 50)));
    EXPECT_TRUE(isReddish(thumb.pixel(131, 82)));
    EXPECT_TRUE(isWhite(thumb.pixel(66, 83)));
}

TEST(Thumbnails, ScaledOnceThenTakenFromTheCache) {
    Scratch scratch;
    writePicture(scratch, "b.jpg", 400, 200, kRed);
    writePicture(scratch, "a_M.jpg", 100, 300, 0xFF0000FFu);
    scratch.write("notes.txt", "x");
    ThumbnailList list;
    std::string error;
    ASSERT_TRUE(list.make(scratch.root(), nullptr, &error)) << error;
    EXPECT_TRUE(list.made());
    // Names come back sorted although b.jpg was written first, and notes.txt is left out.
    EXPECT_EQ(list.names(), (std::vector<std::string>{"a_M.jpg", "b.jpg"}));
    // make() has already written the name list here, before writeCache() runs.
    EXPECT_EQ(Scratch::read(scratch.path("ImageListe.txt")), "a_M.jpg\r\nb.jpg\r\n");
    ASSERT_TRUE(list.writeCache(scratch.root(), &error)) << error;

    // A picture that appears later is not scaled while the cache exists.
    writePicture(scratch, "c.jpg", 50, 50, kRed);
    ThumbnailList cached;
    ASSERT_TRUE(cached.make(scratch.root(), nullptr, &error));
    EXPECT_FALSE(cached.made());
    EXPECT_EQ(cached.names(), list.names());
    ASSERT_EQ(cached.thumbnails().size(), 2u);
    EXPECT_EQ(cached.thumbnails()[1].pixels, list.thumbnails()[1].pixels);

    // A cache that does not fit its name list is rebuilt by scaling.
    scratch.write("ImageListe.txt", "a_M.jpg\r\n");
    // One name against two cached thumbnails does not fit, so the folder is scanned again and
    // c.jpg now counts.
    ThumbnailList rebuilt;
    ASSERT_TRUE(rebuilt.make(scratch.root(), nullptr, &error));
    EXPECT_TRUE(rebuilt.made());
    EXPECT_EQ(rebuilt.names().size(), 3u);

    scratch.write("broken.jpg", "not a picture");
    ThumbnailList broken;
    // Without the image cache make() has to scale, and so meets the unreadable file.
    fs::remove(scratch.path("ImageListe.img"));
    EXPECT_FALSE(broken.make(scratch.root(), nullptr, &error));
    EXPECT_NE(error.find("broken.jpg"), std::string::npos);
}

TEST(Thumbnails, PictureIndexOfARow) {
    ThumbnailList list;
    Scratch scratch;
    writePicture(scratch, "p.jpg", 10, 10, kRed);
    writePicture(scratch, "q_M.jpg", 10, 10, kRed);
    writePicture(scratch, "r.jpg", 10, 10, kRed);
    writePicture(scratch, "r_M.jpg", 10, 10, kRed);
    std::string error;
    ASSERT_TRUE(list.make(scratch.root(), nullptr, &error));
    // An empty mirror cell prefers the plain picture and "X" the _M one; the other serves when the
    // preferred one is missing. A negative index means neither exists.
    auto name = [&](const std::string& key, const std::string& mirror) {
        int index = list.pictureIndex(key, mirror);
        return index < 0 ? std::string("none") : list.names()[index];
    };
    EXPECT_EQ(name("p", "X"), "p.jpg");  // mirrored row, only the plain picture
    EXPECT_EQ(name("q", ""), "q_M.jpg");
    EXPECT_EQ(name("r", ""), "r.jpg");
    EXPECT_EQ(name("r", "X"), "r_M.jpg");
    EXPECT_EQ(name("s", ""), "none");
    EXPECT_EQ(name("P", ""), "none");  // exact letter case
}

TEST(Thumbnails, HiddenMarkOnlyWhenEveryRecordOfThePartIsHidden) {
    std::vector<std::string> records = {
        "BOM",
        part("p", 1, "P*IPTop.1[ZID1]", "1", "1") + "[~Hidden]",
        part("p", 1, "P*IPTop.1[ZID1]", "1", "2"),
        part("p", 1, "P*IPTop.1[ZID1]", "1", "3", "X") + "[~Hidden]",
        part("p", 1, "P*IPSub.1[ZID2]", "1", "4") + "[~Hidden]",
    };
    // Record 2 is the same part under the same parent and still visible, so row 1 gets no mark.
    // The mirrored record 3 and record 4 under another parent are judged apart from it.
    EXPECT_FALSE(showsHiddenMark("[ROW-ID1][~Hidden]", records));
    EXPECT_TRUE(showsHiddenMark("[ROW-ID3][~Hidden]", records));
    EXPECT_TRUE(showsHiddenMark("[ROW-ID4][~Hidden]", records));
    // The row's own text must carry [~Hidden] too.
    EXPECT_FALSE(showsHiddenMark("[ROW-ID2]", records));
    records[2] += "[~Hidden]";
    EXPECT_TRUE(showsHiddenMark("[ROW-ID1][~Hidden]", records));
}

TEST(Thumbnails, BlendOverlay) {
    Image picture = Image::filled(4, 4, 0xFF000000u | (200 << 16) | (100 << 8) | 10);
    Image overlay = Image::filled(2, 2, 0xFF000000u | (0 << 16) | (255 << 8) | 255);
    BlendOverlay(picture, overlay, 0.85f);
    // a in single precision is 0.85000002: Trunc(0.14999998 * 200) = 29,
    // Trunc(0.15 * 100 + 0.85 * 255) = 231, Trunc(0.15 * 10 + 216.75) = 218
    EXPECT_EQ(picture.pixel(0, 0) & 0xFFFFFF, (29u << 16) | (231u << 8) | 218u);
    EXPECT_EQ(picture.pixel(2, 2) & 0xFFFFFF, (200u << 16) | (100u << 8) | 10u);  // outside
    // The second flag selects the black image: half of 255 is 127.5, cut to 127.
    Image cell = cellPicture(Image::filled(2, 2, 0xFFFFFFFFu), false, true, overlay,
                             Image::filled(2, 2, 0xFF000000u));
    EXPECT_EQ(cell.pixel(1, 1) & 0xFFFFFF, (127u << 16) | (127u << 8) | 127u);
}
