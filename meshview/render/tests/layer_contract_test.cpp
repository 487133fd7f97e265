// The dirty-rectangle collector of the overlay layer.
#include <gtest/gtest.h>

#include <vector>

#include "meshview/render/graphics_layer.h"

using namespace meshview;

namespace {

std::vector<stRect> Active(const cAreaCollector& collector) {
    // Four spare slots let a collection that returns more than ActiveCount show up in the
    // comparison instead of being cut off.
    std::vector<stRect> out(size_t(collector.ActiveCount()) + 4);
    const int n = collector.CollectRects(nullptr, out.data(), int(out.size()), nullptr);
    out.resize(size_t(n));
    return out;
}

}  // namespace

TEST(AreaCollector, MergesOverlappingRectanglesOnly) {
    // Rectangles are left, top, right, bottom, and a merge keeps the bounding box. Sharing only
    // the edge x = 10 is no overlap, so "touching" stays two. In "bridging two", 5..25 meets both
    // neighbours and all three become 0..30. In the last row the merged {0, 0, 22, 12} meets the
    // third in x but ends at y = 12, short of 20, so two remain.
    const struct {
        const char* what;
        std::vector<stRect> added;
        std::vector<stRect> expected;  // in list order: the newest node first
    } table[] = {
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 20, 20}}, {{0, 0, 20, 20}}},
        {"touching", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{10, 0, 20, 10}, {0, 0, 10, 10}}},
        {"apart on one axis", {{0, 0, 10, 10}, {2, 12, 8, 14}}, {{2, 12, 8, 14}, {0, 0, 10, 10}}},
        {"inside", {{0, 0, 10, 10}, {2, 2, 4, 4}}, {{0, 0, 10, 10}}},
        {"bridging two", {{0, 0, 10, 10}, {20, 0, 30, 10}, {5, 2, 25, 8}}, {{0, 0, 30, 10}}},
        {"empty", {{0, 0, 10, 10}, {3, 3, 3, 9}}, {{0, 0, 10, 10}}},
        {"merge grows into a third",
         {{0, 0, 10, 10}, {20, 20, 30, 30}, {8, 8, 22, 12}},
         {{20, 20, 30, 30}, {0, 0, 22, 12}}},
    };
    for (const auto& row : table) {
        cAreaCollector collector;
        for (const stRect& r : row.added)
            AddDirtyRect(&collector, r);
        EXPECT_EQ(Active(collector), row.expected) << row.what;
        EXPECT_EQ(collector.ActiveCount(), int(row.expected.size())) << row.what;
    }
}

TEST(AreaCollector, ClearGivesTheNodesBackAndBatchesFollowOn) {
    cAreaCollector collector;
    // Each rectangle is 2 wide and starts 3 after the one before (0..2, 3..5, 6..8), so the gaps
    // keep all 300 apart.
    for (int i = 0; i < 300; ++i)
        AddDirtyRect(&collector, {i * 3, 0, i * 3 + 2, 2});
    EXPECT_EQ(collector.ActiveCount(), 300);
    // Batches of 128 in list order cover every active rectangle once.
    stRect batch[128];
    cAreaCollector::List::Node* next = nullptr;
    std::vector<int> sizes;
    int total = 0;
    // A null node both starts the walk and marks its end, so the body must run once before `next`
    // is tested.
    do {
        const int n = collector.CollectRects(next, batch, 128, &next);
        sizes.push_back(n);
        total += n;
    } while (next);
    EXPECT_EQ(sizes, (std::vector<int>{128, 128, 44}));
    EXPECT_EQ(total, 300);
    collector.Clear();
    EXPECT_EQ(collector.ActiveCount(), 0);
    EXPECT_EQ(collector.Nodes().Count(), 0u);
    AddDirtyRect(&collector, {0, 0, 1, 1});
    EXPECT_EQ(Active(collector), (std::vector<stRect>{{0, 0, 1, 1}}));
}
