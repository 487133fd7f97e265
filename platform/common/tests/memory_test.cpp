#include "platform/memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

// Only the whole pages of the given part go back: they read as zeros, and every byte outside them,
// the partly covered pages at both ends included, keeps its value.
TEST(ReleasePages, OnlyWholePagesWithinThePart) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t size = 8 * page;
    std::unique_ptr<char[]> buffer(new char[size + page]);
    // A page-aligned start inside the allocation, so that the cases know where pages begin.
    char* data = buffer.get() + (page - reinterpret_cast<uintptr_t>(buffer.get()) % page) % page;
    struct Case {
        size_t from, length;
        size_t firstZero, endZero;  // the bytes expected to read as zeros
    } cases[] = {
        {0, 3 * page, 0, 3 * page},
        {page / 2, 3 * page, page, 3 * page},  // both ends partly covered
        {page + 1, page - 2, 0, 0},            // no whole page
        {2 * page, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "+" + std::to_string(c.length));
        std::fill(data, data + size, 'x');
        platform::releasePages(data + c.from, c.length);
        for (size_t i = 0; i < size; ++i) {
            const bool released = i >= c.firstZero && i < c.endZero;
            ASSERT_EQ(data[i], released ? '\0' : 'x') << "byte " << i;
        }
    }
}
