#include "bom/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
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
#include "platform/regular_file.h"
#include "platform/worker_pool.h"

namespace bom {
namespace {

using platform::fail;

std::string capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    return text;
}

}  // namespace

TextEncoding encodingThatHolds(std::string_view utf8, TextEncoding readIn) {
    if (readIn != TextEncoding::Ansi || MyFunctions::isAsciiText(utf8)) return readIn;
    // A character the code page lacks comes back from it as "?".
    const bool fits = platform::cp1252ToUtf8(platform::utf8ToCp1252(utf8)) == utf8;
    return fits ? TextEncoding::Ansi : TextEncoding::Utf8Bom;
}

namespace {

template <typename Lines>
TextEncoding encodingThatHoldsAll(const Lines& lines, TextEncoding readIn) {
    if (readIn != TextEncoding::Ansi) return readIn;
    for (std::string_view line : lines)
        if (encodingThatHolds(line, readIn) != readIn) return TextEncoding::Utf8Bom;
    return readIn;
}

}  // namespace

TextEncoding encodingThatHolds(const LineList& lines, TextEncoding readIn) {
    return encodingThatHoldsAll(lines, readIn);
}

TextEncoding encodingThatHolds(const std::vector<std::string>& lines, TextEncoding readIn) {
    return encodingThatHoldsAll(lines, readIn);
}

bool readTextFile(const std::filesystem::path& file, std::string& utf8, std::string* error,
                  TextEncoding* encoding) {
    std::string bytes;
    if (!readFileBytes(file, bytes, error)) return false;
    utf8 = decodeOwnedText(std::move(bytes), encoding);
    return true;
}

namespace {

// The file open for reading when it is one that the BOM folder can hold; -1 with the message.
int openBomFile(const std::filesystem::path& file, std::string* error) {
    std::string reason;
    int fd = platform::openRegularFile(file, kMaxBomFileBytes, &reason).release();
    if (fd < 0) fail(error, "Cannot open file \"" + file.string() + "\". " + capitalised(reason));
    return fd;
}

// For a file that grows past the bound while it is read.
bool grewTooLarge(const std::filesystem::path& file, std::string* error) {
    return fail(error, "Cannot read file \"" + file.string() + "\". It grew beyond the " +
                           platform::byteCountText(kMaxBomFileBytes) +
                           " a file of its kind can hold");
}

}  // namespace

