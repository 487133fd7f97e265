/*
 * Builds small meshes with known answers and checks the links between triangles, the walks that
 * follow these links, and the normals. Most tests hand points and index triples to Fill, which
 * ends with Rebuild; the boundary, ring and connected-part queries come after it because they
 * depend on the links it makes. ExpectSymmetricLinks checks those links from both sides. Further
 * tests compare whole triangles and vertices byte by byte, after a double flip and between Rebuild
 * and the separate passes, and one reads the progress lines that Rebuild writes to a log.
 */
#include "meshview/model/mesh.h"

#include <gtest/gtest.h>

#include <progress_log.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <set>

using namespace meshview;

namespace {

struct P {
    float x, y, z;
};

// Clears the mesh first, so one mesh can serve several cases in a test. The points are added
// without merging, which keeps vertex numbers equal to positions in the list, as the index triples
// need.
void Fill(cMesh& mesh, const std::vector<P>& points,
          const std::vector<std::array<uint32_t, 3>>& tris) {
    mesh.ClearAll();
    for (const P& p : points)
        mesh.AddVertex(p.x, p.y, p.z, false, 0);
    for (const auto& t : tris)
        mesh.AddTriangle(t[0], t[1], t[2]);
    mesh.Rebuild();
}

std::vector<uint32_t> Indices(const VertexList& list) {
    std::vector<uint32_t> out;
    for (cVertex* v : list)
        out.push_back(v->index);
    return out;
}

// Every link has its way back, across the same edge in the other direction.
void ExpectSymmetricLinks(cMesh& mesh) {
    // Edge k runs from v[k] to v[(k + 1) % 3]. For triangles (0, 1, 2) and (2, 1, 3), edge 1 of
    // the first runs from 1 to 2 and edge 0 of the second from 2 to 1, so backEdge[1] of the first
    // is 0 and backEdge[0] of the second is 1.
    for (uint32_t i = 0; i < mesh.GetTriangleCount(); ++i) {
        stMeshTriangle& t = mesh.Triangle(i);
        for (int k = 0; k < 3; ++k) {
            stMeshTriangle* n = mesh.Neighbour(t, k);
            if (!n) {
                EXPECT_EQ(t.backEdge[k], kNoEdge);
                continue;
            }
            uint8_t back = t.backEdge[k];
            // Must stop here on failure, since back indexes arrays of three below.
            ASSERT_LT(back, 3);
            EXPECT_EQ(n->neighbour[back], i);
            EXPECT_EQ(n->backEdge[back], k);
            EXPECT_EQ(n->v[back], t.v[(k + 1) % 3]);
            EXPECT_EQ(n->v[(back + 1) % 3], t.v[k]);
        }
    }
}

const std::vector<P> kQuad = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};

}  // namespace

