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

namespace bom {
namespace {

bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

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
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        bytes.resize(static_cast<size_t>(info.st_size));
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

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::string* error) {
    static std::mt19937_64 random{std::random_device{}()};
    std::filesystem::path temporary = file;
    temporary += ".tmp" + std::to_string(random() % 1000000000);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail(error, "Cannot create file \"" + file.string() + "\". " + std::strerror(errno));
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    int savedErrno = errno;
    bool ok = written == bytes.size();
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temporary.c_str(), file.c_str()) != 0) {
        savedErrno = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return fail(error,
                    "Cannot write file \"" + file.string() + "\". " + std::strerror(savedErrno));
    }
    return true;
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
