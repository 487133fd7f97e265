#include "solidview/facet_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace solidview {
namespace {

size_t pageSize() {
    static const size_t size = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

size_t roundUpToPage(size_t bytes) {
    size_t page = pageSize();
    return (bytes + page - 1) / page * page;
}

}  // namespace

FacetBuffer::~FacetBuffer() {
    release();
}

FacetBuffer::FacetBuffer(FacetBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacityBytes_(std::exchange(other.capacityBytes_, 0)) {}

FacetBuffer& FacetBuffer::operator=(FacetBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacityBytes_ = std::exchange(other.capacityBytes_, 0);
    }
    return *this;
}

void FacetBuffer::release() {
    if (data_) ::munmap(data_, capacityBytes_);
    data_ = nullptr;
    size_ = 0;
    capacityBytes_ = 0;
}

void FacetBuffer::reserveBytes(size_t bytes) {
    if (bytes <= capacityBytes_) return;
    // Anonymous pages come zero-filled, so new records need no clearing.
    size_t wanted = roundUpToPage(bytes);
    void* moved;
    if (!data_)
        moved = ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    else
        moved = ::mremap(data_, capacityBytes_, wanted, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<std::byte*>(moved);
    capacityBytes_ = wanted;
}

void FacetBuffer::reserve(size_t count) {
    if (count > SIZE_MAX / kRecordSize / 2) throw std::bad_alloc();
    reserveBytes(count * kRecordSize);
}

void FacetBuffer::growTo(size_t count) {
    if (count <= size_) return;
    if (count > SIZE_MAX / kRecordSize / 2) throw std::bad_alloc();
    size_t needed = count * kRecordSize;
    if (needed > capacityBytes_)
        reserveBytes(std::max(needed, std::max<size_t>(capacityBytes_ * 2, 1 << 20)));
    // Fault the new records in with one call: page faults one by one cost far more. Only what
    // is used is touched, the rest of the capacity stays virtual.
    size_t from = roundUpToPage(size_ * kRecordSize);
    size_t to = std::min(roundUpToPage(needed), capacityBytes_);
    if (to > from) ::madvise(data_ + from, to - from, MADV_POPULATE_WRITE);
    size_ = count;
}

void FacetBuffer::truncate(size_t count) {
    if (count >= size_) return;
    // Clear what is dropped, so that growing again hands out zero records as promised.
    size_t keep = count * kRecordSize;
    size_t keptPages = roundUpToPage(keep);
    std::memset(data_ + keep, 0, std::min(keptPages, size_ * kRecordSize) - keep);
    if (keptPages < capacityBytes_)
        ::madvise(data_ + keptPages, capacityBytes_ - keptPages, MADV_DONTNEED);
    size_ = count;
}

}  // namespace solidview
