#pragma once
// Hints about large buffers to the kernel.

#include <cstddef>

namespace platform {

// Asks for huge pages behind the whole 2 MiB blocks of a large buffer that is about to be filled:
// one page fault then brings in 2 MiB instead of 4 KiB. Only a hint: where the kernel has no
// transparent huge pages nothing changes.
void preferHugePages(const void* data, size_t size);

// Gives the memory of the whole 2 MiB blocks within [data, data + size) back to the system: for
// the part of a large buffer that is done with while the rest is still in use (the buffer itself
// is freed as usual later). What lay there reads as zeros afterwards. Only whole huge-page blocks
// go, so that no huge page is split (which would leave its rest in small pages for good): a
// buffer given back from its start in growing steps keeps at most 2 MiB beyond what it still
// uses, and a part shorter than 4 MiB may give nothing back.
void releaseBlocks(void* data, size_t size);

// A buffer of whole 2 MiB blocks that begins at a block, for a large buffer given back in steps:
// releaseBlocks then leaves nothing of the given part, and huge pages fit it. Its pages are taken
// from the system only as they are first written.
void* allocateBlocks(size_t size);
void freeBlocks(void* data);

}  // namespace platform