TEST(Topology, EdgesLinkOnlyWhenUsedTwiceInOppositeDirections) {
    cMesh mesh;
    Fill(mesh, kQuad, {{0, 1, 2}, {2, 1, 3}});
    EXPECT_TRUE(mesh.IsTopologyValid());
    EXPECT_EQ(mesh.Triangle(0).neighbour[1], 1u);
    EXPECT_EQ(mesh.Triangle(1).neighbour[0], 0u);
    // Edge 0-1 belongs to one triangle only. The same holds for the other three outer edges, which
    // puts all four vertices on the boundary.
    EXPECT_FALSE(mesh.Triangle(0).HasNeighbour(0));
    VertexList boundary;
    EXPECT_EQ(mesh.GetBoundaryVertices(boundary), 4u);
    ExpectSymmetricLinks(mesh);

    // Edge 1 of the first triangle and edge 0 of the second both run from 1 to 2.
    Fill(mesh, kQuad, {{0, 1, 2}, {1, 2, 3}});  // same direction: inconsistent orientation
    EXPECT_FALSE(mesh.Triangle(0).HasNeighbour(1));
    EXPECT_FALSE(mesh.Triangle(1).HasNeighbour(0));

    std::vector<P> fan = kQuad;
    fan.push_back({0.5f, 0.5f, 1});
    // The first two triangles would link if they were alone, as in the first case; the third user
    // of the edge takes the link from all of them.
    Fill(mesh, fan, {{0, 1, 2}, {2, 1, 3}, {2, 1, 4}});  // three triangles on edge 1-2
    for (uint32_t i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_FALSE(mesh.Triangle(i).HasNeighbour(k));
}

TEST(Topology, ClosedAndOpenSurfaces) {
    cMesh mesh;
    const std::vector<P> tetra = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Each of the six edges occurs once in each direction, so the surface is closed and has no
    // boundary.
    Fill(mesh, tetra, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}});
    VertexList boundary;
    std::deque<tPolyline<cVertex>> lines;
    EXPECT_EQ(mesh.GetBoundaryVertices(boundary), 0u);
    EXPECT_EQ(mesh.GetBoundaryPolylines(lines), 0u);
    ExpectSymmetricLinks(mesh);
    VertexList ring;
    EXPECT_EQ(mesh.GetVertexRingByIndex(0, 1, ring), 3u);

    // A box without its top: one boundary loop round the four upper corners.
    const std::vector<P> box = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    Fill(mesh, box,
         {{0, 2, 1},
          {0, 3, 2},
          {0, 1, 5},
          {0, 5, 4},
          {1, 2, 6},
          {1, 6, 5},
          {2, 3, 7},
          {2, 7, 6},
          {3, 0, 4},
          {3, 4, 7}});
    ExpectSymmetricLinks(mesh);
    // The comma expression runs the query first and then passes the filled list on, as the query
    // itself returns only a count.
    EXPECT_EQ(Indices((mesh.GetBoundaryVertices(boundary), boundary)),
              (std::vector<uint32_t>{4, 5, 6, 7}));
    ASSERT_EQ(mesh.GetBoundaryPolylines(lines), 1u);
    // Four corners and the first one again: a closed loop repeats its starting vertex at the end.
    ASSERT_EQ(lines[0].vertices.size(), 5u);
    EXPECT_EQ(lines[0].vertices.front().index, lines[0].vertices.back().index);

    Fill(mesh, kQuad, {{0, 1, 2}});
    ASSERT_EQ(mesh.GetBoundaryPolylines(lines), 1u);
    std::vector<uint32_t> order;
    for (const cVertex& v : lines[0].vertices)
        order.push_back(v.index);
    // The loop follows the triangle's own edge directions, 1 to 2, 2 to 0 and 0 to 1, and here
    // starts at 1, not at 0.
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 0, 1}));
}

TEST(Topology, RingWalksStopAtBoundariesAndAtPinchedVertices) {
    cMesh mesh;
    // Four triangles round vertex 0 on a square: a closed fan.
    const std::vector<P> star = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    Fill(mesh, star, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}});
    VertexList ring;
    EXPECT_EQ(Indices((mesh.GetVertexRingByIndex(0, 1, ring), ring)).size(), 4u);
    std::vector<uint32_t> listed = Indices(ring);
    // A closed fan has no natural first vertex, so the order is left open; four entries and a set
    // of four together rule out duplicates.
    std::set<uint32_t> around(listed.begin(), listed.end());
    EXPECT_EQ(around, (std::set<uint32_t>{1, 2, 3, 4}));
    // Without the last triangle the fan is open: from across the edge leaving 0 to across the
    // edge ending at 0.
    Fill(mesh, star, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}});
    EXPECT_EQ(Indices((mesh.GetVertexRingByIndex(0, 1, ring), ring)),
              (std::vector<uint32_t>{1, 2, 3, 4}));

    // Two fans meeting only at vertex 0 (a bow tie): the ring covers the first fan and stops.
    const std::vector<P> bow = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {-1, 0, 0}, {-1, -1, 0}};
    Fill(mesh, bow, {{0, 1, 2}, {0, 3, 4}});
    EXPECT_EQ(mesh.GetVertexRingByIndex(0, 1, ring), 2u);
    // A second step out from 1 and 2 finds nothing new, so the count stays 2. Vertex 9 in the next
    // call does not exist and gives an empty ring.
    EXPECT_EQ(mesh.GetVertexRingByIndex(0, 2, ring), 2u);
    EXPECT_EQ(mesh.GetVertexRingByIndex(9, 1, ring), 0u);
    // The walks must leave no visited bit behind on a vertex.
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        EXPECT_EQ(mesh.Vertex(v).flags & kVertexVisited, 0u);
}

