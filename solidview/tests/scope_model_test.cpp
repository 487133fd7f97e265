// The viewer's part model: reading a part, its box, the overall bounds and the display colour.
#include <gtest/gtest.h>

#include "scope_meshes.h"
#include "solidview/scope/camera.h"
#include "solidview/scope/part.h"
#include "testing/scratch.h"

using namespace solidview::scope;
using scope_test::Mesh;
using testing_support::Scratch;

namespace {

// Builds a part without going through a file. Vertices and normals have to be in place before the
// index array and the box are derived.
std::unique_ptr<TCW3D> partOf(const Mesh& mesh, const std::string& name = "part") {
    auto part = std::make_unique<TCW3D>(name);
    part->vertices = mesh.vertices;
    part->normals = mesh.normals;
    BuildIndexArray(*part);
    ComputePartBox(*part);
    return part;
}

}  // namespace

TEST(PartModel, OneTriangleGivesItsBoxCentreAndExtremes) {
    Mesh mesh;
    mesh.add({0, 0, 0}, {10, 0, 0}, {0, 5, 2});
    auto part = partOf(mesh);
    // Pins the order of the corners as well as their values; the box measures 10 x 5 x 2, so its
    // centre is (5, 2.5, 1).
    const std::array<Vec3f, 8> corners{Vec3f{0, 0, 0},  Vec3f{0, 0, 2},  Vec3f{10, 0, 2},
                                       Vec3f{10, 0, 0}, Vec3f{10, 5, 0}, Vec3f{0, 5, 0},
                                       Vec3f{0, 5, 2},  Vec3f{10, 5, 2}};
    EXPECT_EQ(part->corners, corners);
    EXPECT_EQ(part->centre, (Vec3f{5, 2.5f, 1}));
    EXPECT_EQ(part->extremeVertices[0], (Vec3f{10, 0, 0}));  // largest x
    EXPECT_EQ(part->extremeVertices[1], (Vec3f{0, 0, 0}));   // smallest x
    EXPECT_EQ(part->extremeVertices[2], (Vec3f{0, 5, 2}));   // largest y
    EXPECT_EQ(part->extremeVertices[5], (Vec3f{0, 0, 0}));   // smallest z
    EXPECT_EQ(part->indices, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(PartModel, TheFirstOfEqualExtremesWins) {
    Mesh mesh;
    // Three vertices share the largest x of 10 and two the smallest of -3. The expected ones come
    // first in the list, so a later vertex that is merely equal must not replace them.
    mesh.add({0, 0, 0}, {10, 1, 0}, {10, 7, 0});
    mesh.add({10, 9, 0}, {-3, 4, 0}, {-3, 8, 0});
    auto part = partOf(mesh);
    EXPECT_EQ(part->extremeVertices[0], (Vec3f{10, 1, 0}));
    EXPECT_EQ(part->extremeVertices[1], (Vec3f{-3, 4, 0}));
}

TEST(PartModel, InvisiblePartsDoNotCountForTheBounds) {
    PartList parts;
    parts.add(partOf(scope_test::cube(10)));
    Mesh far;
    far.add({1000, 1000, 1000}, {1001, 1000, 1000}, {1000, 1001, 1000});
    // `add` hands back the stored part, so the flag is set on the one in the list.
    parts.add(partOf(far)).visible = false;
    const OverallBounds bounds = ComputeBounds(parts);
    EXPECT_EQ(bounds.min, (Vec3f{0, 0, 0}));
    EXPECT_EQ(bounds.max, (Vec3f{10, 10, 10}));
    EXPECT_EQ(bounds.centre, (Vec3f{5, 5, 5}));
    parts[1].visible = true;
    // Bounds are a returned value and do not follow a change of visibility; they have to be
    // computed again. The far triangle is flat, so z ends at 1000 while x and y reach 1001.
    EXPECT_EQ(ComputeBounds(parts).max, (Vec3f{1001, 1001, 1000}));
}

TEST(PartModel, TheStoredColourBecomesTheDisplayColourOfTheLastPart) {
    Scratch scratch;
    const auto file = scratch.path("orange.vzk3d");
    scope_test::writePart(file, scope_test::cube(1), {255, 128, 0}, 2.5f, "AlMg3");
    PartList parts;
    TCW3D& part = parts.add(std::make_unique<TCW3D>("orange.vzk3d"));
    std::string error;
    // Reading comes first, since the display colour is made from the colour stored in the file.
    ASSERT_TRUE(ReadPartFile(part, file, &error)) << error;
    ApplyPartColor(parts, part);
    EXPECT_FLOAT_EQ(part.colour[0], 1.0f);
    // Channels are scaled from 0..255 to 0..1: 128 / 255 = 0.50196.
    EXPECT_NEAR(part.colour[1], 0.50196f, 1e-5);
    EXPECT_FLOAT_EQ(part.colour[2], 0.0f);
    EXPECT_EQ(part.weight, 2.5f);
    EXPECT_EQ(part.material, "AlMg3");
    // Twelve triangles of a cube with three entries each.
    EXPECT_EQ(part.entryCount(), 36u);
}

TEST(PartModel, AnEmptyPartLoadsWithAZeroBoxAndFitAllKeepsTheZoom) {
    Scratch scratch;
    const auto file = scratch.path("empty.vzk3d");
    scope_test::writePart(file, Mesh{});
    PartList parts;
    TCW3D& part = parts.add(std::make_unique<TCW3D>("empty.vzk3d"));
    ASSERT_TRUE(ReadPartFile(part, file));
    BuildIndexArray(part);
    ComputePartBox(part);
    // With no vertices there is no smallest or largest value, so the box has to come out as zeros
    // rather than as leftover starting values.
    EXPECT_EQ(part.corners, (std::array<Vec3f, 8>{}));
    EXPECT_EQ(part.centre, (Vec3f{}));
    const OverallBounds bounds = ComputeBounds(parts);
    EXPECT_EQ(bounds.min, (Vec3f{}));
    EXPECT_EQ(bounds.max, (Vec3f{}));
    Camera camera;
    camera.zoom = -123;
    FitAll(camera, bounds);
    // The diagonal is 0, and a quarter of it would be a zoom of 0, for which ProjectionMatrix
    // gives no matrix. The old zoom therefore stays, while the pivot still moves to the centre.
    EXPECT_EQ(camera.zoom, -123);
    EXPECT_EQ(camera.pivot, (Vec3d{}));
}

TEST(PartModel, AFileThatCannotBeReadLeavesThePartWithoutData) {
    Scratch scratch;
    TCW3D part("missing.vzk3d");
    std::string error;
    // Failure is reported by the return value and a message that names the file, and the part is
    // left with no vertices.
    EXPECT_FALSE(ReadPartFile(part, scratch.path("missing.vzk3d"), &error));
    EXPECT_NE(error.find("missing.vzk3d"), std::string::npos) << error;
    EXPECT_TRUE(part.vertices.empty());
}

TEST(PartModel, AFacetWithoutAUnitNormalTakesTheNormalOfItsCorners) {
    // One triangle in the x-y plane whose corners run anticlockwise seen from +z.
    const Vec3f first{0, 0, 5}, second{10, 0, 5}, third{0, 10, 5};
    // The corners give (10, 0, 0) x (0, 10, 0) = (0, 0, 100), normalised to (0, 0, 1). Only a
    // stored normal whose length is not about 1 is replaced by it; direction plays no part. (0.6,
    // 0, 0.8004) has a length of about 1.0003 and is kept as it is.
    struct Case {
        const char* what;
        Vec3f stored;
        Vec3f drawn;
    } cases[] = {
        {"zero, as many writers leave it", {0, 0, 0}, {0, 0, 1}},
        {"too long", {0, 0, 2}, {0, 0, 1}},
        {"too short, against the corners", {0, 0, -0.5f}, {0, 0, 1}},
        {"a unit normal stays, even against the corners", {0, 0, -1}, {0, 0, -1}},
        {"a unit normal within rounding stays", {0.6f, 0, 0.8004f}, {0.6f, 0, 0.8004f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        const auto file = scratch.path("part.vzk3d");
        Mesh mesh;
        mesh.add(first, second, third, c.stored);
        scope_test::writePart(file, mesh);
        // Kept to show below that a normal is replaced in the loaded part only, not in the file.
        const std::string bytes = Scratch::read(file);
        TCW3D part("part.vzk3d");
        ASSERT_TRUE(ReadPartFile(part, file));
        for (size_t entry = 0; entry < 3; ++entry) {
            EXPECT_NEAR(part.normal(entry).x, c.drawn.x, 1e-6);
            EXPECT_NEAR(part.normal(entry).y, c.drawn.y, 1e-6);
            EXPECT_NEAR(part.normal(entry).z, c.drawn.z, 1e-6);
        }
        EXPECT_EQ(Scratch::read(file), bytes) << "the file stays as written";
    }

    // A triangle without area keeps what the file gives.
    Scratch scratch;
    const auto file = scratch.path("flat.vzk3d");
    Mesh mesh;
    // These corners lie on one line, so their cross product is zero and has no direction to
    // normalise; the stored zero normal remains.
    mesh.add({0, 0, 0}, {5, 5, 5}, {10, 10, 10}, {0, 0, 0});
    scope_test::writePart(file, mesh);
    TCW3D part("flat.vzk3d");
    ASSERT_TRUE(ReadPartFile(part, file));
    EXPECT_EQ(part.normal(0), (Vec3f{0, 0, 0}));
}
