#include "bom/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <span>
#include <stdexcept>
#include <system_error>

#include "bom/parallel.h"
#include "platform/codepage.h"
#include "platform/failure.h"
#include "platform/memory.h"
#include "platform/worker_pool.h"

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

// Bytes a thread reads at a time: large enough that a read costs little beside its copying, small
// enough to stay in the core's cache while the lines are split from it.
constexpr size_t kReadBlock = size_t{1} << 18;

// A file open for reading, closed at the end.
struct OpenFile {
    int fd;
    explicit OpenFile(const std::filesystem::path& file)
        : fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads from `at` into `block`; 0 at the end of the file. Throws on a read error.
size_t readAt(int fd, std::span<char> block, size_t at) {
    for (;;) {
        ssize_t n = ::pread(fd, block.data(), block.size(), static_cast<off_t>(at));
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) throw std::system_error(errno, std::generic_category());
    }
}

// Calls onLine(start, end) for each line break in text[from, to) of a text of `size` bytes, with
// the line it ends: a break is a CR, or a LF that follows no CR (CR LF is one break, which may span
// two parts). The part does not know where its first line begins: that line starts at `from` here.
// Returns where the line after the part's last break begins (`from` when it has none).
template <class OnLine>
size_t scanLines(const char* text, size_t size, size_t from, size_t to, OnLine onLine) {
    size_t at = from;
    if (at > 0 && at < to && text[at] == '\n' && text[at - 1] == '\r') ++at;
    size_t start = from;
    // The next LF and CR at or after `at`, each looked for again only once passed, so that a text
    // of one kind of break is not searched to its end for the other at every line.
    size_t lf = 0, cr = 0;
    bool lfKnown = false, crKnown = false;
    auto next = [&](char c, size_t& found, bool& known) {
        if (known && found >= at) return;
        const void* hit = std::memchr(text + at, c, to - at);
        found = hit ? static_cast<size_t>(static_cast<const char*>(hit) - text) : to;
        known = true;
    };
    while (at < to) {
        next('\n', lf, lfKnown);
        next('\r', cr, crKnown);
        const size_t end = std::min(lf, cr);
        if (end == to) break;
        onLine(start, end);
        at = end + 1;
        if (text[end] == '\r' && at < size && text[at] == '\n') ++at;
        start = at;
    }
    return start;
}

// The places of the lines of a text, found in `parts` parts side by side: the breaks of each part
// are counted first, so that every part writes its places straight into one list of the exact
// size. Each part's first line then begins where the line after the previous parts' last break
// does, and a last line without a break follows.
std::vector<LineList::Place> linesOf(const char* text, size_t size, size_t parts) {
    auto from = [&](size_t k) { return size * k / parts; };
    std::vector<size_t> offsets(parts + 1, 0);
    runTogether(parts, [&](size_t k) {
        size_t count = 0;
        scanLines(text, size, from(k), from(k + 1), [&](size_t, size_t) { ++count; });
        offsets[k + 1] = count;
    });
    for (size_t k = 0; k < parts; ++k)
        offsets[k + 1] += offsets[k];
    std::vector<LineList::Place> places;
    places.reserve(offsets[parts] + 1);
    platform::preferHugePages(places.data(), (offsets[parts] + 1) * sizeof(LineList::Place));
    places.resize(offsets[parts]);
    std::vector<size_t> next(parts);
    auto place = [&](size_t start, size_t end) {
        if (end - start > UINT32_MAX) throw std::length_error("A line of the file is too large.");
        return LineList::Place{text + start, static_cast<uint32_t>(end - start)};
    };
    runTogether(parts, [&](size_t k) {
        LineList::Place* out = places.data() + offsets[k];
        next[k] = scanLines(text, size, from(k), from(k + 1),
                            [&](size_t start, size_t end) { *out++ = place(start, end); });
    });
    size_t start = 0;
    for (size_t k = 0; k < parts; ++k) {
        if (offsets[k] == offsets[k + 1]) continue;
        LineList::Place& first = places[offsets[k]];
        first = place(start, static_cast<size_t>(first.data - text) + first.size);
        start = next[k];
    }
    if (start < size) places.push_back(place(start, size));
    return places;
}

std::unique_ptr<char[]> newText(size_t size) {
    auto text = std::make_unique_for_overwrite<char[]>(std::max<size_t>(size, 1));
    // A fresh page costs tens of microseconds on a busy machine: a large text fills huge ones.
    platform::preferHugePages(text.get(), size);
    return text;
}

