#pragma once
// A growing array of 50-byte facet records, the record that binary STL and .vzk3d share:
// normal x, y, z, three vertices x, y, z (twelve little-endian float32) and a zero uint16.
//
// It lives in anonymous memory that grows by remapping pages, so growing never copies the
// records and never holds two copies at once: a mesh of millions of facets costs its own size.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace solidview {

static_assert(std::endian::native == std::endian::little,
              "facet records are written as little-endian floats straight from memory");

class FacetBuffer {
public:
    static constexpr size_t kRecordSize = 50;
    static constexpr size_t kNormalOffset = 0;
    static constexpr size_t kVertexOffset = 12;  // vertex i at kVertexOffset + 12 * i

    FacetBuffer() = default;
    ~FacetBuffer();
    FacetBuffer(FacetBuffer&& other) noexcept;
    FacetBuffer& operator=(FacetBuffer&& other) noexcept;
    FacetBuffer(const FacetBuffer&) = delete;
    FacetBuffer& operator=(const FacetBuffer&) = delete;

    size_t size() const { return size_; }
    std::byte* record(size_t index) { return data_ + index * kRecordSize; }
    const std::byte* record(size_t index) const { return data_ + index * kRecordSize; }
    std::span<const std::byte> bytes() const { return {data_, size_ * kRecordSize}; }

    // Makes records [0, count) exist; records added are all zero. Throws std::bad_alloc.
    void growTo(size_t count);
    // Makes room for `count` records in address space only (nothing is backed by memory before it
    // is written), so that records below `count` can be written before growTo() makes them part
    // of the buffer. Moves the records: nobody may write them meanwhile. Throws std::bad_alloc.
    void reserve(size_t count);
    // Drops the records from `count` on.
    void truncate(size_t count);

    // Stores three floats at a byte offset inside a record.
    void setTriple(size_t index, size_t offset, const float (&xyz)[3]) {
        std::byte* at = record(index) + offset;
        __builtin_memcpy(at, xyz, sizeof xyz);
    }

private:
    void release();
    void reserveBytes(size_t bytes);

    std::byte* data_ = nullptr;
    size_t size_ = 0;
    size_t capacityBytes_ = 0;
};

}  // namespace solidview