bool readFileBytes(const std::filesystem::path& file, std::string& bytes, std::string* error) {
    int fd = openBomFile(file, error);
    if (fd < 0) return false;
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
            if (filled + static_cast<size_t>(n) > kMaxBomFileBytes) {
                ::close(fd);
                bytes.clear();
                return grewTooLarge(file, error);
            }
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
    int fd = openBomFile(file, error);
    if (fd < 0) return false;
    // Read in blocks and split as it comes: no buffer of the file's size is filled first.
    MyFunctions::LineDecoder decoder;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        decoder.reserve(static_cast<size_t>(info.st_size) / 64 + 16);  // a guess; lines grow it
    char block[1 << 16];
    for (uint64_t total = 0;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int savedErrno = errno;
            ::close(fd);
            return fail(error,
                        "Cannot read file \"" + file.string() + "\". " + std::strerror(savedErrno));
        }
        if (n == 0) break;
        if ((total += static_cast<uint64_t>(n)) > kMaxBomFileBytes) {
            ::close(fd);
            return grewTooLarge(file, error);
        }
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

// The line breaks scanLines() finds in text[from, to) of the part that begins at `partFrom`, but a
// LF at `partFrom` counts as one whatever comes before it (the part before may not be read yet):
// exactBreakCounts() tells. Eight bytes at a time, over bytes that are still in the core's cache.
size_t countBreaks(const char* text, size_t partFrom, size_t from, size_t to) {
    constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7Full, kHigh = 0x8080808080808080ull;
    // The top bit of each byte of `word` that equals the byte `pattern` repeats (exact: no carry
    // crosses a byte).
    auto bytesEqual = [](uint64_t word, uint64_t pattern) {
        const uint64_t x = word ^ pattern;
        return ~(((x & kLow) + kLow) | x) & kHigh;
    };
    // Whether the byte before `from` is a CR, as the top bit of the byte below the first.
    uint64_t crBefore = from > partFrom && text[from - 1] == '\r' ? 0x80 : 0;
    size_t count = 0;
    size_t i = from;
    for (; i + 8 <= to; i += 8) {
        uint64_t word;
        std::memcpy(&word, text + i, 8);
        const uint64_t cr = bytesEqual(word, 0x0D0D0D0D0D0D0D0Dull);
        const uint64_t lf = bytesEqual(word, 0x0A0A0A0A0A0A0A0Aull);
        const uint64_t lfAfterCr = lf & (cr << 8 | crBefore);
        count +=
            static_cast<size_t>(std::popcount(cr) + std::popcount(lf) - std::popcount(lfAfterCr));
        crBefore = cr >> 56;
    }
    for (; i < to; ++i) {
        const bool afterCr = i > partFrom && text[i - 1] == '\r';
        count += text[i] == '\r' || (text[i] == '\n' && !afterCr);
    }
    return count;
}

// The parts' counts from countBreaks() made exact, once every part is read: a LF at a part's start
// that follows a CR belongs to the break of the part before. `bounds` are where the parts begin,
// then where the last ends.
void exactBreakCounts(const char* text, const std::vector<size_t>& bounds,
                      std::vector<size_t>& counts) {
    for (size_t k = 1; k < counts.size(); ++k)
        if (bounds[k] < bounds[k + 1] && text[bounds[k]] == '\n' && text[bounds[k] - 1] == '\r')
            --counts[k];
}

// A text of `size` bytes in `parts` parts of about the same size.
std::vector<size_t> equalParts(size_t size, size_t parts) {
    std::vector<size_t> bounds(parts + 1);
    for (size_t k = 0; k <= parts; ++k)
        bounds[k] = size * k / parts;
    return bounds;
}

// The places of the lines of a text, found in the parts `bounds` tell side by side: with the count
// of breaks in each part (counted here when not given), every part writes its places straight into
// one list of the exact size. Each part's first line then begins where the line after the previous
// parts' last break does, and a last line without a break follows.
std::vector<LineList::Place> linesOf(const char* text, const std::vector<size_t>& bounds,
                                     std::vector<size_t> counts = {}) {
    const size_t parts = bounds.size() - 1, size = bounds.back();
    if (counts.empty()) {
        counts.resize(parts);
        runTogether(parts, [&](size_t k) {
            counts[k] = countBreaks(text, bounds[k], bounds[k], bounds[k + 1]);
        });
        exactBreakCounts(text, bounds, counts);
    }
    std::vector<size_t> offsets(parts + 1, 0);
    for (size_t k = 0; k < parts; ++k)
        offsets[k + 1] = offsets[k] + counts[k];
    std::vector<LineList::Place> places;
    places.reserve(offsets[parts] + 1);
    platform::preferHugePages(places.data(), (offsets[parts] + 1) * sizeof(LineList::Place));
    places.resize(offsets[parts]);
    std::vector<size_t> next(parts);
    auto place = [&](size_t start, size_t end) {
        if (end - start > UINT32_MAX) throw std::length_error("A line of the file is too large.");
        return LineList::Place{static_cast<uint32_t>(start), static_cast<uint32_t>(end - start)};
    };
    runTogether(parts, [&](size_t k) {
        LineList::Place* out = places.data() + offsets[k];
        next[k] = scanLines(text, size, bounds[k], bounds[k + 1],
                            [&](size_t start, size_t end) { *out++ = place(start, end); });
    });
    size_t start = bounds[0];
    for (size_t k = 0; k < parts; ++k) {
        if (offsets[k] == offsets[k + 1]) continue;
        LineList::Place& first = places[offsets[k]];
        first = place(start, size_t{first.offset} + first.size);
        start = next[k];
    }
    if (start < size) places.push_back(place(start, size));
    return places;
}

// A text of `size` bytes with `room` to grow into, which costs no memory unless written.
std::unique_ptr<char[]> newText(size_t size, size_t room = 0) {
    auto text = std::make_unique_for_overwrite<char[]>(std::max<size_t>(size + room, 1));
    // A fresh page costs tens of microseconds on a busy machine: a large text fills huge ones.
    platform::preferHugePages(text.get(), size);
    return text;
}

// The UTF-8 bytes of each Windows-1252 byte from 0x80 on.
const std::array<std::string, 128>& utf8OfHighBytes() {
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> utf8;
        for (int b = 0; b < 128; ++b)
            utf8[b] = platform::cp1252ToUtf8(std::string(1, static_cast<char>(0x80 + b)));
        return utf8;
    }();
    return table;
}

