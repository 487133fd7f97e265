#include "meshview/model/big_memory.h"

#include <sys/mman.h>

#include <algorithm>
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

// Zero-fills the first `bytes` of a kept (already touched) block on all cores.
void ZeroKept(void* block, size_t bytes) {
    char* bytesOf = static_cast<char*>(block);
    ParallelFor(
        bytes,
        [&](size_t begin, size_t end, unsigned) { std::memset(bytesOf + begin, 0, end - begin); },
        size_t(4) << 20);
}

}  // namespace

void* AllocateBig(size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes < kMapFrom) return std::calloc(1, bytes);
    const size_t size = MappedSize(bytes);
    stKeptBlocks& kept = Kept();
    std::lock_guard<std::mutex> lock(kept.mutex);
    // The smallest kept block that is large enough; what it has beyond the size stays kept.
    size_t best = kept.blocks.size();
    for (size_t i = 0; i < kept.blocks.size(); ++i)
        if (kept.blocks[i].second >= size &&
            (best == kept.blocks.size() || kept.blocks[i].second < kept.blocks[best].second))
            best = i;
    if (best < kept.blocks.size()) {
        auto [block, blockSize] = kept.blocks[best];
        kept.blocks.erase(kept.blocks.begin() + long(best));
        kept.total -= size;
        if (blockSize > size)
            kept.blocks.emplace_back(static_cast<char*>(block) + size, blockSize - size);
        ZeroKept(block, size);
        return block;
    }
    void* fresh = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (fresh == MAP_FAILED) return nullptr;
    ::madvise(fresh, size, MADV_HUGEPAGE);
    // No kept block is large enough: the kept blocks are moved into the fresh range, largest
    // first, so that their pages (already touched) serve again and only the rest is new.
    std::sort(kept.blocks.begin(), kept.blocks.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    size_t filled = 0;
    while (!kept.blocks.empty() && filled < size) {
        auto [block, blockSize] = kept.blocks.back();
        const size_t part = std::min(blockSize, size - filled);  // the rest of it stays kept
        void* moved = ::mremap(block, part, part, MREMAP_MAYMOVE | MREMAP_FIXED,
                               static_cast<char*>(fresh) + filled);
        if (moved == MAP_FAILED) break;  // it stays kept; the rest of the range is fresh
        kept.blocks.pop_back();
        if (part < blockSize)
            kept.blocks.emplace_back(static_cast<char*>(block) + part, blockSize - part);
        kept.total -= part;
        filled += part;
    }
    if (filled) ZeroKept(fresh, filled);
    return fresh;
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