// Windows-1252 bytes as UTF-8 in a text of their own, in parts side by side (a byte is a
// character, so the parts may split the bytes anywhere). `bytes` is freed once decoded.
std::unique_ptr<char[]> decodeAnsi(std::unique_ptr<char[]> bytes, size_t& size, size_t parts) {
    std::vector<std::string> decoded(parts);
    runTogether(parts, [&](size_t k) {
        const size_t from = size * k / parts, to = size * (k + 1) / parts;
        decoded[k] = platform::cp1252ToUtf8(std::string_view(bytes.get() + from, to - from));
    });
    bytes.reset();
    std::vector<size_t> offsets(parts + 1, 0);
    for (size_t k = 0; k < parts; ++k)
        offsets[k + 1] = offsets[k] + decoded[k].size();
    size = offsets[parts];
    std::unique_ptr<char[]> text = newText(size);
    runTogether(parts, [&](size_t k) {
        std::memcpy(text.get() + offsets[k], decoded[k].data(), decoded[k].size());
        std::string().swap(decoded[k]);
    });
    return text;
}

}  // namespace

bool readLineList(const std::filesystem::path& file, TextLineList& result, std::string* error,
                  size_t parts) {
    OpenFile in(file);
    if (in.fd < 0)
        return fail(error, "Cannot open file \"" + file.string() + "\". " + std::strerror(errno));
    struct stat info {};
    if (::fstat(in.fd, &info) != 0)
        return fail(error, "Cannot read file \"" + file.string() + "\". " + std::strerror(errno));
    size_t size = static_cast<size_t>(info.st_size);
    // A part per megabyte at most: below that the threads cost more than they save.
    if (parts == 0) parts = threadsFor(size >> 7, 0);
    parts = std::max<size_t>(1, std::min(parts, std::max<size_t>(size, 1)));
    std::unique_ptr<char[]> text = newText(size);
    // Each part read straight into its place; whether the bytes are all ASCII is seen while they
    // are in the core's cache.
    std::vector<char> ascii(parts, 1);
    std::atomic<bool> shortened = false;
    try {
        runTogether(parts, [&](size_t k) {
            const size_t to = size * (k + 1) / parts;
            for (size_t at = size * k / parts; at < to;) {
                const size_t n = readAt(
                    in.fd, std::span<char>(text.get() + at, std::min(kReadBlock, to - at)), at);
                if (n == 0) {
                    shortened = true;  // the file shrank meanwhile
                    return;
                }
                if (ascii[k] && !MyFunctions::isAsciiText(std::string_view(text.get() + at, n)))
                    ascii[k] = 0;
                at += n;
            }
        });
    } catch (const std::system_error& failure) {
        return fail(error, "Cannot read file \"" + file.string() + "\". " +
                               std::strerror(failure.code().value()));
    }
    if (shortened)
        return fail(error,
                    "Cannot read file \"" + file.string() + "\". It changed while it was read.");
    const std::string_view head(text.get(), std::min<size_t>(size, 3));
    size_t skip = 0;
    TextEncoding encoding = TextEncoding::Ansi;
    if (head.starts_with("\xEF\xBB\xBF")) {
        // UTF-8 already: the lines begin after the mark.
        encoding = TextEncoding::Utf8Bom;
        skip = 3;
    } else if (head.starts_with("\xFF\xFE")) {
        std::string decoded = decodeText(std::string_view(text.get(), size), &encoding);
        text.reset();
        size = decoded.size();
        text = newText(size);
        std::memcpy(text.get(), decoded.data(), size);
    } else if (std::find(ascii.begin(), ascii.end(), 0) != ascii.end()) {
        text = decodeAnsi(std::move(text), size, parts);
    }
    std::vector<LineList::Place> places =
        linesOf(text.get() + skip, size - skip, std::min(parts, std::max<size_t>(size - skip, 1)));
    result.lines.adopt(std::move(text), size, std::move(places));
    result.encoding = encoding;
    return true;
}

bool readTextLinesInParts(const std::filesystem::path& file, TextLines& result, std::string* error,
                          size_t parts) {
    TextLineList read;
    if (!readLineList(file, read, error, parts)) return false;
    result.lines = read.lines.strings();
    result.encoding = read.encoding;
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

    // The same at `offset`, from several threads at once; the first failure is kept.
    void writeAt(std::string_view bytes, size_t offset) {
        while (fd_ >= 0 && errno_ == 0 && !bytes.empty()) {
            ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                int none = 0;
                errno_.compare_exchange_strong(none, n < 0 ? errno : EIO);
                break;
            }
            bytes.remove_prefix(static_cast<size_t>(n));
            offset += static_cast<size_t>(n);
        }
    }

    bool commit(std::string* error) {
        if (!created_)
            return fail(error, "Cannot create file \"" + file_.string() + "\". " +
                                   std::strerror(errno_.load()));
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
            return fail(error, "Cannot write file \"" + file_.string() + "\". " +
                                   std::strerror(errno_.load()));
        committed_ = true;
        return true;
    }

