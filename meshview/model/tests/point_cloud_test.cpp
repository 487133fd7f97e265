/*
 * Checks how a point cloud merges close positions, keeps its bounding box, moves its points and
 * hands out mark bits. WeldVertex returns the number of a stored vertex within the tolerance, or
 * that of a new one, and the exact numbers are tested because they depend on the order of
 * insertion. WeldVertices does the same for a whole array on several cores, so the one-by-one weld
 * serves as its reference. The remaining tests cover boxes of empty or hidden content, transforms,
 * and marks.
 */
#include "meshview/model/point_cloud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

using namespace meshview;

namespace {
constexpr float kTolerance = 0.0001f;
}

TEST(Welding, NearCoincidentPointsAroundTheTolerance) {
    struct Case {
        const char* what;
        float dx, dy, dz;
        // The tolerance applies to each axis by itself. An offset of 0.000099 on all three merges
        // although the straight distance is about 0.00017, while one axis beyond it keeps the
        // points apart.
        bool merges;
    } cases[] = {
        {"same position", 0, 0, 0, true},
        {"half the tolerance on every axis", 0.00005f, 0.00005f, 0.00005f, true},
        {"exactly the tolerance on one axis", 0.0001f, 0, 0, false},
        {"just below on every axis", 0.000099f, -0.000099f, 0.000099f, true},
        {"below on two axes, beyond on one", 0.00005f, 0.00005f, 0.0002f, false},
    };
    for (const Case& c : cases) {
        cPointCloud cloud;
        cloud.weldIndexOn = true;
        // The sums are rounded to float. Near 1 the step is about 1.19e-7, so 1 + 0.0001f becomes
        // 1 plus 839 steps, about 1.00010002, which is just over the tolerance and does not merge.
        const float base = 1.0f;
        EXPECT_EQ(cloud.WeldVertex(base, base, base, kTolerance), 0u);
        uint32_t second = cloud.WeldVertex(base + c.dx, base + c.dy, base + c.dz, kTolerance);
        EXPECT_EQ(second == 0, c.merges) << c.what;
        EXPECT_EQ(cloud.GetVertexCount(), c.merges ? 1u : 2u) << c.what;
    }
}

TEST(Welding, FindsAStoredVertexOffTheSearchPath) {
    // The first vertex is the root of the index. The key lies right of it in the order but
    // the vertex it must merge with lies left: a search along one path misses it.
    cPointCloud cloud;
    EXPECT_EQ(cloud.WeldVertex(1.00002f, 50.0f, 0.0f, kTolerance), 0u);
    EXPECT_EQ(cloud.WeldVertex(1.0f, 0.0f, 0.0f, kTolerance), 1u);
    // The key 1.00003 is right of the root at 1.00002, and vertex 1 at 1.0 is left of it but only
    // 0.00003 from the key. The root is no match, being 50 away in y.
    EXPECT_EQ(cloud.WeldVertex(1.00003f, 0.0f, 0.0f, kTolerance), 1u);
    // With two stored vertices in reach, the one stored first wins.
    EXPECT_EQ(cloud.WeldVertex(1.00015f, 0.0f, 0.0f, kTolerance), 2u);
    // Vertex 2 is nearer, at 0.00007 against 0.00008, yet the lower number wins.
    EXPECT_EQ(cloud.WeldVertex(1.00008f, 0.0f, 0.0f, kTolerance), 1u);
    // -0 and +0 are one position, even with no tolerance.
    EXPECT_EQ(cloud.WeldVertex(-0.0f, 7.0f, -0.0f, 0.0f), 3u);
    EXPECT_EQ(cloud.WeldVertex(0.0f, 7.0f, 0.0f, 0.0f), 3u);
    EXPECT_EQ(cloud.GetVertexCount(), 4u);
}

TEST(Welding, AMergedVertexGivesItsChunkBack) {
    cPointCloud cloud;
    for (int i = 0; i < 1024; ++i)
        cloud.WeldVertex(float(i), 0, 0, kTolerance);
    // The storage is exactly full, so one more vertex would need a new chunk. The unchanged
    // capacity after the merge shows that none is kept.
    EXPECT_EQ(cloud.Vertices().Capacity(), 1024u);
    EXPECT_EQ(cloud.WeldVertex(5.0f, 0, 0, kTolerance), 5u);
    EXPECT_EQ(cloud.Vertices().Capacity(), 1024u);
    EXPECT_EQ(cloud.GetVertexCount(), 1024u);
}

