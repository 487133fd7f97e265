/*
 * Tests the containers and memory behind the model: chunked arrays, a node allocator, a linked
 * list, a red-black tree and big-block reuse. The sizes sit on either side of chunk and block
 * limits, where growth and shrinking take effect. The tree is compared with a standard set after a
 * long random run, and memory blocks are filled with distinct patterns to reveal overlaps and
 * stale contents.
 */
#include "meshview/model/containers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>

using namespace meshview;

TEST(ChunkArray, ReservesWholeChunksAndNeverMovesElements) {
    tChunkArray<int> array;
    array.Reserve(1024);
    EXPECT_EQ(array.ChunkCount(), 1u);
    // One element over a full chunk of 1024 needs a second chunk.
    array.Reserve(1025);
    EXPECT_EQ(array.ChunkCount(), 2u);
    // Reserving less gives the spare chunk back, so Reserve sets the capacity rather than only
    // raising it.
    array.Reserve(1024);
    EXPECT_EQ(array.ChunkCount(), 1u);
    array.Clear();
    for (int i = 0; i < 1024; ++i)
        array.PushBack(i);
    int* first = &array[0];
    EXPECT_EQ(array.Capacity(), 1024u);
    // Growth adds a chunk and leaves the first where it is, so pointers to elements stay valid,
    // unlike those into a vector that reallocates.
    array.PushBack(1024);
    EXPECT_EQ(array.ChunkCount(), 2u);
    EXPECT_EQ(&array[0], first);
    // Large arrays take their chunks from big blocks; elements still stay put.
    for (int i = 1025; i < 300000; ++i)
        array.PushBack(i);
    EXPECT_EQ(&array[0], first);
    for (int i = 0; i < 300000; i += 997)
        ASSERT_EQ(array[i], i);
    array.Resize(5);
    // Resize leaves 5 elements and PopBack takes one more, which makes 4; the chunks no longer
    // needed are gone.
    array.PopBack();
    EXPECT_EQ(array.Count(), 4u);
    EXPECT_EQ(array.ChunkCount(), 1u);
}

TEST(ChunkArray, NewElementsHoldTheirDefaults) {
    struct Record {
        uint32_t index = 0xFFFFFFFFu;
        float value = 0;
    };
    tChunkArray<Record> array;
    ASSERT_TRUE(array.Resize(200000));
    for (size_t i = 0; i < array.Count(); i += 1013)
        EXPECT_EQ(array[i].index, 0xFFFFFFFFu);
    array.Clear();
    // With the flag set, the reserved memory is zero-filled instead of default-constructed: index
    // reads 0, not 0xFFFFFFFF.
    ASSERT_TRUE(array.Reserve(3000, true));
    EXPECT_EQ(array[2999].index, 0u);
}

TEST(ChunkAllocator, TheLastFreeNodeOfABlockOpensTheNextBlock) {
    tListChunkAllocator<void*, 1024> allocator;
    // Stops one short of the block's 1024 nodes, so the next call takes the last free one and must
    // open a second block at once.
    for (int i = 0; i < 1023; ++i)
        allocator.AllocNode();
    EXPECT_EQ(allocator.BlockCount(), 1u);
    void** node = allocator.AllocNode();  // the 1024th
    EXPECT_EQ(allocator.BlockCount(), 2u);
    allocator.FreeNode(node);
    EXPECT_EQ(allocator.AllocNode(), node);  // freed nodes are handed out first
}

TEST(DoubleLinkList, KeepsItsLinksThroughInsertAndUnlink) {
    // Four nodes to a block, so the ten values below spread over several blocks.
    tDoubleLinkList<int, 4> list;
    auto* a = list.PushBack(1);
    auto* c = list.PushBack(3);
    list.InsertAfter(a, 2);
    // A null position means the front of the list.
    list.InsertAfter(nullptr, 0);
    for (int i = 4; i < 10; ++i)
        list.PushBack(i);
    std::vector<int> seen;
    for (auto* n = list.First(); n; n = n->next)
        seen.push_back(n->value);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Unlink returns the node after the removed one: 4 follows 3, and nothing follows the last.
    // Two of ten values are gone, so 8 remain.
    EXPECT_EQ(list.Unlink(c)->value, 4);
    EXPECT_EQ(list.Unlink(list.Last()), nullptr);
    EXPECT_EQ(list.Last()->value, 8);
    EXPECT_EQ(list.Count(), 8u);
    list.Clear();
    EXPECT_EQ(list.First(), nullptr);
}

namespace {
struct IntOrder {
    int operator()(int a, int b) const { return a < b ? -1 : a > b ? 1 : 0; }
};
}  // namespace

