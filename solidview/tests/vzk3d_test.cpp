/*
 * Checks the part file reader and writer against golden files, damaged input and names that hold
 * no readable part. One table pairs golden files with the stamp and facets they hold: the writer
 * test goes from table to bytes and the reader test from bytes back to numbers, so both are held
 * to the same layout. The damage tests patch or cut golden bytes and pass them to parseVzk3d in
 * memory and readVzk3d on disk.
 */
#include "solidview/vzk3d.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "memory_limit.h"
#include "platform/codepage.h"
#include "solidview/facet_buffer.h"
#include "testing/hostile_files.h"
#include "testing/scratch.h"

using solidview::FacetBuffer;
using solidview::Vzk3dStamp;
using testing_support::Scratch;

namespace {

std::string golden(const std::string& name) {
    return Scratch::read(std::filesystem::path(GOLDEN_FOLDER) / name);
}

struct Facet {
    float normal[3];
    float corners[3][3];
};

const Facet kFirst{{0, 0, 1}, {{0, 0, 0}, {1.5f, 0, 0}, {0, -2.25f, 0}}};
const Facet kSecond{{0, 0, -1}, {{10, 20, 30}, {0.125f, 1e-3f, 150}, {-7, 0.1f, 3}}};

// Builds the facet records the writer takes. growTo has to come first, since setTriple writes into
// a record by index. Each corner is three 4-byte floats, so corner 2 starts 24 bytes after
// kVertexOffset. The attribute bytes are not set here, so the golden comparison also relies on
// what growTo leaves in them.
FacetBuffer records(const std::vector<Facet>& facets) {
    FacetBuffer buffer;
    buffer.growTo(facets.size());
    for (size_t k = 0; k < facets.size(); ++k) {
        buffer.setTriple(k, FacetBuffer::kNormalOffset, facets[k].normal);
        for (size_t i = 0; i < 3; ++i)
            buffer.setTriple(k, FacetBuffer::kVertexOffset + 12 * i, facets[k].corners[i]);
    }
    return buffer;
}

struct GoldenCase {
    const char* file;
    Vzk3dStamp stamp;
    std::vector<Facet> facets;
};

// A change here needs the matching golden file changed too, because the writer and the reader are
// both compared with it.
std::vector<GoldenCase> goldenCases() {
    return {
        {"no_material.vzk3d", {"", 10, 20, 30, 1.5f}, {kFirst}},
        {"no_facets.vzk3d", {"Stahl", 255, 255, 255, 0.0f}, {}},
        {"umlaut_material.vzk3d",
         {platform::utf8ToCp1252("Edelstahl Ä/ö/ü ß"), 0, 128, 255, 12.5f},
         {kFirst, kSecond}},
    };
}

}  // namespace

TEST(Vzk3d, WriterMatchesGoldenFilesByteForByte) {
    Scratch scratch;
    for (const auto& c : goldenCases()) {
        SCOPED_TRACE(c.file);
        auto file = scratch.path(c.file);
        std::string error;
        ASSERT_TRUE(solidview::writeVzk3d(file, c.stamp, records(c.facets).bytes(), &error))
            << error;
        EXPECT_EQ(Scratch::read(file), golden(c.file));
    }
}