TEST(Welding, AddVertexMergesOnlyWhenAsked) {
    cPointCloud cloud;
    EXPECT_EQ(cloud.AddVertex(1, 2, 3, false, kTolerance), 0u);
    EXPECT_EQ(cloud.AddVertex(1, 2, 3, false, kTolerance), 1u);
    // Vertices 0 and 1 are both in reach, and the first is returned. The index stays empty, as
    // AddVertex does not fill it.
    EXPECT_EQ(cloud.AddVertex(1, 2, 3.00001f, true, kTolerance), 0u);  // linear search
    EXPECT_EQ(cloud.GetVertexCount(), 2u);
    EXPECT_EQ(cloud.WeldIndexCount(), 0u);
}

// All cores at once must give exactly what welding one position after the other gives. The
// large cases reach every parallel pass: several parts, windows that fill up and start again,
// and the same position first met in different parts and windows.
TEST(Welding, TheParallelWeldEqualsTheSequentialOne) {
    struct Case {
        int positions;
        int clusters;
        bool inOrder;  // positions of one cluster close together, as in a mesh file
        bool dense;    // clusters packed in a small box (slow for the one-by-one weld)
    };
    const Case cases[] = {
        {40000, 6000, false, true}, {420000, 90000, true, false}, {300000, 150000, false, false}};
    // NaN equals nothing, not even itself, and the infinite and huge values stretch any arithmetic
    // on positions; the parallel weld must still number them as the sequential one does.
    const float specials[] = {0.0f,
                              -0.0f,
                              std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              3.0e9f,
                              -2.5e20f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.positions);
        std::mt19937 random(11);
        // Slightly more than the tolerance, so two copies of one cluster can lie up to about
        // 0.00024 apart. Some merge and some do not, and the outcome depends on which came first.
        std::uniform_real_distribution<float> jitter(-0.00012f, 0.00012f);
        std::vector<float> xyz;
        for (int i = 0; i < c.positions; ++i) {
            int cluster = c.inOrder ? (i / 6 + int(random() % 40)) % c.clusters
                                    : int(random() % uint32_t(c.clusters));
            // Lays the clusters out in layers of 37 * 29 = 1073, with gaps of 0.0003 and 0.0002
            // that the jitter can bridge. Cluster 1100 lands at (27 * 0.0003, 0, 1).
            float p[3] = {float(cluster % 37) * 0.0003f, float(cluster / 37 % 29) * 0.0002f,
                          float(cluster / 1073)};
            if (!c.dense) p[0] = float(cluster) * 0.0003f, p[2] = float(cluster % 7);
            if (random() % 3 == 0)
                for (float& v : p)
                    v += jitter(random);
            if (random() % 500 == 0) p[random() % 3] = specials[random() % 6];
            xyz.insert(xyz.end(), p, p + 3);
        }
        const size_t count = xyz.size() / 3;
        cPointCloud sequential, parallel;
        std::vector<uint32_t> expected;
        for (size_t i = 0; i < count; ++i)
            expected.push_back(
                sequential.WeldVertex(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], kTolerance));
        tBigArray<uint32_t> indices;
        stSharedProgress shared;
        ASSERT_TRUE(parallel.WeldVertices(xyz.data(), count, kTolerance, indices, &shared));
        EXPECT_EQ(shared.done.load(), count);  // the whole weld counted
        ASSERT_EQ(parallel.GetVertexCount(), sequential.GetVertexCount());
        // Equal numbers mean that vertices were also created in the same order, not just at the
        // same places.
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(indices[i], expected[i]) << i;
        for (uint32_t v = 0; v < parallel.GetVertexCount(); ++v) {
            const cVertex &a = parallel.Vertex(v), &b = sequential.Vertex(v);
            ASSERT_EQ(std::memcmp(&a, &b, sizeof(cVertex)), 0) << v;
        }

        // A weld asked to stop gives up and keeps nothing.
        cPointCloud stopped;
        stSharedProgress stopping;
        // Set before the start, so the weld meets the request while work is still left.
        stopping.stop = true;
        EXPECT_FALSE(stopped.WeldVertices(xyz.data(), count, kTolerance, indices, &stopping));
        EXPECT_EQ(stopped.GetVertexCount(), 0u);
        EXPECT_LT(stopping.done.load(), count);
    }
}

// A source that cannot be read makes the weld fail and keep nothing, however far it came.
TEST(Welding, AnUnreadableSourceFailsTheWeld) {
    const size_t count = 300000;
    // The failing position is the very first, one in the middle or the very last.
    for (size_t failAt : {size_t(0), count / 2, count - 1}) {
        cPointCloud cloud;
        tBigArray<uint32_t> indices;
        bool released = false;
        // The reader fills 3 * n floats for the positions from first on, and reports a failure by
        // returning false.
        auto read = [&](size_t first, size_t n, float* out) {
            if (failAt >= first && failAt < first + n) return false;
            for (size_t i = 0; i < 3 * n; ++i)
                out[i] = float((first * 3 + i) % 997);
            return true;
        };
        EXPECT_FALSE(cloud.WeldVertices(read, count, kTolerance, indices, nullptr,
                                        [&] { released = true; }));
        // The last callback must not run when the weld fails.
        EXPECT_FALSE(released);
        EXPECT_EQ(cloud.GetVertexCount(), 0u);
    }
}