TEST(Topology, DeeperRingsAndConnectedParts) {
    cMesh mesh;
    std::vector<P> grid;
    std::vector<std::array<uint32_t, 3>> tris;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            grid.push_back({float(x), float(y), 0});
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            // Vertex (x, y) has the number y * 5 + x, and each cell is cut along the diagonal from
            // a to a + 6. The first cell gives (0, 1, 6) and (0, 6, 5).
            uint32_t a = y * 5 + x;
            tris.push_back({a, a + 1, a + 6});
            tris.push_back({a, a + 6, a + 5});
        }
    // A separate triangle far away.
    grid.push_back({10, 10, 0});
    grid.push_back({11, 10, 0});
    grid.push_back({10, 11, 0});
    tris.push_back({25, 26, 27});
    Fill(mesh, grid, tris);
    ExpectSymmetricLinks(mesh);
    VertexList ring;
    // Vertex 12 is the middle of the grid. Its neighbours are 7, 11, 13 and 17 along the axes and
    // 6 and 18 along the diagonals; the centre itself is not counted. Depth 2 adds 12 more to the
    // same list.
    EXPECT_EQ(mesh.GetVertexRingByIndex(12, 1, ring), 6u);
    EXPECT_EQ(mesh.GetVertexRingByIndex(12, 2, ring), 6u + 12u);
    tChunkArray<cVertex*> part;
    EXPECT_EQ(mesh.CollectConnectedVerticesByIndex(0, part, nullptr), 25u);
    EXPECT_EQ(mesh.CollectConnectedVerticesByIndex(26, part, nullptr), 3u);
    EXPECT_EQ(mesh.CollectConnectedVerticesByIndex(99, part, nullptr), 0u);
    uint32_t mark = cPointCloud::ClaimVertexMark();
    EXPECT_GT(mesh.MarkConnectedByIndex(0, mark, true), 0u);
    // 24 is the far corner of the grid and 25 the first vertex of the separate triangle.
    EXPECT_TRUE(mesh.Vertex(24).flags & mark);
    EXPECT_FALSE(mesh.Vertex(25).flags & mark);
    cPointCloud::ReleaseVertexMark(mark);
    // Giving the mark back does not wipe it from the vertices; without this, a later owner of the
    // same bit would find them marked already.
    mesh.ClearVertexFlags(mark);

    tChunkArray<cVertex*> square;
    // The corners of the first cell, which holds two triangles of area 0.5.
    for (uint32_t v : {0u, 1u, 5u, 6u})
        square.PushBack(&mesh.Vertex(v));
    EXPECT_DOUBLE_EQ(mesh.ComputeMarkedArea(square, nullptr), 1.0);
    double limit = 0.25;
    // The sum ends once it has passed the limit: the first triangle brings it to 0.5, above 0.25,
    // and the second is left out. A result can therefore be larger than the limit.
    EXPECT_DOUBLE_EQ(mesh.ComputeMarkedArea(square, &limit), 0.5);
}

TEST(Mesh, RefusesDegenerateTrianglesAndWeighsNormalsByArea) {
    cMesh mesh;
    for (int i = 0; i < 8; ++i)
        mesh.AddVertex(float(i), 0, 0, false, 0);
    // All eight vertices exist, so the refusal comes from the repeated index 5 alone.
    EXPECT_EQ(mesh.AddTriangle(5, 5, 7), nullptr);
    EXPECT_EQ(mesh.GetTriangleCount(), 0u);

    Fill(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {5, 5, 5}}, {{0, 1, 2}, {0, 1, 3}});
    EXPECT_FLOAT_EQ(mesh.Vertex(0).nz, 1);  // the flat triangle (0, 1, 3) adds nothing
    // Vertex 3 is used by the flat triangle alone, so its normal stays zero.
    EXPECT_FLOAT_EQ(mesh.Vertex(3).nz, 0);
    EXPECT_FLOAT_EQ(mesh.Vertex(4).nx, 0);  // no triangle: zero normal
    EXPECT_FLOAT_EQ(mesh.Triangle(0).normal[2], 1);
    EXPECT_TRUE(mesh.RecomputeVertexNormals());
    EXPECT_FLOAT_EQ(mesh.Vertex(0).nz, 1);
}

TEST(Mesh, FlippingTwiceRestoresTrianglesAndLinks) {
    cMesh mesh;
    const std::vector<P> star = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    Fill(mesh, star, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}});
    // Copies, because FlipNormals changes the triangles in place.
    std::vector<stMeshTriangle> before;
    for (uint32_t i = 0; i < mesh.GetTriangleCount(); ++i)
        before.push_back(mesh.Triangle(i));
    mesh.FlipNormals();
    ExpectSymmetricLinks(mesh);
    EXPECT_FLOAT_EQ(mesh.Vertex(0).nz, -1);
    mesh.FlipNormals();
    // Comparing bytes covers corner order, links and normals at once, and it tells +0 from -0.
    for (uint32_t i = 0; i < mesh.GetTriangleCount(); ++i)
        EXPECT_EQ(std::memcmp(&before[i], &mesh.Triangle(i), sizeof(stMeshTriangle)), 0);
}

