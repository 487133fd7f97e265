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

// Opens a file for reading only when it is a plain file of at most `maxBytes` bytes (any size
// with 0): a FIFO, device or folder under the name is neither waited for nor read. The open
// descriptor (closed on exec), or -1 with the reason in `reason`.
int OpenPlainFile(const std::filesystem::path& path, uint64_t maxBytes, std::string& reason);

}  // namespace meshview
