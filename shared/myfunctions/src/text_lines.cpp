/*
 * Reads code page 1252 files into UTF-8 lines and writes such lines back with CR LF after each.
 * Both directions hold the whole content in memory. Writing ends in WriteWholeFile, which fills a
 * new file beside the target and then renames it over the target, so the old content stays in
 * place until the new is complete. Failures return false, with a message if the caller gave a
 * string for it.
 */
#include "myfunctions/text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <random>

#include "platform/codepage.h"
#include "platform/regular_file.h"

namespace MyFunctions {

namespace fs = std::filesystem;

std::vector<std::string> LinesFromBytes(std::string_view bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(platform::cp1252ToUtf8(line));
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // Only text after the last break makes a further line: "a\r\n" gives one line, "a\r\nb" two.
    if (!line.empty()) lines.push_back(platform::cp1252ToUtf8(line));
    return lines;
}

bool ReadTextLines(const fs::path& file, std::vector<std::string>& lines, std::string* error) {
    // Emptied before reading, so a failed read leaves no lines of an earlier file.
    lines.clear();
    std::string bytes, reason;
    if (!platform::readRegularFile(file, kMaxTextFileBytes, bytes, &reason)) {
        if (error) *error = "Cannot read " + file.string() + ": " + reason;
        return false;
    }
    lines = LinesFromBytes(bytes);
    return true;
}

bool WriteTextLines(const fs::path& file, const std::vector<std::string>& lines,
                    std::string* error) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += platform::utf8ToCp1252(line);
        bytes += "\r\n";
    }
    return WriteWholeFile(file, bytes, error);
}

bool WriteWholeFile(const fs::path& file, std::string_view bytes, std::string* error) {
    auto fail = [&](int code) {
        if (error) *error = "Cannot write " + file.string() + ": " + std::strerror(code);
        return false;
    };
    // A name of this write's own: O_EXCL neither follows a link planted there nor opens a FIFO
    // (which would wait for a reader), and two programs saving the same file never share it.
    thread_local std::mt19937_64 random{std::random_device{}()};
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        // In the target's own folder, because rename can't move a file to another file system.
        temporary = file;
        temporary += ".tmp" + std::to_string(random() % 1000000000);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name that is already taken is worth another try; a missing folder, for one, would
        // fail each time.
        if (fd < 0 && errno != EEXIST) return fail(errno);
    }
    if (fd < 0) return fail(EEXIST);
    // The replacement keeps who may read the file: a list kept private stays private.
    struct stat old {};
    // Without an old regular file the new one keeps the mode open gave it. Set before the first
    // byte is written, so the content is never readable under a wider mode.
    bool ok = ::stat(file.c_str(), &old) != 0 || !S_ISREG(old.st_mode) ||
              ::fchmod(fd, old.st_mode & 07777) == 0;
    int code = ok ? 0 : errno;
    while (ok && !bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write may take only part of the bytes, so the loop goes on with the rest. Zero bytes
        // taken counts as an error, or it could loop forever.
        if (n <= 0) {
            code = n < 0 ? errno : EIO;
            ok = false;
            break;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    // Flushed before the rename, so that after a crash the name doesn't stand for content that
    // never reached the disk. The descriptor is closed in any case, but its error counts only if
    // nothing failed earlier.
    if (ok && ::fsync(fd) != 0) code = errno, ok = false;
    if (::close(fd) != 0 && ok) code = errno, ok = false;
    if (ok && ::rename(temporary.c_str(), file.c_str()) != 0) code = errno, ok = false;
    if (!ok) {
        ::unlink(temporary.c_str());
        return fail(code);
    }
    return true;
}

// Compares by Unicode case rules after decoding, so letters beyond ASCII match their other case as
// well.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                        Qt::CaseInsensitive) == 0;
}

}  // namespace MyFunctions