TEST(RedBlackTree, StaysBalancedAndOrderedThroughInsertAndErase) {
    cRBTree<int, IntOrder> tree;
    // Ascending keys would turn an unbalanced tree into a chain 1000 deep.
    for (int i = 0; i < 1000; ++i)
        tree.InsertUnique(i);
    // A red-black tree of n entries is at most 2 log2(n + 1) high; for 1000 entries that is 19.93,
    // cut to 19.
    EXPECT_LE(tree.Height(), size_t(2 * std::log2(1001.0)));
    // A duplicate is not inserted; the returned node is the one already there.
    auto [node, inserted] = tree.InsertUnique(500);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(node->entry, 500);
    EXPECT_EQ(tree.Count(), 1000u);

    // The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::set<int> model(std::set<int>{});
    cRBTree<int, IntOrder> mixed;
    for (int step = 0; step < 20000; ++step) {
        int key = int(random() % 2000);
        // About one step in three erases, often a key that isn't present, so both paths are
        // exercised while the tree keeps growing.
        if (random() % 3 == 0) {
            if (auto* found = mixed.Find(key)) mixed.Erase(found);
            model.erase(key);
        } else {
            mixed.InsertUnique(key);
            model.insert(key);
        }
    }
    std::vector<int> inOrder;
    for (auto* n = mixed.Minimum(); n; n = mixed.Next(n))
        inOrder.push_back(n->entry);
    EXPECT_EQ(inOrder, std::vector<int>(model.begin(), model.end()));
    EXPECT_EQ(mixed.Count(), model.size());
    EXPECT_LE(mixed.Height(), size_t(2 * std::log2(double(model.size() + 1))));
    // The predicate is true for entries that come before the wanted position; the result is the
    // first entry for which it is false.
    auto* lower = mixed.LowerBound([](int e) { return e < 1000; });
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->entry, *model.lower_bound(1000));
    mixed.Clear();
    EXPECT_EQ(mixed.Count(), 0u);
    EXPECT_EQ(mixed.Root(), nullptr);
}

// Blocks freed during a load serve later blocks of any size: split when larger, gathered into
// one when smaller. Every block handed out must be zero-filled and wholly usable.
TEST(BigMemory, KeptBlocksServeBlocksOfOtherSizesZeroFilled) {
    cBigMemoryScope scope;
    constexpr size_t MB = size_t(1) << 20;
    const size_t firstSizes[] = {3 * MB, 5 * MB, 8 * MB, 1 * MB + 7};
    // 12 MB is larger than any single freed block and needs several joined, 2 MB fits inside one,
    // and 30 MB exceeds the 17 MB and 7 bytes freed in all.
    const size_t laterSizes[] = {2 * MB, 12 * MB, 9 * MB + 3, 4 * MB, 30 * MB};
    std::vector<std::pair<void*, size_t>> blocks;
    for (size_t size : firstSizes) {
        void* block = AllocateBig(size);
        ASSERT_NE(block, nullptr);
        // Dirties the memory, so a reused block that was not cleared again shows up below.
        std::memset(block, 0xA5, size);
        blocks.emplace_back(block, size);
    }
    for (auto [block, size] : blocks)
        FreeBig(block, size);
    blocks.clear();
    for (size_t size : laterSizes) {
        auto* bytes = static_cast<unsigned char*>(AllocateBig(size));
        ASSERT_NE(bytes, nullptr);
        // A step of 4093, just under 4096, lands at a different offset in each page while keeping
        // the check quick. The last byte is tested separately because the step may miss it.
        for (size_t i = 0; i < size; i += 4093)
            ASSERT_EQ(bytes[i], 0) << size << " at " << i;
        ASSERT_EQ(bytes[size - 1], 0);
        // A byte of its own per block: overlapping blocks would spoil each other's bytes.
        std::memset(bytes, int(0x10 + blocks.size()), size);
        blocks.emplace_back(bytes, size);
    }
    // Read back only after all the blocks are filled, so a later block that overlaps an earlier
    // one is caught by its pattern, 0x10 for the first up to 0x14 for the fifth.
    for (size_t k = 0; k < blocks.size(); ++k) {
        const auto* bytes = static_cast<const unsigned char*>(blocks[k].first);
        for (size_t i = 0; i < blocks[k].second; i += 4093)
            ASSERT_EQ(bytes[i], 0x10 + k) << k << " at " << i;
        ASSERT_EQ(bytes[blocks[k].second - 1], 0x10 + k);
    }
    for (auto [block, size] : blocks)
        FreeBig(block, size);
}
