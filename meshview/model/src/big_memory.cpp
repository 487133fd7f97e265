#include "meshview/model/big_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "meshview/model/parallel.h"

namespace meshview {

namespace {

constexpr size_t kMapFrom = size_t(1) << 20;     // smaller blocks come from the heap
constexpr size_t kKeepAtMost = size_t(1) << 30;  // freed blocks kept for reuse

// Freed blocks kept mapped: the passes of one load free and allocate blocks of the same sizes
// again and again, and reusing mapped memory is far cheaper than touching fresh pages.
struct stKeptBlocks {
    std::mutex mutex;
    std::vector<std::pair<void*, size_t>> blocks;  // block, mapped size
    size_t total = 0;
    int scopes = 0;  // blocks are kept only while a load runs
};

stKeptBlocks& Kept() {
    static stKeptBlocks* kept = new stKeptBlocks();  // lives to the end of the process
    return *kept;
}

size_t MappedSize(size_t bytes) {
    constexpr size_t huge = size_t(2) << 20;
    return (bytes + huge - 1) / huge * huge;
}

}  // namespace

void* AllocateBig(size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes < kMapFrom) return std::calloc(1, bytes);
    const size_t size = MappedSize(bytes);
    {
        stKeptBlocks& kept = Kept();
        std::lock_guard<std::mutex> lock(kept.mutex);
        for (size_t i = 0; i < kept.blocks.size(); ++i) {
            if (kept.blocks[i].second != size) continue;
            void* block = kept.blocks[i].first;
            kept.total -= size;
            kept.blocks.erase(kept.blocks.begin() + long(i));
            char* bytesOf = static_cast<char*>(block);
            ParallelFor(
                size,
                [&](size_t begin, size_t end, unsigned) {
                    std::memset(bytesOf + begin, 0, end - begin);
                },
                size_t(4) << 20);
            return block;
        }
    }
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    ::madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void FreeBig(void* block, size_t bytes) {
    if (!block) return;
    if (bytes == 0) bytes = 1;
    if (bytes < kMapFrom) {
        std::free(block);
        return;
    }
    const size_t size = MappedSize(bytes);
    stKeptBlocks& kept = Kept();
    {
        std::lock_guard<std::mutex> lock(kept.mutex);
        if (kept.scopes > 0 && kept.total + size <= kKeepAtMost) {
            kept.blocks.emplace_back(block, size);
            kept.total += size;
            return;
        }
    }
    ::munmap(block, size);
}

cBigMemoryScope::cBigMemoryScope() {
    stKeptBlocks& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    ++kept.scopes;
}

cBigMemoryScope::~cBigMemoryScope() {
    stKeptBlocks& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    if (--kept.scopes > 0) return;
    for (auto& [block, size] : kept.blocks)
        ::munmap(block, size);
    kept.blocks.clear();
    kept.total = 0;
}

}  // namespace meshview
