#pragma once
// The 24-bit picture in which materials keep their textures: rows from top to bottom, three
// bytes per pixel in the order blue, green, red, each row padded to the row alignment.

#include <cstdint>

#include "meshview/model/base.h"

namespace meshview {

class cImageMemAllocator {
public:
    virtual ~cImageMemAllocator() = default;
    virtual uint8_t* Allocate(size_t size);
    virtual void Free(uint8_t* block);
    // The allocator every picture uses unless given another.
    static cImageMemAllocator* Shared();
};

template <int Channels, class T>
class tImage {
public:
    tImage() = default;
    tImage(const tImage& other) { CopyFrom(other); }
    tImage& operator=(const tImage& other) {
        if (this != &other) {
            FreePixels();
            CopyFrom(other);
        }
        return *this;
    }
    virtual ~tImage() { FreePixels(); }

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t stride = 0;
    uint32_t alignment = 0;
    T* pixels = nullptr;
    cImageMemAllocator* allocator = cImageMemAllocator::Shared();

    size_t ByteSize() const { return size_t(height) * stride; }
    T* Row(uint32_t y) { return pixels + size_t(y) * stride; }

    // Frees the pixels and zeroes the size fields.
    void FreePixels() {
        if (pixels) (allocator ? allocator : cImageMemAllocator::Shared())->Free(pixels);
        pixels = nullptr;
        width = height = stride = alignment = 0;
    }

private:
    void CopyFrom(const tImage& other) {
        width = other.width, height = other.height, stride = other.stride;
        alignment = other.alignment;
        allocator = other.allocator;
        pixels = nullptr;
        if (other.pixels && other.ByteSize()) {
            pixels = (allocator ? allocator : cImageMemAllocator::Shared())->Allocate(ByteSize());
            if (pixels)
                std::memcpy(pixels, other.pixels, ByteSize());
            else
                width = height = stride = 0;
        }
    }
};

class cRGBImage : public tImage<3, uint8_t>, public virtual IBaseAggregate {
public:
    void* QueryInterface(const stGUID& id) override;
};

// Sets the size (stride = width * 3 rounded up to `alignment`) and clears every byte; keeps the
// buffer when the byte size stays the same. False when the buffer cannot be allocated.
bool ResizeImage(cRGBImage& image, uint32_t width, uint32_t height, uint32_t alignment);

// Exchanges row i with row height - 1 - i, so that the first row in memory is the bottom row.
void FlipImageRows(cRGBImage& image);

}  // namespace meshview