TEST(Vzk3d, ReaderGivesBackWhatGoldenFilesHold) {
    for (const auto& c : goldenCases()) {
        SCOPED_TRACE(c.file);
        std::string error;
        auto part = solidview::parseVzk3d(golden(c.file), &error);
        ASSERT_TRUE(part) << error;
        EXPECT_EQ(part->stamp.material, c.stamp.material);
        EXPECT_EQ(part->stamp.red, c.stamp.red);
        EXPECT_EQ(part->stamp.green, c.stamp.green);
        EXPECT_EQ(part->stamp.blue, c.stamp.blue);
        EXPECT_EQ(part->stamp.weight, c.stamp.weight);
        // A wrong count must stop the test here, as the loops below index by the expected count.
        ASSERT_EQ(part->facetCount(), c.facets.size());
        for (size_t k = 0; k < c.facets.size(); ++k)
            for (size_t corner = 0; corner < 3; ++corner)
                for (size_t axis = 0; axis < 3; ++axis) {
                    // The file holds one normal per facet, but the part repeats it for each
                    // corner, so both arrays have 9 numbers per facet: facet 1, corner 2, axis 1
                    // is at 9 + 6 + 1 = 16.
                    EXPECT_EQ(part->normals[9 * k + 3 * corner + axis], c.facets[k].normal[axis]);
                    EXPECT_EQ(part->vertices[9 * k + 3 * corner + axis],
                              c.facets[k].corners[corner][axis]);
                }
    }
}

TEST(Vzk3d, MaterialLengthCountsWindows1252Bytes) {
    auto part = solidview::parseVzk3d(golden("umlaut_material.vzk3d"));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->stamp.material.size(), 17u);  // 17 characters, 17 bytes (UTF-8 would be 22)
    EXPECT_EQ(part->materialUtf8(), "Edelstahl Ä/ö/ü ß");
}

