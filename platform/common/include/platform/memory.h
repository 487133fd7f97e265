#pragma once
// Hints about large buffers to the kernel.

#include <cstddef>

namespace platform {

// Asks for huge pages behind the whole 2 MiB blocks of a large buffer that is about to be filled:
// one page fault then brings in 2 MiB instead of 4 KiB. Only a hint: where the kernel has no
// transparent huge pages nothing changes.
void preferHugePages(const void* data, size_t size);

// Gives the memory of the whole pages within [data, data + size) back to the system: for the part
// of a large buffer that is done with while the rest is still in use (the buffer itself is freed
// as usual later). What lay there reads as zeros afterwards. A huge page covered only in part is
// split, its other part kept: a buffer given back from its start in growing steps keeps at most
// one such page beyond what it still uses.
void releasePages(void* data, size_t size);

}  // namespace platform
