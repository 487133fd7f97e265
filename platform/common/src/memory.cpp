#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace platform {
namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// The whole 2 MiB blocks within [data, data + size): none when end <= begin.
struct HugeBlocks {
    uintptr_t begin, end;
};
HugeBlocks wholeHugeBlocks(const void* data, size_t size) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    return {(start + kHugePage - 1) & ~(kHugePage - 1), (start + size) & ~(kHugePage - 1)};
}

size_t wholeBlocks(size_t size) {
    return (size + kHugePage - 1) & ~(kHugePage - 1);
}

}  // namespace

void preferHugePages(const void* data, size_t size) {
    auto [begin, end] = wholeHugeBlocks(data, size);
    // A refusal (no transparent huge pages) leaves the small pages: nothing to report.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void releaseBlocks(void* data, size_t size) {
    auto [begin, end] = wholeHugeBlocks(data, size);
    // Only a range outside the process's memory is refused: the pages then simply stay.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

void* allocateBlocks(size_t size) {
    return ::operator new (wholeBlocks(size), std::align_val_t{kHugePage});
}

void freeBlocks(void* data) {
    ::operator delete (data, std::align_val_t{kHugePage});
}

}  // namespace platform