// What a part of a Windows-1252 text read as it is needs to become UTF-8: where its bytes from
// 0x80 on are, and how many bytes they add.
struct HighBytes {
    std::vector<size_t> at;
    size_t added = 0;
    void find(const char* text, size_t from, size_t to) {
        const auto& utf8 = utf8OfHighBytes();
        for (size_t i = from; i < to;) {
            // Eight bytes without one are passed at once.
            uint64_t word;
            if (i + 8 <= to && (std::memcpy(&word, text + i, 8), !(word & 0x8080808080808080ull))) {
                i += 8;
                continue;
            }
            for (const size_t end = std::min(to, i + 8); i < end; ++i)
                if (const auto b = static_cast<unsigned char>(text[i]); b >= 0x80) {
                    at.push_back(i);
                    added += utf8[b - 0x80].size() - 1;
                }
        }
    }
};

// Decodes a Windows-1252 text read into `text` (`bounds` tell its parts, `high` their bytes from
// 0x80 on) into UTF-8 in place, the parts side by side: the text has room for what it grows by.
// Each part moves up by what the parts before it add and is decoded from its end back, so that
// nothing is written before it is read; its first bytes, where the part before it ends now, are
// kept aside first. False (nothing changed) when a part would grow past the next part's bytes.
// On success `bounds` are the decoded parts.
bool decodeAnsiInPlace(char* text, std::vector<size_t>& bounds,
                       const std::vector<HighBytes>& high) {
    const size_t parts = high.size();
    std::vector<size_t> shift(parts + 1, 0);  // what the parts before add
    for (size_t k = 0; k < parts; ++k) {
        shift[k + 1] = shift[k] + high[k].added;
        if (shift[k] > bounds[k + 1] - bounds[k]) return false;
    }
    std::vector<std::string> heads(parts);
    for (size_t k = 1; k < parts; ++k)
        heads[k].assign(text + bounds[k], shift[k]);
    const auto& utf8 = utf8OfHighBytes();
    runTogether(parts, [&](size_t k) {
        const size_t from = bounds[k], keptEnd = from + shift[k];
        // Raw bytes of the part: the first ones from the copy kept aside.
        auto moveRaw = [&](size_t to, size_t at, size_t count) {
            if (at + count > keptEnd) {
                const size_t inText = at + count - std::max(at, keptEnd);
                std::memmove(text + to + count - inText, text + at + count - inText, inText);
                count -= inText;
            }
            if (count > 0) std::memcpy(text + to, heads[k].data() + (at - from), count);
        };
        size_t in = bounds[k + 1], out = bounds[k + 1] + shift[k + 1];
        for (auto p = high[k].at.rbegin(); p != high[k].at.rend(); ++p) {
            const size_t run = in - (*p + 1);
            out -= run;
            moveRaw(out, *p + 1, run);
            const char raw = *p < keptEnd ? heads[k][*p - from] : text[*p];
            const std::string& bytes = utf8[static_cast<unsigned char>(raw) - 0x80];
            out -= bytes.size();
            std::memcpy(text + out, bytes.data(), bytes.size());
            in = *p;
        }
        moveRaw(out - (in - from), from, in - from);
    });
    for (size_t k = 0; k <= parts; ++k)
        bounds[k] += shift[k];
    return true;
}

}  // namespace

