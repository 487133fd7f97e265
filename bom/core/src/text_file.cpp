#include "bom/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/failure.h"
#include "platform/memory.h"

namespace bom {
namespace {

using platform::fail;

}  // namespace

bool readTextFile(const std::filesystem::path& file, std::string& utf8, std::string* error,
                  TextEncoding* encoding) {
    std::string bytes;
    if (!readFileBytes(file, bytes, error)) return false;
    utf8 = decodeOwnedText(std::move(bytes), encoding);
    return true;
}

bool readFileBytes(const std::filesystem::path& file, std::string& bytes, std::string* error) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, "Cannot open file \"" + file.string() + "\". " + std::strerror(errno));
    // Read straight into the string at the size the file has; a file that grows meanwhile is
    // read on to its end.
    bytes.clear();
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        // A fresh page costs tens of microseconds on a busy machine: a large file fills huge ones.
        const size_t size = static_cast<size_t>(info.st_size);
        bytes.reserve(size);
        platform::preferHugePages(bytes.data(), size);
        bytes.resize(size);
    }
    size_t filled = 0;
    char probe[1 << 12];  // past the expected end: growth is rare, so the string is not doubled
    for (;;) {
        bool full = filled == bytes.size();
        ssize_t n = full ? ::read(fd, probe, sizeof probe)
                         : ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int savedErrno = errno;
            ::close(fd);
            bytes.clear();
            return fail(error,
                        "Cannot read file \"" + file.string() + "\". " + std::strerror(savedErrno));
        }
        if (n == 0) break;
        if (full) {
            bytes.resize(filled);
            bytes.append(probe, static_cast<size_t>(n));
        }
        filled += static_cast<size_t>(n);
    }
    bytes.resize(filled);
    ::close(fd);
    return true;
}

bool readTextLines(const std::filesystem::path& file, TextLines& result, std::string* error) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, "Cannot open file \"" + file.string() + "\". " + std::strerror(errno));
    // Read in blocks and split as it comes: no buffer of the file's size is filled first.
    MyFunctions::LineDecoder decoder;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        decoder.reserve(static_cast<size_t>(info.st_size) / 64 + 16);  // a guess; lines grow it
    char block[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int savedErrno = errno;
            ::close(fd);
            return fail(error,
                        "Cannot read file \"" + file.string() + "\". " + std::strerror(savedErrno));
        }
        if (n == 0) break;
        decoder.feed(std::string_view(block, static_cast<size_t>(n)));
    }
    ::close(fd);
    result.lines = decoder.finish(&result.encoding);
    return true;
}

namespace {

// A file written through a temporary file beside it, renamed over the target when complete; a
// write that fails leaves the old file as it was.
class AtomicFile {
public:
    explicit AtomicFile(const std::filesystem::path& file) : file_(file) {
        static std::mt19937_64 random{std::random_device{}()};
        temporary_ = file;
        temporary_ += ".tmp" + std::to_string(random() % 1000000000);
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        created_ = fd_ >= 0;
        if (!created_) errno_ = errno;
    }
    ~AtomicFile() {
        if (fd_ >= 0) ::close(fd_);
        if (created_ && !committed_) ::unlink(temporary_.c_str());
    }

    bool write(std::string_view bytes) {
        while (fd_ >= 0 && errno_ == 0 && !bytes.empty()) {
            ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                errno_ = n < 0 ? errno : EIO;
                break;
            }
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return fd_ >= 0 && errno_ == 0;
    }

    bool commit(std::string* error) {
        if (!created_)
            return fail(error,
                        "Cannot create file \"" + file_.string() + "\". " + std::strerror(errno_));
        bool ok = errno_ == 0;
        if (::close(fd_) != 0 && ok) {
            errno_ = errno;
            ok = false;
        }
        fd_ = -1;
        if (ok && ::rename(temporary_.c_str(), file_.c_str()) != 0) {
            errno_ = errno;
            ok = false;
        }
        if (!ok)
            return fail(error,
                        "Cannot write file \"" + file_.string() + "\". " + std::strerror(errno_));
        committed_ = true;
        return true;
    }

private:
    std::filesystem::path file_, temporary_;
    int fd_ = -1;
    int errno_ = 0;
    bool created_ = false, committed_ = false;
};

}  // namespace

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::string* error) {
    AtomicFile out(file);
    out.write(bytes);
    return out.commit(error);
}

bool writeTextLines(const std::filesystem::path& file,
                    const std::function<bool(std::string& line)>& next, std::string* error,
                    TextEncoding encoding) {
    AtomicFile out(file);
    // The mark alone, then each line with its break in the encoding, gathered into blocks.
    const size_t markSize = encodeText("", encoding).size();
    std::string block = encodeText("", encoding), line;
    constexpr size_t kBlock = 1 << 16;
    block.reserve(kBlock + 4096);
    while (next(line)) {
        line += "\r\n";
        if (encoding == TextEncoding::Ansi && MyFunctions::isAsciiText(line))
            block += line;
        else
            block += std::string_view(encodeText(line, encoding)).substr(markSize);
        if (block.size() >= kBlock) {
            out.write(block);
            block.clear();
        }
        line.clear();
    }
    out.write(block);
    return out.commit(error);
}

bool writeTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                    std::string* error, TextEncoding encoding) {
    size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return writeTextFile(file, text, error, encoding);
}

bool writeTextFile(const std::filesystem::path& file, std::string_view utf8, std::string* error,
                   TextEncoding encoding) {
    // ASCII text is the same in the ANSI code page: written as it is, without a copy.
    if (encoding == TextEncoding::Ansi && MyFunctions::isAsciiText(utf8))
        return writeFileAtomically(file, utf8, error);
    return writeFileAtomically(file, encodeText(utf8, encoding), error);
}

}  // namespace bom
