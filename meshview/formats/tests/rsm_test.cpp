#include <gtest/gtest.h>

#include <testing/scratch.h>
#include <cstring>
#include <limits>

#include "meshview/core/wide_text.h"
#include "meshview/formats/formats.h"

using namespace meshview;

namespace {

struct Rsm {
    std::string bytes;
    explicit Rsm(uint8_t colour = 0, uint32_t magic = kRsmMagic, uint16_t version = 1) {
        bytes.assign(144, '\x7f');  // bytes 13 to 143 may hold anything
        std::memcpy(bytes.data(), &magic, 4);
        std::memset(bytes.data() + 4, 0, 4);
        std::memcpy(bytes.data() + 8, &version, 2);
        std::memset(bytes.data() + 10, 0, 2);
        bytes[12] = char(colour);
    }
    Rsm& U64(uint64_t v) {
        bytes.append(reinterpret_cast<const char*>(&v), 8);
        return *this;
    }
    Rsm& Vertex(float x, float y, float z, const char* rgb = nullptr) {
        float p[3] = {x, y, z};
        bytes.append(reinterpret_cast<const char*>(p), 12);
        if (rgb) bytes.append(rgb, 3);
        return *this;
    }
};

Rsm Square(uint8_t colour = 0) {
    Rsm r(colour);
    const char* rgb = colour ? "\x10\x20\x30" : nullptr;
    r.U64(4).Vertex(0, 0, 0, rgb).Vertex(1, 0, 0, rgb).Vertex(1, 1, 0, rgb).Vertex(0, 1, 0, rgb);
    return r;
}

class RsmTest : public ::testing::Test {
protected:
    bool Load(const std::string& bytes) {
        return ReadRsmFile(scratch.write("part.rsm", bytes), &mesh, nullptr);
    }
    testing_support::Scratch scratch;
    cMesh mesh;
};

}  // namespace

TEST_F(RsmTest, ReadsVerticesAndTriangles) {
    ASSERT_TRUE(Load(Square().U64(2).U64(0).U64(1).U64(2).U64(0).U64(2).U64(3).bytes));
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
    EXPECT_EQ(mesh.GetTriangleCount(), 2u);
    EXPECT_TRUE(mesh.IsTopologyValid());
    EXPECT_EQ(mesh.Triangle(0).neighbour[2], 1u);

    // Colour flag 2 still means coloured vertices; indices use their low 32 bits.
    ASSERT_TRUE(Load(Square(2).U64(1).U64(0).U64((uint64_t(1) << 32) + 1).U64(2).bytes));
    EXPECT_EQ(mesh.Vertex(3).colour[2], 0x30);
    EXPECT_EQ(mesh.Triangle(0).v[1], 1u);

    // Equal positions stay two vertices.
    Rsm twins;
    twins.U64(3).Vertex(1, 1, 1).Vertex(1, 1, 1).Vertex(0, 0, 0).U64(1).U64(0).U64(1).U64(2);
    ASSERT_TRUE(Load(twins.bytes));
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    EXPECT_EQ(mesh.GetTriangleCount(), 1u);
}

TEST_F(RsmTest, BadFilesFail) {
    EXPECT_FALSE(Load(Rsm(0, 0x12345678).bytes));
    EXPECT_FALSE(Load(Rsm(0, kRsmMagic, 2).bytes));
    EXPECT_FALSE(Load(Rsm().bytes.substr(0, 100)));
    EXPECT_FALSE(Load(Rsm().U64(0).bytes));
    EXPECT_FALSE(Load(Square().U64(0).bytes));
    EXPECT_FALSE(Load(Square().bytes.substr(0, 144 + 8 + 20)));  // short vertex block
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_FALSE(Load(Square().U64(2).U64(0).U64(1).U64(2).bytes));     // short triangle block
    EXPECT_FALSE(Load(Rsm().U64(uint64_t(-1)).Vertex(0, 0, 0).bytes));  // huge count, no data
    EXPECT_FALSE(ReadRsmFile(scratch.path("missing.rsm"), &mesh, nullptr));
    // A triangle naming a vertex that does not exist is left out.
    ASSERT_TRUE(Load(Square().U64(2).U64(0).U64(1).U64(7).U64(0).U64(2).U64(3).bytes));
    EXPECT_EQ(mesh.GetTriangleCount(), 1u);
}

// A vertex that is no finite number is not stored; the triangles that use it are left out and
// counted, and the others keep naming the vertices they named in the file.
TEST_F(RsmTest, VerticesThatAreNoFiniteNumbersAreSkippedWithTheirTriangles) {
    Rsm rsm;
    rsm.U64(5).Vertex(0, 0, 0).Vertex(std::numeric_limits<float>::quiet_NaN(), 0, 0);
    rsm.Vertex(1, 0, 0).Vertex(1, 1, 0).Vertex(0, 1, std::numeric_limits<float>::infinity());
    rsm.U64(3).U64(0).U64(2).U64(3).U64(0).U64(1).U64(2).U64(3).U64(4).U64(0);
    const auto file = scratch.write("part.rsm", rsm.bytes);
    stReadProblems problems;
    ASSERT_TRUE(ReadRsmFile(file, &mesh, nullptr, &problems));
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    ASSERT_EQ(mesh.GetTriangleCount(), 1u);
    EXPECT_EQ(mesh.Triangle(0).v[1], 1u);
    EXPECT_EQ(mesh.Triangle(0).v[2], 2u);
    EXPECT_EQ(problems.Text(), L"Mesh file \"" + FromUtf8(file.string()) +
                                   L"\": 2 vertices with a coordinate that is no finite number "
                                   L"were skipped, and the 2 facets that use them");
}