private:
    std::filesystem::path file_, temporary_;
    int fd_ = -1;
    std::atomic<int> errno_ = 0;
    bool created_ = false, committed_ = false;
};

}  // namespace

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::string* error) {
    AtomicFile out(file);
    out.write(bytes);
    return out.commit(error);
}

namespace {

// Lines a run holds: tens of kilobytes of a file like forcompare.dat, enough to pay for handing it
// over, little enough to stay in the core's cache until it is written.
constexpr size_t kLinesPerRun = 512;

// Runs of a file, taken in order by several threads, each written by the thread that made it, at
// its place in the file: a thread writes bytes that are still in its core's cache, and holds one
// run at a time.
class RunPlaces {
public:
    RunPlaces(size_t runs, size_t start) : sized_(runs, false), offsets_(runs + 1), sizes_(runs) {
        offsets_[0] = start;
    }

    // The next run; false when every run is taken (or one failed).
    bool take(size_t& run) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (taken_ == sized_.size() || failed_) return false;
        run = taken_++;
        return true;
    }

    // The place of a made run of `size` bytes, once the runs before it have their sizes; false
    // when one of them failed. Every run it waits for is being made by a thread that does not
    // wait here.
    bool place(size_t run, size_t size, size_t& offset) {
        std::unique_lock<std::mutex> lock(mutex_);
        sizes_[run] = size;
        sized_[run] = true;
        const size_t before = known_;
        while (known_ < sized_.size() && sized_[known_]) {
            offsets_[known_ + 1] = offsets_[known_] + sizes_[known_];
            ++known_;
        }
        if (known_ != before) placed_.notify_all();
        placed_.wait(lock, [&] { return known_ >= run || failed_; });
        offset = offsets_[run];
        return !failed_;
    }

    // A run that will not be made: the threads that wait for it stop.
    void fail() {
        std::lock_guard<std::mutex> lock(mutex_);
        failed_ = true;
        placed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable placed_;
    std::vector<bool> sized_;
    std::vector<size_t> offsets_, sizes_;
    size_t taken_ = 0, known_ = 0;  // runs before known_ have their place
    bool failed_ = false;
};

// UTF-8 text in the encoding, without the mark. ASCII text and UTF-8 stay as they are.
void encodeInPlace(std::string& text, TextEncoding encoding, size_t markSize) {
    if (encoding == TextEncoding::Utf8Bom ||
        (encoding == TextEncoding::Ansi && MyFunctions::isAsciiText(text)))
        return;
    std::string bytes = encodeText(text, encoding);
    bytes.erase(0, markSize);
    text = std::move(bytes);
}

}  // namespace

bool writeTextLines(const std::filesystem::path& file, size_t count,
                    const std::function<void(size_t line, std::string& text)>& appendLine,
                    std::string* error, TextEncoding encoding, unsigned threads) {
    AtomicFile out(file);
    const std::string mark = encodeText("", encoding);
    out.write(mark);
    const size_t runs = (count + kLinesPerRun - 1) / kLinesPerRun;
    RunPlaces places(runs, mark.size());
    runTogether(threadsFor(count, threads), [&](size_t) {
        size_t run, offset;
        std::string text;
        while (places.take(run)) {
            try {
                text.clear();
                const size_t end = std::min(count, (run + 1) * kLinesPerRun);
                for (size_t line = run * kLinesPerRun; line < end; ++line) {
                    appendLine(line, text);
                    text += "\r\n";
                }
                encodeInPlace(text, encoding, mark.size());
            } catch (...) {
                places.fail();
                throw;
            }
            if (places.place(run, text.size(), offset)) out.writeAt(text, offset);
        }
    });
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

bool writeLineList(const std::filesystem::path& file, const LineList& lines, std::string* error,
                   TextEncoding encoding) {
    return writeTextLines(
        file, lines.size(), [&](size_t line, std::string& text) { text += lines[line]; }, error,
        encoding);
}

bool writeTextFile(const std::filesystem::path& file, std::string_view utf8, std::string* error,
                   TextEncoding encoding) {
    // ASCII text is the same in the ANSI code page: written as it is, without a copy.
    if (encoding == TextEncoding::Ansi && MyFunctions::isAsciiText(utf8))
        return writeFileAtomically(file, utf8, error);
    return writeFileAtomically(file, encodeText(utf8, encoding), error);
}

}  // namespace bom
