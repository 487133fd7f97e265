#pragma once
// Hints about large buffers to the kernel.

#include <cstddef>

namespace platform {

// Asks for huge pages behind the whole 2 MiB blocks of a large buffer that is about to be filled:
// one page fault then brings in 2 MiB instead of 4 KiB. Only a hint: where the kernel has no
// transparent huge pages nothing changes.
void preferHugePages(const void* data, size_t size);

}  // namespace platform
