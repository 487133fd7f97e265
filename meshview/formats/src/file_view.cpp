/*
 * Gives a file's bytes as one block of memory. Load maps a regular file and otherwise copies the
 * stream into buffer_; either way data_ and size_ describe the result until Release or the next
 * Load. OpenRegularStream opens a stream under a size limit.
 */
#include "meshview/formats/file_view.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/regular_file.h"

namespace meshview {

bool cFileView::Load(FILE* file) {
    Release();
    if (!file) return false;
    std::fflush(file);
    int fd = fileno(file);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        size_ = size_t(info.st_size);
        // mmap refuses a length of zero, so an empty file is answered without a mapping.
        if (size_ == 0) {
            data_ = "";
            return true;
        }
        void* map = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            ::madvise(map, size_, MADV_SEQUENTIAL);
            ::madvise(map, size_, MADV_WILLNEED);
            mapping_ = map;
            data_ = static_cast<const char*>(map);
            return true;
        }
    }
    // Not a plain file (or not mappable): read it through the stream.
    std::rewind(file);
    // The rewind also cleared the stream's error flag, so ferror below tells of this reading
    // alone.
    buffer_.clear();
    char block[1 << 16];
    size_t n;
    while ((n = std::fread(block, 1, sizeof(block), file)) > 0)
        buffer_.insert(buffer_.end(), block, block + n);
    if (std::ferror(file)) {
        buffer_.clear();
        return false;
    }
    data_ = buffer_.data();
    size_ = buffer_.size();
    return true;
}

void cFileView::Release() {
    // munmap needs the mapped length, so size_ is reset only afterwards.
    if (mapping_) ::munmap(mapping_, size_);
    mapping_ = nullptr;
    buffer_.clear();
    buffer_.shrink_to_fit();
    data_ = nullptr;
    size_ = 0;
}

FILE* OpenRegularStream(const std::filesystem::path& path, uint64_t maxBytes, std::string& reason) {
    platform::UniqueFd fd = platform::openRegularFile(path, maxBytes, &reason);
    if (fd.fd() < 0) return nullptr;
    FILE* file = ::fdopen(fd.fd(), "rb");
    if (!file) {
        reason = std::strerror(errno);
        return nullptr;
    }
    // The stream owns the descriptor from here on; without the release, fd would close it on
    // return.
    fd.release();
    return file;
}

}  // namespace meshview
