#include "meshview/model/big_memory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace meshview {

namespace {
constexpr size_t kMapFrom = size_t(1) << 20;  // smaller blocks come from the heap
}

void* AllocateBig(size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes < kMapFrom) return std::calloc(1, bytes);
    void* block =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    ::madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

void FreeBig(void* block, size_t bytes) {
    if (!block) return;
    if (bytes == 0) bytes = 1;
    if (bytes < kMapFrom)
        std::free(block);
    else
        ::munmap(block, bytes);
}

}  // namespace meshview
