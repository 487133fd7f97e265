#pragma once
// The binary stream of the object model and its file implementation.

#include <cstdio>
#include <filesystem>

#include "meshview/model/base.h"

namespace meshview {

class IBinStream : public virtual cNULLRCObject {
public:
    // True exactly when the whole block was read (written); *count gets size, else 0.
    virtual bool Read(void* buffer, size_t size, size_t* count) = 0;
    virtual bool Write(const void* buffer, size_t size, size_t* count) = 0;
    virtual bool Rewind() = 0;
    virtual void Flush() = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual bool IsEof() = 0;
};

// An IBinStream over one owned C stream; closes it when destroyed.
class cBINFile : public IBinStream {
public:
    cBINFile() = default;
    ~cBINFile() override { Close(); }
    cBINFile(const cBINFile&) = delete;
    cBINFile& operator=(const cBINFile&) = delete;

    // mode as for fopen ("rb", "wb").
    bool Open(const std::filesystem::path& path, const char* mode);
    // Takes over a stream that is open already; Close closes it.
    void Adopt(FILE* file) {
        Close();
        file_ = file;
    }
    bool Close();
    FILE* File() const { return file_; }

    bool Read(void* buffer, size_t size, size_t* count) override;
    bool Write(const void* buffer, size_t size, size_t* count) override;
    bool Rewind() override;
    void Flush() override;
    bool Seek(uint64_t position) override;
    bool IsEof() override;

private:
    FILE* file_ = nullptr;
};

}  // namespace meshview
