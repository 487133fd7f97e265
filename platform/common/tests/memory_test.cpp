#include "platform/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

// A buffer made of blocks begins at a block. Only the whole 2 MiB blocks of a part given back go:
// they read as zeros, and every byte outside them, the partly covered blocks at both ends
// included, keeps its value.
TEST(ReleaseBlocks, OnlyWholeBlocksWithinThePart) {
    constexpr size_t kBlock = size_t{2} << 20;
    const size_t size = 5 * kBlock - 100;  // the last block only partly asked for
    char* data = static_cast<char*>(platform::allocateBlocks(size));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(data) % kBlock, 0u);
    struct Case {
        size_t from, length;
        size_t firstZero, endZero;  // the bytes expected to read as zeros
    } cases[] = {
        {0, 2 * kBlock, 0, 2 * kBlock},
        {kBlock / 2, 3 * kBlock, kBlock, 3 * kBlock},  // both ends partly covered
        {kBlock + 4096, kBlock, 0, 0},                 // no whole block
        {2 * kBlock, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "+" + std::to_string(c.length));
        std::fill(data, data + size, 'x');
        platform::releaseBlocks(data + c.from, c.length);
        for (size_t i = 0; i < size; ++i) {
            const bool released = i >= c.firstZero && i < c.endZero;
            if (data[i] != (released ? '\0' : 'x')) FAIL() << "byte " << i;
        }
    }
    platform::freeBlocks(data);
}
