#include "meshview/formats/file_view.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace meshview {

bool cFileView::Load(FILE* file) {
    Release();
    if (!file) return false;
    std::fflush(file);
    int fd = fileno(file);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        size_ = size_t(info.st_size);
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
    if (mapping_) ::munmap(mapping_, size_);
    mapping_ = nullptr;
    buffer_.clear();
    buffer_.shrink_to_fit();
    data_ = nullptr;
    size_ = 0;
}

int OpenPlainFile(const std::filesystem::path& path, uint64_t maxBytes, std::string& reason) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        reason = std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        reason = "not a plain file";
    } else if (maxBytes > 0 && uint64_t(info.st_size) > maxBytes) {
        reason = "larger than " + std::to_string(maxBytes >> 20) + " MB";
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        reason = std::strerror(errno);
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

}  // namespace meshview
