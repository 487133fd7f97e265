/*
 * Exercises the resampler and the JPEG and BMP readers and writers with small pictures built in
 * memory; the file format tests write them into a Scratch folder and read them back. Where flat
 * colours are not enough, two generators supply the input: a smooth ramp with predictable values,
 * and repeatable noise for exact comparison and for cut-off files. BMP and same-size resampling
 * are compared pixel for pixel, decoded JPEG colours only within a tolerance. The failure tests
 * look for a false return, or for an empty picture from the resizer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/image.h"
#include "testing/scratch.h"

using namespace platform::image;
using testing_support::Scratch;

namespace {

// Shift 24 picks alpha, 16 red, 8 green and 0 blue: channel(0xFF2080C0, 8) is 0x80.
int channel(uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// Opaque grey ramp from 0 in the first column to 255 in the last, the same in every row. The width
// must be at least 2, because the step divides by width - 1. At width 256 the grey value equals x.
Image gradient(int width, int height) {
    Image image = Image::filled(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t v = static_cast<uint32_t>(x * 255 / (width - 1));
            image.pixel(x, y) = 0xFF000000u | (v << 16) | (v << 8) | v;
        }
    return image;
}

// A noisy picture compresses like a photo, so a cut-off file really lacks image data.
Image photoLike(int width, int height) {
    Image image = Image::filled(width, height, 0);
    // A fixed seed gives the same picture on every run; the uint32_t arithmetic below wraps modulo
    // 2^32 by definition.
    uint32_t seed = 12345;
    for (auto& p : image.pixels) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a short cycle, so the colour is taken from
        // the upper 24.
        p = 0xFF000000u | (seed >> 8 & 0xFFFFFF);
    }
    return image;
}

}  // namespace

TEST(Lanczos, OutputHasExactlyTheRequestedSize) {
    struct Case {
        int sw, sh, w, h;
    } cases[] = {{1, 1, 5, 3}, {100, 50, 33, 17}, {7, 7, 1, 1}, {3, 2, 10, 9}, {640, 480, 97, 1}};
    for (const Case& c : cases) {
        // gradient() cannot make a picture one pixel wide, so the 1x1 case runs with a 2x1 source.
        const Image out = resizeLanczos3(gradient(std::max(c.sw, 2), c.sh), c.w, c.h);
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
        EXPECT_EQ(out.pixels.size(), static_cast<size_t>(c.w) * c.h);
    }
}

// Each call meets the guard at the top of resizeLanczos3. Without it a height of -1 would turn
// into a huge size_t when makeTaps sizes its vector.
TEST(Lanczos, EmptySourceOrSizeGivesEmptyImage) {
    EXPECT_TRUE(resizeLanczos3(Image{}, 10, 10).empty());
    EXPECT_TRUE(resizeLanczos3(Image::filled(4, 4, 0xFF000000u), 0, 10).empty());
    EXPECT_TRUE(resizeLanczos3(Image::filled(4, 4, 0xFF000000u), 10, -1).empty());
}

// The weights of each output pixel are divided by their sum, so a constant channel comes out
// constant, and rounding absorbs the float error. Channels are resampled independently, without
// multiplying colour by alpha, which is why the half-transparent colour has to survive unchanged
// too.
TEST(Lanczos, UniformPictureKeepsItsExactColour) {
    for (uint32_t colour : {0xFF000000u, 0xFFFFFFFFu, 0xFF12A4FEu, 0x80FF0001u, 0x00000000u}) {
        for (auto [w, h] : {std::pair{13, 7}, std::pair{200, 150}, std::pair{1, 1}}) {
            const Image out = resizeLanczos3(Image::filled(57, 41, colour), w, h);
            for (uint32_t p : out.pixels)
                ASSERT_EQ(p, colour) << std::hex << colour;
        }
    }
}

// At a scale of 8 the widened filter reaches 24 source pixels to each side, so black and white
// even out near 127.5. Alpha is 255 throughout the source and must stay exact.
TEST(Lanczos, DownscaledCheckerBecomesEvenGrey) {
    Image checker = Image::filled(64, 64, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            checker.pixel(x, y) = ((x + y) % 2) ? 0xFFFFFFFFu : 0xFF000000u;
    const Image out = resizeLanczos3(checker, 8, 8);
    for (uint32_t p : out.pixels) {
        EXPECT_NEAR(channel(p, 16), 128, 3);
        EXPECT_EQ(channel(p, 24), 255);
    }
}

TEST(Lanczos, DownscaledGradientStaysMonotonicAndInRange) {
    // Each output column covers 8 source columns, and the source value equals its x. Column 16 is
    // centred at 16.5 * 8 = 132, between source pixels 131 and 132, so about 131.5 is expected,
    // inside the 126 to 132 allowed below.
    const Image out = resizeLanczos3(gradient(256, 16), 32, 4);
    for (int y = 0; y < out.height; ++y) {
        EXPECT_LT(channel(out.pixel(0, y), 16), 10);
        EXPECT_GT(channel(out.pixel(31, y), 16), 245);
        for (int x = 1; x < out.width; ++x)
            EXPECT_GE(channel(out.pixel(x, y), 16), channel(out.pixel(x - 1, y), 16));
        // The middle of the gradient keeps its value.
        EXPECT_NEAR(channel(out.pixel(16, y), 16), 129, 3);
    }
}

// At scale 1 the taps lie at whole distances from the centre, where the kernel is zero up to
// rounding, except at 0 where it is 1. Each pixel therefore reproduces itself even in noise.
TEST(Lanczos, SameSizeKeepsThePicture) {
    const Image source = photoLike(20, 10);
    EXPECT_EQ(resizeLanczos3(source, 20, 10).pixels, source.pixels);
}

TEST(Jpeg, RoundTripKeepsSizeAndColours) {
    Scratch scratch;
    Image image = Image::filled(40, 30, 0xFF2080C0u);
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 40; ++x)
            image.pixel(x, y) = 0xFFF0F010u;
    const auto file = scratch.path("round.jpg");
    std::string error;
    ASSERT_TRUE(writeJpeg(file, image, 95, &error)) << error;
    Image back;
    ASSERT_TRUE(readJpeg(file, back, &error)) << error;
    ASSERT_EQ(back.width, 40);
    ASSERT_EQ(back.height, 30);
    // Both points lie well away from the colour edge at x = 20, where lossy compression may smear
    // the two halves into each other. Alpha must read as 255, since JPEG stores none.
    for (auto [x, y] : {std::pair{3, 3}, std::pair{35, 25}}) {
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(channel(back.pixel(x, y), shift), channel(image.pixel(x, y), shift), 6);
        EXPECT_EQ(channel(back.pixel(x, y), 24), 255);
    }
    // readAny has to recognise the format and deliver the same pixels as the direct reader.
    Image any;
    ASSERT_TRUE(readAny(file, any, &error)) << error;
    EXPECT_EQ(any.pixels, back.pixels);
}

TEST(Jpeg, DensityIsReadInDotsPerInch) {
    Scratch scratch;
    const auto file = scratch.path("dpi.jpg");
    std::string error;
    ASSERT_TRUE(writeJpegWithDpi(file, Image::filled(16, 8, 0xFF000000u), 90, 150, &error));
    JpegInfo info;
    ASSERT_TRUE(readJpegInfo(file, info, &error)) << error;
    EXPECT_EQ(info.width, 16);
    EXPECT_EQ(info.height, 8);
    EXPECT_DOUBLE_EQ(info.xDpi, 150);
    EXPECT_DOUBLE_EQ(info.yDpi, 150);

    // The JFIF header: unit at byte 13, densities at 14 and 16 (big-endian).
    std::string bytes = Scratch::read(file);
    // The explicit length keeps the terminating NUL, which belongs to the identifier. The check
    // also ensures that the fixed offsets patched below really point into a JFIF header.
    ASSERT_EQ(bytes.substr(6, 5), std::string("JFIF\0", 5));
    struct Case {
        char unit;
        int x, y;
        double xDpi, yDpi;
    } cases[] = {{0, 1, 1, 0, 0}, {1, 300, 72, 300, 72}, {2, 100, 50, 254, 127}};
    // Unit 0 gives only an aspect ratio, so the density reads as 0. Unit 1 is dots per inch. Unit
    // 2 is dots per centimetre: 100 * 2.54 = 254 and 50 * 2.54 = 127.
    for (const Case& c : cases) {
        bytes[13] = c.unit;
        // High byte first: 300 is stored as 1 and 44, since 1 * 256 + 44 = 300.
        bytes[14] = static_cast<char>(c.x >> 8), bytes[15] = static_cast<char>(c.x);
        bytes[16] = static_cast<char>(c.y >> 8), bytes[17] = static_cast<char>(c.y);
        ASSERT_TRUE(decodeJpegInfo(bytes.data(), bytes.size(), info, &error)) << error;
        EXPECT_NEAR(info.xDpi, c.xDpi, 1e-9) << int(c.unit);
        EXPECT_NEAR(info.yDpi, c.yDpi, 1e-9) << int(c.unit);
    }
}

TEST(Jpeg, BrokenFilesGiveAnErrorAndLeaveTheImageAlone) {
    Scratch scratch;
    const auto good = scratch.path("good.jpg");
    ASSERT_TRUE(writeJpeg(good, photoLike(64, 64), 90));
    const std::string bytes = Scratch::read(good);
    std::string garbage = bytes.substr(0, 200);
    // The first 20 bytes, the start marker and the JFIF segment, stay intact, so the reader gets
    // past them before it meets nonsense.
    for (size_t i = 20; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>(i * 7);
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not jpeg", "hello world, not a picture"},
        {"only the start marker", "\xFF\xD8"},
        {"header cut off", bytes.substr(0, 30)},
        {"image data cut off", bytes.substr(0, bytes.size() / 2)},
        {"garbage after the header", garbage},
    };
    for (const auto& [name, content] : cases) {
        const auto file = scratch.write("broken.jpg", content);
        // A recognisable 2x2 picture, so that the width check below notices a failed read that
        // replaced it.
        Image image = Image::filled(2, 2, 0xFF00FF00u);
        std::string error;
        EXPECT_FALSE(readJpeg(file, image, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_EQ(image.width, 2) << name;
        EXPECT_FALSE(readAny(file, image, &error)) << name;
    }
    std::string error;
    Image image;
    EXPECT_FALSE(readJpeg(scratch.path("missing.jpg"), image, &error));
    // The reason must name the file that could not be opened.
    EXPECT_NE(error.find("missing.jpg"), std::string::npos);
    JpegInfo info;
    EXPECT_FALSE(readJpegInfo(scratch.path("missing.jpg"), info, &error));
}

TEST(Jpeg, WritingNothingOrIntoAMissingFolderFails) {
    Scratch scratch;
    std::string error;
    EXPECT_FALSE(writeJpeg(scratch.path("empty.jpg"), Image{}, 90, &error));
    // Refusing an empty picture must not leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(scratch.path("empty.jpg")));
    EXPECT_FALSE(
        writeJpeg(scratch.path("no/such/folder/x.jpg"), Image::filled(2, 2, 0), 90, &error));
    EXPECT_FALSE(error.empty());
}

// BMP stores pixels without loss, so even noise must come back identical, unlike in the JPEG round
// trip.
TEST(Bmp, RoundTripIsExactAndReadAnyKnowsIt) {
    Scratch scratch;
    const Image image = photoLike(13, 7);
    const auto file = scratch.path("p.bmp");
    std::string error;
    ASSERT_TRUE(writeBmp(file, image, &error)) << error;
    Image back;
    ASSERT_TRUE(readBmp(file, back, &error)) << error;
    EXPECT_EQ(back.width, 13);
    EXPECT_EQ(back.pixels, image.pixels);
    Image any;
    ASSERT_TRUE(readAny(file, any, &error)) << error;
    EXPECT_EQ(any.pixels, image.pixels);
}

// Covers a valid file of another format, a BMP that ends inside its file header, and text that
// readAny can assign to no format.
TEST(Bmp, BrokenOrForeignFilesGiveAnError) {
    Scratch scratch;
    ASSERT_TRUE(writeJpeg(scratch.path("a.jpg"), Image::filled(4, 4, 0xFF000000u), 90));
    const auto truncated = scratch.write("t.bmp", "BM\x10\x00\x00\x00");
    Image image;
    std::string error;
    EXPECT_FALSE(readBmp(scratch.path("a.jpg"), image, &error));
    EXPECT_FALSE(readBmp(truncated, image, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(readAny(scratch.write("x.txt", "plain text"), image, &error));
}
