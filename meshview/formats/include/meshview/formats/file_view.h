#pragma once
// The bytes of a whole file, mapped when the file can be mapped and read otherwise.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace meshview {

class cFileView {
public:
    cFileView() = default;
    ~cFileView() { Release(); }
    cFileView(const cFileView&) = delete;
    cFileView& operator=(const cFileView&) = delete;

    // The whole file behind an open stream (from its start). False when it cannot be read.
    bool Load(FILE* file);
    void Release();

    const char* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    const char* data_ = nullptr;
    size_t size_ = 0;
    void* mapping_ = nullptr;
    std::vector<char> buffer_;
};

// The file as a stream for reading when it is a regular file of at most `maxBytes` bytes (see
// platform::openRegularFile); nullptr with the reason in `reason` otherwise.
FILE* OpenRegularStream(const std::filesystem::path& path, uint64_t maxBytes, std::string& reason);

}  // namespace meshview