TEST(Mesh, TriangleIteratorWalksEveryTriangle) {
    cMesh mesh;
    Fill(mesh, kQuad, {{0, 1, 2}, {2, 1, 3}});
    // The caller owns the iterator that NewTriangleIterator returns.
    std::unique_ptr<ITriIterator> it(mesh.NewTriangleIterator());
    int n = 0;
    for (it->First(); !it->IsDone(); it->Next(), ++n)
        EXPECT_EQ(it->Current().vertex[0], &mesh.Vertex(mesh.Triangle(n).v[0]));
    EXPECT_EQ(n, 2);
}

// The topology build reports the triangle numbers divisible by a tenth of the count (at least 1),
// after the position 0 and the text at its start; it never polls for a cancel.
TEST(Mesh, RebuildReportsEveryTenthOfTheTriangles) {
    for (uint32_t count : {25u, 5u, 100u, 0u, 140000u}) {  // the last on several cores
        cMesh mesh;
        for (uint32_t i = 0; i < count + 2; ++i)
            mesh.AddVertex(float(i), float(i % 2), 0, false, 0);
        for (uint32_t i = 0; i < count; ++i)
            mesh.AddTriangle(i, i + 1, i + 2);
        cProgressLog log;
        // Attached after the mesh is filled, so the log holds only what Rebuild reports.
        mesh.AttachProgress(&log);
        mesh.Rebuild();
        std::vector<std::string> expected = {"at 0", "text", "range 0 " + std::to_string(count)};
        // 25 triangles give a step of 2 and 140000 a step of 14000. For 5 and 0 the tenth rounds
        // down to 0, and the minimum of 1 takes its place.
        for (const std::string& line : StepLines(count, std::max(1u, count / 10), false))
            expected.push_back(line);
        EXPECT_EQ(log.lines, expected) << count << " triangles";
        EXPECT_TRUE(mesh.IsTopologyValid());
    }
}

// Rebuild computes the vertex normals in its pass over the links; the result is the same, bit for
// bit, as that of the normal and link passes run one after the other, on a mesh large enough for
// all cores, with open edges, an edge used three times and a degenerate triangle.
TEST(Mesh, RebuildEqualsTheSeparateNormalAndLinkPasses) {
    constexpr uint32_t side = 400;
    // The fixed seed gives the same heights and holes on each run.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> height(-0.3f, 0.3f);
    std::vector<P> points;
    for (uint32_t i = 0; i < side; ++i)
        for (uint32_t j = 0; j < side; ++j)
            points.push_back({float(i), float(j), height(random)});
    points.push_back({0.5f, 0.5f, 0});  // on the line between the first two points
    std::vector<std::array<uint32_t, 3>> tris;
    for (uint32_t i = 0; i + 1 < side; ++i)
        for (uint32_t j = 0; j + 1 < side; ++j) {
            // The corners of a cell in order round it; for the first cell a = 0, b = 400, c = 401
            // and d = 1. The two triangles use the diagonal between a and c in opposite
            // directions, so they can link.
            const uint32_t a = i * side + j, b = a + side, c = b + 1, d = a + 1;
            if (random() % 50 == 0) continue;  // a hole
            tris.push_back({a, b, c});
            tris.push_back({a, c, d});
        }
    tris.push_back({0, side + 1, 1});            // a third on edge 0-1
    tris.push_back({0, side * side, side + 1});  // degenerate
    cMesh mesh;
    Fill(mesh, points, tris);
    ASSERT_TRUE(mesh.IsTopologyValid());
    // The results of Rebuild are copied out first, because the two separate passes below write
    // into the same mesh.
    std::vector<cVertex> vertices;
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        vertices.push_back(mesh.Vertex(v));
    std::vector<stMeshTriangle> triangles;
    for (uint32_t t = 0; t < mesh.GetTriangleCount(); ++t)
        triangles.push_back(mesh.Triangle(t));
    mesh.ComputeNormals(true);
    mesh.BuildNeighbours();
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
        ASSERT_EQ(std::memcmp(&vertices[v], &mesh.Vertex(v), sizeof(cVertex)), 0) << v;
    for (uint32_t t = 0; t < mesh.GetTriangleCount(); ++t)
        ASSERT_EQ(std::memcmp(&triangles[t], &mesh.Triangle(t), sizeof(stMeshTriangle)), 0) << t;
}