TEST(Vzk3d, FullColourGivesWhite) {
    auto part = solidview::parseVzk3d(golden("no_facets.vzk3d"));
    ASSERT_TRUE(part);
    // Exactly 1.0 means that 255 is the full value; dividing by 256 would give about 0.996.
    EXPECT_EQ(part->displayColour(), (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
}

TEST(Vzk3d, FileCutInsideTheFacetsLoadsWithZeros) {
    const std::string whole = golden("umlaut_material.vzk3d");
    Scratch scratch;
    // The second facet loses its attribute and its third vertex, and then half a number more;
    // from the bytes in memory and from a file alike.
    for (size_t cut : {14, 16, 114, 116}) {
        SCOPED_TRACE(cut);
        std::string error;
        // cut % 100 is the number of bytes dropped, and values above 100 choose the file: 116
        // drops 16 bytes and reads from disk. A record ends with a 12-byte vertex and a 2-byte
        // attribute, so 14 drops just these.
        const std::string bytes = whole.substr(0, whole.size() - cut % 100);
        auto part = cut > 100 ? solidview::readVzk3d(scratch.write("cut.vzk3d", bytes), &error)
                              : solidview::parseVzk3d(bytes, &error);
        ASSERT_TRUE(part) << error;
        ASSERT_EQ(part->facetCount(), 2u);
        EXPECT_EQ(part->normals[9 + 8], -1.0f);
        EXPECT_EQ(part->vertices[9 + 0], 10.0f);
        EXPECT_EQ(part->vertices[9 + 3 + 1], 1e-3f);
        // Index 14 is the second corner's z. With 14 bytes gone it is whole at 150; with 16 gone
        // two of its four bytes are left, and it must read as 0, not as a number made from half
        // its bits.
        EXPECT_EQ(part->vertices[9 + 3 + 2], cut % 100 == 14 ? 150.0f : 0.0f);
        for (size_t i = 9 + 6; i < 18; ++i)
            EXPECT_EQ(part->vertices[i], 0.0f) << i;
    }
}

TEST(Vzk3d, BrokenHeadsAreRefused) {
    std::string base = golden("no_material.vzk3d");
    // Returns a patched copy, leaving base intact for the next case. With an empty material the
    // text length is at 80 and the facet count right after it at 84; a longer text would move the
    // count.
    auto withInt = [&](size_t offset, int32_t value) {
        std::string bytes = base;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    // The base holds one facet. A count of 2 lacks a whole 50-byte record and is refused, unlike
    // the few missing bytes the cut test accepts.
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"negative L", withInt(80, -1), "negative material text length"},
        {"L beyond the end", withInt(80, 1000), "the file ends inside the material text"},
        {"negative N", withInt(84, -5), "negative facet count"},
        {"N far beyond the file", withInt(84, 0x7fffffff), "more than the file holds"},
        {"N one facet too many", withInt(84, 2), "more than the file holds"},
        {"cut inside the material", base.substr(0, 83), "the file ends inside the material"},
    };
    Scratch scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(solidview::parseVzk3d(c.bytes, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Read from a file, the reason names the file.
        const std::filesystem::path file = scratch.path("damaged.vzk3d");
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        // Cleared so that the message from parseVzk3d cannot satisfy the checks below.
        error.clear();
        EXPECT_FALSE(solidview::readVzk3d(file, &error));
        EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(Vzk3d, HeadWithoutFacetCountReadsAsNoFacets) {
    std::string error;
    // 84 bytes end right after a text length of 0, just before the facet count, which is then
    // taken as 0.
    auto part = solidview::parseVzk3d(std::string(84, '\0'), &error);
    ASSERT_TRUE(part) << error;
    EXPECT_EQ(part->facetCount(), 0u);
}

TEST(Vzk3d, MissingFileFailsTheLoad) {
    Scratch scratch;
    std::string error;
    EXPECT_FALSE(solidview::readVzk3d(scratch.path("none.vzk3d"), &error));
    EXPECT_FALSE(error.empty());
    auto part = solidview::readVzk3d(std::filesystem::path(GOLDEN_FOLDER) / "no_facets.vzk3d");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->stamp.material, "Stahl");
}

// Only a regular file of a part file's size is read: the reason names what the name is instead,
// and a FIFO is not waited for.
TEST(Vzk3d, WhatIsNoPartFileIsRefusedWithTheReason) {
    using testing_support::Hostile;
    Scratch scratch;
    const struct {
        Hostile kind;
        const char* reason;
    } cases[] = {
        {Hostile::Folder, "it is a folder, not a file"},
        {Hostile::Fifo, "it is a FIFO, not a file"},
        {Hostile::Device, "it is a device, not a file"},
        {Hostile::Huge,
         "it holds 2147483649 bytes, more than the 2 GiB a file of its kind can hold"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path file =
            scratch.path(std::string(testing_support::describe(c.kind)) + ".vzk3d");
        testing_support::makeHostile(c.kind, file, solidview::kMaxVzk3dBytes);
        std::string error;
        EXPECT_FALSE(solidview::readVzk3d(file, &error));
        EXPECT_EQ(error, file.string() + ": " + c.reason);
    }
}

// A part file within its bound whose facets need more memory than there is is refused with a
// reason that names the file and the count, instead of ending the program: the arrays are sized
// before the body is read, so the refusal comes at once.
TEST(Vzk3d, APartTooLargeForTheMemoryIsRefusedWithTheReason) {
    SKIP_WHERE_A_FAILED_ALLOCATION_ENDS_THE_PROGRAM();
    Scratch scratch;
    const std::filesystem::path file = scratch.path("large.vzk3d");
    // Each array needs 9 numbers per facet, 386100000 in all, which exceeds the 268435456 bytes
    // allowed below even at one byte a number. The file itself stays under the bound at 104 + 50 *
    // 42900000 = 2145000104 bytes.
    const int32_t facets = 42900000;
    {
        std::string head = *solidview::vzk3dHead(Vzk3dStamp{}, 0);
        std::memcpy(head.data() + 84, &facets, 4);
        std::ofstream(file, std::ios::binary) << head;
    }
    // Extends the file with zeros, so no body has to be built in memory.
    std::filesystem::resize_file(file, 104 + 50 * uint64_t(facets));
    ASSERT_LT(std::filesystem::file_size(file), solidview::kMaxVzk3dBytes);
    const auto outcome = solidview_test::runWithLittleMemory(256 << 20, [&] {
        std::string error;
        return solidview::readVzk3d(file, &error) ? std::string("read") : error;
    });
    ASSERT_TRUE(outcome) << "the reader did not end normally";
    EXPECT_EQ(*outcome, file.string() + ": there is not enough memory for its 42900000 facets");
}
