// Feature and open edges of a triangle list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "scope_meshes.h"
#include "solidview/scope/edges.h"

using namespace solidview::scope;
using scope_test::Mesh;

namespace {

// An edge as its two endpoints, the smaller first: the same line whichever triangle's entries
// name it.
using GeometricEdge = std::pair<std::array<float, 3>, std::array<float, 3>>;

// Turns pairs of entry numbers into a sorted list of edges, so that two results compare equal
// whatever order or direction their edges were found in. Duplicates stay in the list, so a
// repeated edge still shows as a difference.
std::vector<GeometricEdge> geometric(const Mesh& mesh, const std::vector<int32_t>& pairs) {
    auto point = [&](int32_t entry) {
        return std::array<float, 3>{mesh.vertices[3 * entry], mesh.vertices[3 * entry + 1],
                                    mesh.vertices[3 * entry + 2]};
    };
    std::vector<GeometricEdge> edges;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        auto a = point(pairs[i]), b = point(pairs[i + 1]);
        // Arrays compare element by element, which gives both directions of an edge the same form.
        edges.push_back(a < b ? GeometricEdge{a, b} : GeometricEdge{b, a});
    }
    std::sort(edges.begin(), edges.end());
    return edges;
}

// Two triangles that share the edge (0,0,0)-(1,0,0), with facet normals `degrees` apart.
Mesh hinge(double degrees) {
    // The second normal is (0, sin a, cos a), whose dot product with (0, 0, 1) is cos a. The third
    // corner (0.5, -cos a, sin a) is at right angles to it: 0 degrees gives a flat pair, 90
    // degrees folds the corner up to (0.5, 0, 1).
    const double a = degrees * std::numbers::pi / 180;
    Mesh m;
    m.add({0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0, 0, 1});
    m.add({1, 0, 0}, {0, 0, 0},
          {0.5f, static_cast<float>(-std::cos(a)), static_cast<float>(std::sin(a))},
          {0, static_cast<float>(std::sin(a)), static_cast<float>(std::cos(a))});
    return m;
}

struct EdgeCase {
    const char* name;
    Mesh mesh;
    // Both counts are in edges; the lists hold two entries per edge, hence the factor 2 in the
    // checks.
    size_t feature;
    size_t open;
};

}  // namespace