TEST(Bounds, HiddenAndEmptyCloudsHaveNoBox) {
    cPointCloud cloud;
    EXPECT_FALSE(cloud.UpdateBounds());
    // An empty box is inverted, with min at kNoValue and max at -kNoValue.
    EXPECT_EQ(cloud.Bounds().min[0], kNoValue);
    EXPECT_EQ(cloud.Bounds().max[2], -kNoValue);
    std::unique_ptr<IPointsIterator> it(cloud.NewPointsIterator());
    it->First();
    EXPECT_TRUE(it->IsDone());

    cloud.AddVertex(1, 2, 3, false, 0);
    cloud.Vertex(0).flags |= kVertexHidden;
    EXPECT_FALSE(cloud.UpdateBounds());
    it.reset(cloud.NewPointsIterator());
    it->First();
    EXPECT_TRUE(it->IsDone());
    cloud.Vertex(0).flags = 0;
    EXPECT_TRUE(cloud.UpdateBounds());
}

TEST(Bounds, UnionTakesOnlyValidBoxes) {
    stBox box;
    stBox point;
    point.min[0] = point.max[0] = 1;
    point.min[1] = point.max[1] = 2;
    point.min[2] = point.max[2] = 3;
    box.Union(point);
    EXPECT_TRUE(box.IsValid());
    EXPECT_EQ(box.max[1], 2);
    // Its min z of 4 lies above its max z of 3. The next box is refused for its max x of kNoValue.
    stBox inverted = point;
    inverted.min[2] = 4;
    stBox huge = point;
    huge.max[0] = kNoValue;
    stBox before = box;
    box.Union(inverted);
    box.Union(huge);
    box.Union(stBox());
    EXPECT_EQ(std::memcmp(&box, &before, sizeof(box)), 0);
}

TEST(PointCloud, TransformsAndFlipsNormals) {
    cPointCloud cloud;
    cloud.AddVertex(1, 0, 0, false, 0);
    cloud.AddVertex(kNoValue, 0, 0, false, 0);  // a placeholder stays where it is
    cloud.Vertex(0).nx = 1;
    stTransform turn;  // 90 degrees about z, then moved by (0, 0, 5)
    // Maps (x, y, z) to (-y, x, z + 5) here: (1, 0, 0) goes to (0, 1, 5). The normal (1, 0, 0) is
    // turned to (0, 1, 0) but not moved.
    turn.m[0][0] = 0, turn.m[0][1] = -1, turn.m[1][0] = 1, turn.m[1][1] = 0, turn.m[2][3] = 5;
    cloud.UpdateBounds();
    cloud.Transform(turn);
    EXPECT_FALSE(cloud.boundsValid);
    EXPECT_FLOAT_EQ(cloud.Vertex(0).y, 1);
    EXPECT_FLOAT_EQ(cloud.Vertex(0).z, 5);
    EXPECT_FLOAT_EQ(cloud.Vertex(0).ny, 1);
    EXPECT_EQ(cloud.Vertex(1).x, kNoValue);
    // The point now sits on the pivot, so turning leaves it in place and only the shift acts: z
    // goes from 5 to 10. The normal turns once more, to (-1, 0, 0).
    const double pivot[3] = {0, 1, 5};
    cloud.TransformAbout(turn, pivot);
    EXPECT_FLOAT_EQ(cloud.Vertex(0).x, 0);
    EXPECT_FLOAT_EQ(cloud.Vertex(0).z, 10);
    cloud.FlipNormals();
    cloud.FlipNormals();
    EXPECT_FLOAT_EQ(cloud.Vertex(0).nx, -1);
}

TEST(VertexMarks, ClaimTheLowestFreeBits) {
    // The lowest four bits start as taken. Claiming 16 gives 15 + 16 = 31, claiming 32 gives 63,
    // and releasing 16 leaves 47.
    uint8_t used = 15;
    EXPECT_EQ(cPointCloud::ClaimMark(used), 16u);
    EXPECT_EQ(used, 31);
    EXPECT_EQ(cPointCloud::ClaimMark(used), 32u);
    cPointCloud::ReleaseMark(used, 16);
    EXPECT_EQ(used, 47);
    uint8_t full = 255;
    // 256 does not fit in the byte, so it cannot be confused with a real bit, and the byte stays
    // as it was.
    EXPECT_EQ(cPointCloud::ClaimMark(full), 256u);
    EXPECT_EQ(full, 255);
    uint32_t mark = cPointCloud::ClaimVertexMark();
    // Which bit comes back depends on those already taken, so only the lower limit is checked.
    EXPECT_GE(mark, 16u);
    cPointCloud::ReleaseVertexMark(mark);
}
