/*
 * Manages the pixel memory of RGB images and wraps a C file handle for binary input and output.
 * ResizeImage takes memory from the image's own allocator, or from the shared one if it has none,
 * and the same choice must hold when the block is freed. The cBINFile methods share file_, which
 * is null while closed, and test it before use.
 */
#include "meshview/model/image.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "meshview/model/bin_stream.h"

namespace meshview {

uint8_t* cImageMemAllocator::Allocate(size_t size) {
    return new (std::nothrow) uint8_t[size];
}
void cImageMemAllocator::Free(uint8_t* block) {
    delete[] block;
}
cImageMemAllocator* cImageMemAllocator::Shared() {
    static cImageMemAllocator allocator;
    return &allocator;
}

void* cRGBImage::QueryInterface(const stGUID& id) {
    if (id == IID_cRGBImage) return this;
    if (id == IID_IBaseAggregate) return static_cast<IBaseAggregate*>(this);
    return nullptr;
}

bool ResizeImage(cRGBImage& image, uint32_t width, uint32_t height, uint32_t alignment) {
    if (image.alignment == 0) image.alignment = 1;
    if (alignment == 0) alignment = 1;  // an alignment below 1 has no meaning
    // Rounds the row up to a multiple of the alignment: width 5 needs 15 bytes, and with alignment
    // 4 this gives (15 + 3) / 4 * 4 = 16.
    uint64_t stride = (uint64_t(width) * 3 + alignment - 1) / alignment * alignment;
    uint64_t size = stride * height;
    // A stride that fits 32 bits times a 32-bit height cannot overflow 64 bits, so the size is
    // exact once the first test passes. The existing pixels are untouched on this return.
    if (stride > 0xFFFFFFFFull || size > (uint64_t(1) << 40)) return false;
    cImageMemAllocator* allocator =
        image.allocator ? image.allocator : cImageMemAllocator::Shared();
    // A block of exactly the right size is reused; otherwise the old one is freed before the new
    // one is allocated, so a failure leaves an empty image.
    if (image.ByteSize() != size || !image.pixels) {
        if (image.pixels) allocator->Free(image.pixels);
        image.pixels = nullptr;
        image.width = width, image.height = height, image.alignment = alignment;
        image.stride = uint32_t(stride);
        if (size == 0) return true;
        image.pixels = allocator->Allocate(size);
        if (!image.pixels) {
            image.width = image.height = image.stride = 0;
            return false;
        }
    } else {
        image.width = width, image.height = height, image.alignment = alignment;
        image.stride = uint32_t(stride);
    }
    std::memset(image.pixels, 0, size);
    return true;
}

void FlipImageRows(cRGBImage& image) {
    if (!image.pixels) return;
    std::vector<uint8_t> row(image.stride);
    // Half the height, rounded down, leaves a middle row in place: height 5 swaps rows 0 and 4,
    // then 1 and 3.
    for (uint32_t i = 0; i < image.height / 2; ++i) {
        uint8_t* top = image.Row(i);
        uint8_t* bottom = image.Row(image.height - 1 - i);
        std::memcpy(row.data(), top, image.stride);
        std::memcpy(top, bottom, image.stride);
        std::memcpy(bottom, row.data(), image.stride);
    }
}

bool cBINFile::Open(const std::filesystem::path& path, const char* mode) {
    Close();
    file_ = std::fopen(path.c_str(), mode);
    return file_ != nullptr;
}

bool cBINFile::Close() {
    if (!file_) return true;
    bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
}

bool cBINFile::Read(void* buffer, size_t size, size_t* count) {
    if (!file_) return false;
    // Reads one item of the full size, so a short read reports count 0 although the file position
    // may have moved.
    bool whole = size == 0 || std::fread(buffer, size, 1, file_) == 1;
    if (count) *count = whole ? size : 0;
    return whole;
}

bool cBINFile::Write(const void* buffer, size_t size, size_t* count) {
    if (!file_) return false;
    bool whole = size == 0 || std::fwrite(buffer, size, 1, file_) == 1;
    if (count) *count = whole ? size : 0;
    return whole;
}

bool cBINFile::Rewind() {
    if (!file_) return false;
    std::rewind(file_);
    return true;
}

void cBINFile::Flush() {
    if (file_) std::fflush(file_);
}

bool cBINFile::Seek(uint64_t position) {
    return file_ && fseeko(file_, off_t(position), SEEK_SET) == 0;
}

bool cBINFile::IsEof() {
    return !file_ || std::feof(file_);
}

}  // namespace meshview
