#pragma once
// Large blocks for the model's big arrays. They come straight from the system in huge pages
// where the system offers them, start zero-filled without being touched, and are first touched
// by the (parallel) passes that fill them: first touches of fresh memory are a large part of
// the cost of loading a big mesh.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace meshview {

// Zero-filled memory of at least `bytes`; none on failure.
void* AllocateBig(size_t bytes);
void FreeBig(void* block, size_t bytes);
// While one of these lives (a file loads), freed blocks are kept for reuse; the last one to end
// gives them back to the system.
class cBigMemoryScope {
public:
    cBigMemoryScope();
    ~cBigMemoryScope();
    cBigMemoryScope(const cBigMemoryScope&) = delete;
    cBigMemoryScope& operator=(const cBigMemoryScope&) = delete;
};

// An array of trivially copyable elements in one big block: zero-filled when created or grown,
// never moved except by Resize to a larger size.
template <class T>
class tBigArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    tBigArray() = default;
    explicit tBigArray(size_t n) {
        if (!Resize(n)) throw std::bad_alloc();
    }
    tBigArray(const tBigArray&) = delete;
    tBigArray& operator=(const tBigArray&) = delete;
    tBigArray(tBigArray&& other) noexcept { *this = std::move(other); }
    tBigArray& operator=(tBigArray&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(bytes_, other.bytes_);
        return *this;
    }
    ~tBigArray() { Release(); }

    // Keeps the first min(size, n) elements; new elements are zero.
    bool Resize(size_t n) {
        if (n * sizeof(T) <= bytes_) {
            size_ = n;
            return true;
        }
        size_t bytes = n * sizeof(T);
        void* block = AllocateBig(bytes);
        if (!block) return false;
        if (data_) {
            for (size_t i = 0; i < size_; ++i)
                static_cast<T*>(block)[i] = data_[i];
            FreeBig(data_, bytes_);
        }
        data_ = static_cast<T*>(block);
        size_ = n;
        bytes_ = bytes;
        return true;
    }
    void Release() {
        if (data_) FreeBig(data_, bytes_);
        data_ = nullptr;
        size_ = bytes_ = 0;
    }

    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return size_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
    size_t bytes_ = 0;
};

}  // namespace meshview