bool readLineList(const std::filesystem::path& file, TextLineList& result, std::string* error,
                  size_t parts) {
    const platform::UniqueFd in(openBomFile(file, error));
    if (in.fd() < 0) return false;
    struct stat info {};
    if (::fstat(in.fd(), &info) != 0)
        return fail(error, "Cannot read file \"" + file.string() + "\". " + std::strerror(errno));
    size_t size = static_cast<size_t>(info.st_size);
    // A part per megabyte at most: below that the threads cost more than they save.
    if (parts == 0) parts = threadsFor(size >> 7, 0);
    parts = std::max<size_t>(1, std::min(parts, std::max<size_t>(size, 1)));
    std::vector<size_t> bounds = equalParts(size, parts);
    // Room for a Windows-1252 text to grow into as UTF-8 in place: pages never written cost no
    // memory.
    std::unique_ptr<char[]> text = newText(size, size / 4);
    // Each part read straight into its place; its bytes from 0x80 on, and its line breaks, are
    // found while they are in the core's cache.
    std::vector<HighBytes> high(parts);
    std::vector<size_t> breaks(parts, 0);
    std::atomic<bool> shortened = false;
    try {
        runTogether(parts, [&](size_t k) {
            const size_t from = bounds[k], to = bounds[k + 1];
            for (size_t at = from; at < to;) {
                const size_t n = readAt(
                    in.fd(), std::span<char>(text.get() + at, std::min(kReadBlock, to - at)), at);
                if (n == 0) {
                    shortened = true;  // the file shrank meanwhile
                    return;
                }
                if (!MyFunctions::isAsciiText(std::string_view(text.get() + at, n)))
                    high[k].find(text.get(), at, at + n);
                breaks[k] += countBreaks(text.get(), from, at, at + n);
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
    exactBreakCounts(text.get(), bounds, breaks);
    const std::string_view head(text.get(), std::min<size_t>(size, 3));
    TextEncoding encoding = TextEncoding::Ansi;
    size_t added = 0;
    for (const HighBytes& part : high)
        added += part.added;
    if (head.starts_with("\xEF\xBB\xBF")) {
        // UTF-8 already: the lines begin after the mark.
        encoding = TextEncoding::Utf8Bom;
        bounds = equalParts(size - 3, std::min(parts, std::max<size_t>(size - 3, 1)));
        for (size_t& bound : bounds)
            bound += 3;
        breaks.clear();
    } else if (head.starts_with("\xFF\xFE") ||
               (added > 0 && (added > size / 4 || !decodeAnsiInPlace(text.get(), bounds, high)))) {
        // UTF-16, or a text that grows much: decoded as a whole (rare).
        std::string decoded = decodeText(std::string_view(text.get(), size), &encoding);
        text.reset();
        size = decoded.size();
        text = newText(size);
        std::memcpy(text.get(), decoded.data(), size);
        bounds = equalParts(size, std::min(parts, std::max<size_t>(size, 1)));
        breaks.clear();
    }
    // Decoding in place changes no line break: the counts stay.
    if (bounds.back() >= LineList::kMaxText)
        return fail(error, "Cannot read file \"" + file.string() + "\". It holds 2 GiB or more.");
    // Below 2 GiB no line reaches the 4 GiB a place's size can tell.
    std::vector<LineList::Place> places = linesOf(text.get(), bounds, std::move(breaks));
    result.lines.adopt(std::move(text), bounds.back(), std::move(places));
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

bool readCommentLines(const std::filesystem::path& file, CommentLines& result, std::string* error) {
    std::string bytes;
    if (!readFileBytes(file, bytes, error)) return false;
    result.encoding = {};
    // Editors that write UTF-8 most often leave the mark out; Windows-1252 text with 8-bit
    // characters is hardly ever valid UTF-8. A file with a mark is read by its mark.
    if (!bytes.starts_with("\xEF\xBB\xBF") && !MyFunctions::isAsciiText(bytes) &&
        platform::isValidUtf8(bytes)) {
        result.lines = splitLines(bytes);
        result.encoding.utf8WithoutMark = true;
        return true;
    }
    result.lines = MyFunctions::decodeLines(bytes, &result.encoding.encoding);
    return true;
}

bool writeCommentLines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                       CommentEncoding readIn, std::string* error) {
    if (!readIn.utf8WithoutMark)
        return writeTextLines(file, lines, error, encodingThatHolds(lines, readIn.encoding));
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return writeFileAtomically(file, text, error);
}

bool writeTextFile(const std::filesystem::path& file, std::string_view utf8, std::string* error,
                   TextEncoding encoding) {
    // ASCII text is the same in the ANSI code page: written as it is, without a copy.
    if (encoding == TextEncoding::Ansi && MyFunctions::isAsciiText(utf8))
        return writeFileAtomically(file, utf8, error);
    return writeFileAtomically(file, encodeText(utf8, encoding), error);
}

}  // namespace bom