TEST(FeatureEdges, CountsOfTheTypicalShapes) {
    Mesh three;  // three triangles on the edge (0,0,0)-(1,0,0)
    three.add({0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0});
    three.add({1, 0, 0}, {0, 0, 0}, {0.5f, -1, 0});
    three.add({0, 0, 0}, {1, 0, 0}, {0.5f, 0, 1});
    Mesh single;
    single.add({0, 0, 0}, {10, 0, 0}, {0, 5, 2});

    // The hinges enclose the limit of 25 degrees from both sides. The cylinder's mantle quads meet
    // at 360 / 18 = 20 degrees and stay smooth, while its caps meet the mantle at 90 degrees,
    // giving 18 edges per rim.
    const std::vector<EdgeCase> cases = {
        {"cube: the 12 box edges, no face diagonals", scope_test::cube(10), 12, 0},
        {"one triangle", single, 0, 3},
        {"hinge at 24.9 degrees", hinge(24.9), 0, 4},
        {"hinge at 25.1 degrees", hinge(25.1), 1, 4},
        {"hinge at 90 degrees", hinge(90), 1, 4},
        {"three triangles on one edge: that edge once, open", three, 0, 1 + 6},
        {"cylinder of 18 segments (20 degrees): only its two rims",
         scope_test::cylinder(18, 10, 30), 2 * 18, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EdgeLists edges = FindEdges(c.mesh.vertices, c.mesh.normals);
        EXPECT_EQ(edges.feature.size(), 2 * c.feature);
        EXPECT_EQ(edges.open.size(), 2 * c.open);
    }
}

TEST(FeatureEdges, TheCylinderRimsAreTheFeatureEdges) {
    const Mesh cylinder = scope_test::cylinder(18, 10, 30);
    const EdgeLists edges = FindEdges(cylinder.vertices, cylinder.normals);
    for (const auto& [a, b] : geometric(cylinder, edges.feature)) {
        // A mantle line would join z = 0 to z = 30.
        EXPECT_EQ(a[2], b[2]) << "a mantle line";
        EXPECT_NEAR(std::hypot(a[0], a[1]), 10, 1e-4) << "a spoke of a cap";
    }
}

TEST(FeatureEdges, ThreeTrianglesOnOneEdgeKeepThatEdgeOnceAsOpen) {
    Mesh three;
    three.add({0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0});
    three.add({1, 0, 0}, {0, 0, 0}, {0.5f, -1, 0});
    three.add({0, 0, 0}, {1, 0, 0}, {0.5f, 0, 1});
    const auto open = geometric(three, FindEdges(three.vertices, three.normals).open);
    // Each of the three triangles names this edge, but it must not be listed three times.
    EXPECT_EQ(std::count(open.begin(), open.end(), GeometricEdge{{0, 0, 0}, {1, 0, 0}}), 1);
}

TEST(FeatureEdges, EdgesThatOnlyShareAMidpointStayApart) {
    // (0,0,0)-(2,2,0) and (2,0,0)-(0,2,0) cross at (1,1,0); the triangles stand at 90 degrees.
    Mesh crossing;
    crossing.add({0, 0, 0}, {2, 2, 0}, {2, 0, 0});
    crossing.add({2, 0, 0}, {0, 2, 0}, {1, 1, 3});
    const EdgeLists edges = FindEdges(crossing.vertices, crossing.normals);
    // No endpoints match, so all three edges of both triangles are open.
    EXPECT_EQ(edges.feature.size(), 0u);
    EXPECT_EQ(edges.open.size(), 2 * 6u);
    // The earlier method took them for one sharp edge.
    const EdgeLists byMidpoint = FindEdgesByMidpoint(crossing.vertices, crossing.normals);
    // Taking the two crossing edges for one leaves 6 - 2 = 4 open edges.
    EXPECT_EQ(byMidpoint.feature.size(), 2u);
    EXPECT_EQ(byMidpoint.open.size(), 2 * 4u);
}

TEST(FeatureEdges, EqualEndpointsMatchAsFloatsWhateverTheirSignOfZero) {
    Mesh folded;
    folded.add({0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0, 0, 1});
    // -0.0f equals 0.0f as a float but differs in its bits. Matching by bytes would miss the
    // shared edge and report six open edges instead of one sharp and four open.
    folded.add({1, 0, -0.0f}, {-0.0f, 0, 0}, {0.5f, 0, 1}, {0, -1, 0});
    const EdgeLists edges = FindEdges(folded.vertices, folded.normals);
    EXPECT_EQ(edges.feature.size(), 2u);
    EXPECT_EQ(edges.open.size(), 2 * 4u);
}

TEST(FeatureEdges, AgreeWithTheMidpointMethodWhereNoTwoEdgesShareAMidpoint) {
    struct Case {
        const char* name;
        Mesh mesh;
        // The limit is 25 degrees: 10 steps round the torus tube are 36 degrees each, 40 steps are
        // 9. The coarse sphere has steps of 36 and 30 degrees, the fine one 18 and 15.
        bool sharp;  // coarse enough for feature edges
    };
    for (const auto& [name, mesh, sharp] :
         std::vector<Case>{{"torus 24 x 10", scope_test::torus(24, 10), true},
                           {"torus 60 x 40", scope_test::torus(60, 40), false},
                           {"sphere 10 x 6 (open at the poles)", scope_test::sphere(10, 6), true},
                           {"sphere 20 x 12", scope_test::sphere(20, 12), false}}) {
        SCOPED_TRACE(name);
        // The premise: distinct edges have distinct endpoint sums.
        std::map<std::array<float, 3>, GeometricEdge> bySum;
        std::vector<int32_t> all;
        // Lists the three sides of every triangle, so an edge shared by two triangles appears
        // twice.
        for (int32_t t = 0; t < static_cast<int32_t>(mesh.triangles()); ++t)
            all.insert(all.end(), {3 * t, 3 * t + 1, 3 * t + 1, 3 * t + 2, 3 * t, 3 * t + 2});
        for (const GeometricEdge& e : geometric(mesh, all)) {
            std::array<float, 3> sum{e.first[0] + e.second[0], e.first[1] + e.second[1],
                                     e.first[2] + e.second[2]};
            // The sum stands for the midpoint, which is half of it. emplace leaves an existing
            // entry alone, so a second arrival passes only if it is the same edge; otherwise the
            // two methods could rightly disagree.
            auto [at, added] = bySum.emplace(sum, e);
            ASSERT_TRUE(added || at->second == e) << "two edges share a midpoint";
        }
        const EdgeLists edges = FindEdges(mesh.vertices, mesh.normals);
        const EdgeLists byMidpoint = FindEdgesByMidpoint(mesh.vertices, mesh.normals);
        EXPECT_EQ(!edges.feature.empty(), sharp);
        EXPECT_EQ(!edges.open.empty(), name[0] == 's') << "only the sphere is open";
        EXPECT_EQ(geometric(mesh, edges.feature), geometric(mesh, byMidpoint.feature));
        EXPECT_EQ(geometric(mesh, edges.open), geometric(mesh, byMidpoint.open));
    }
}

TEST(FeatureEdges, NoAngleBeyondAStraightDotProduct) {
    EXPECT_TRUE(IsSharpEdge({0, 0, 1}, {0, 0, -1}));
    // Overlong normals can give a dot product outside -1 to 1, which has no arc cosine; such an
    // edge counts as not sharp.
    EXPECT_FALSE(IsSharpEdge({0, 0, 1.5f}, {0, 0, -1}));  // dot -1.5: no angle
    EXPECT_FALSE(IsSharpEdge({0, 0, 1}, {0, 0, 1}));
}
