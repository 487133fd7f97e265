#include "solidview/ascii_stl.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/codepage.h"
#include "platform/message_text.h"
#include "platform/regular_file.h"

namespace solidview {
namespace {

constexpr std::string_view kVertex = "vertex";
constexpr std::string_view kNormal = "normal";
constexpr const char* kNoMemory = "there is not enough memory for its facets";
// The keyword and one separator come before the numbers.
constexpr size_t kFieldsOffset = 7;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

const char* skipBlanks(const char* p, const char* end) {
    while (p < end && isBlank(*p))
        ++p;
    return p;
}

const char* find(const char* begin, const char* end, std::string_view word) {
    return static_cast<const char*>(::memmem(begin, end - begin, word.data(), word.size()));
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// The quick way for the numbers STL files are made of ("-1.234567e+01", "52.498910"): up to 19
// digits and a power of ten up to 22, which a double holds exactly, so one multiplication or
// division rounds correctly. Rounding that double to float is exact too unless it lies on a
// midpoint between two floats. Everything else (and that case) returns nullptr, and from_chars
// decides; where this returns a value, it is the one from_chars gives. At most 2^53 * 10^22, such
// a number always lies within the float range.
template <bool kChecked>
const char* parseCommonNumberImpl(const char* p, const char* end, float& value) {
    // Unchecked, the loops stop at 20 digits and 4 exponent digits, so they never read more than
    // 32 bytes: the caller makes sure that many are there.
    auto more = [&](const char* q) { return !kChecked || q < end; };
    bool negative = false;
    if (more(p) && (*p == '-' || *p == '+')) negative = *p++ == '-';
    uint64_t mantissa = 0;
    int digits = 0;
    int exponent = 0;
    for (; more(p) && isDigit(*p) && digits < 20; ++p, ++digits)
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    if (more(p) && *p == '.')
        for (++p; more(p) && isDigit(*p) && digits < 20; ++p, ++digits, --exponent)
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    if (digits == 0 || digits > 19) return nullptr;
    if (more(p) && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (more(p) && (*p == '-' || *p == '+')) negativeExponent = *p++ == '-';
        if (!more(p) || !isDigit(*p)) return nullptr;
        int power = 0;
        for (int n = 0; more(p) && isDigit(*p); ++p, ++n) {
            if (n == 4) return nullptr;
            power = power * 10 + (*p - '0');
        }
        exponent += negativeExponent ? -power : power;
    }
    if (mantissa > (uint64_t{1} << 53) || exponent < -22 || exponent > 22) return nullptr;
    double exact = static_cast<double>(mantissa);
    exact = exponent < 0 ? exact / kPowersOfTen[-exponent] : exact * kPowersOfTen[exponent];
    uint64_t bits;
    std::memcpy(&bits, &exact, sizeof bits);
    if ((bits & 0x1FFFFFFF) == 0x10000000) return nullptr;  // on a float midpoint
    auto single = static_cast<float>(exact);
    value = negative ? -single : single;
    return p;
}

const char* parseCommonNumber(const char* p, const char* end, float& value) {
    return end - p >= 32 ? parseCommonNumberImpl<false>(p, end, value)
                         : parseCommonNumberImpl<true>(p, end, value);
}

// One whole field. The quick way first; from_chars decides the rest, but it would also take
// "nan", "inf" and "infinity", and a decimal number starts with a digit or a point after its sign.
FieldProblem parseField(const char* begin, const char* end, float& value) {
    if (parseCommonNumber(begin, end, value) == end) return FieldProblem::None;
    const char* start = begin;
    if (start < end && *start == '+') ++start;  // from_chars takes only "-"
    const char* digits = start == begin && start < end && *start == '-' ? start + 1 : start;
    if (digits == end || !(isDigit(*digits) || *digits == '.')) return FieldProblem::NotDecimal;
    auto [next, ec] = std::from_chars(start, end, value);
    if (ec == std::errc::invalid_argument || next != end) return FieldProblem::NotDecimal;
    if (ec == std::errc::result_out_of_range) {
        // Parsed in full precision to tell the two sides apart: a number too small for a float
        // becomes 0 (or a subnormal) as a cast of a long number would give it; one too large
        // cannot be stored.
        static locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
        std::string copy(start, end);
        double wide = ::strtod_l(copy.c_str(), nullptr, cLocale);
        if (!(std::fabs(wide) < 1)) return FieldProblem::OutOfRange;
        value = static_cast<float>(wide);
    }
    return FieldProblem::None;
}

// The three fields of a vertex or normal line, from `fields` to the end of the line. The first two
// run up to the next blank, the third is the rest of the line; blanks around them are ignored.
// On failure *failed is the offending field (empty when a field is missing) and *problem why.
bool parseFields(const char* fields, const char* end, float (&xyz)[3], std::string_view* failed,
                 FieldProblem* problem) {
    const char* p = fields;
    for (int i = 0; i < 3; ++i) {
        p = skipBlanks(p, end);
        const char* fieldEnd = p;
        while (fieldEnd < end && !isBlank(*fieldEnd))
            ++fieldEnd;
        if (i == 2) {
            fieldEnd = end;
            while (fieldEnd > p && isBlank(fieldEnd[-1]))
                --fieldEnd;
        }
        if (p == fieldEnd) {
            *failed = {};
            return false;
        }
        *problem = parseField(p, fieldEnd, xyz[i]);
        if (*problem != FieldProblem::None) {
            *failed = {p, static_cast<size_t>(fieldEnd - p)};
            return false;
        }
        p = fieldEnd;
    }
    return true;
}

struct Line {
    const char* begin;
    const char* end;
    const char* next;
};

// Lines end at LF, CR or CR LF, as text files from any system do.
Line nextLine(const char* p, const char* end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
    if (!lf) lf = end;
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', lf - p));
    if (cr) return {p, cr, (cr + 1 < end && cr[1] == '\n') ? cr + 2 : cr + 1};
    return {p, lf, lf < end ? lf + 1 : end};
}

// Where the keyword of a vertex line is, or nullptr. Most vertex lines start with it.
const char* vertexKeyword(const Line& line) {
    const char* s = skipBlanks(line.begin, line.end);
    if (static_cast<size_t>(line.end - s) >= kVertex.size() &&
        std::memcmp(s, kVertex.data(), kVertex.size()) == 0)
        return s;
    return find(s, line.end, kVertex);
}

const char* fieldsStart(const char* keyword, const char* lineEnd) {
    return lineEnd - keyword > static_cast<ptrdiff_t>(kFieldsOffset) ? keyword + kFieldsOffset
                                                                     : lineEnd;
}

bool startsWith(const char* p, const char* end, std::string_view word) {
    return static_cast<size_t>(end - p) >= word.size() &&
           std::memcmp(p, word.data(), word.size()) == 0;
}

// After the last field: blanks up to the end of the line. Gives the start of the next line, or
// nullptr when anything else follows.
const char* quickLineEnd(const char* p, const char* end) {
    p = skipBlanks(p, end);
    if (p == end) return p;
    if (*p == '\n') return p + 1;
    if (*p == '\r') return (p + 1 < end && p[1] == '\n') ? p + 2 : p + 1;
    return nullptr;
}

// Three blank-separated numbers of the common form and the end of the line.
const char* quickFields(const char* p, const char* end, float (&xyz)[3]) {
    for (int i = 0; i < 3; ++i) {
        p = skipBlanks(p, end);
        p = parseCommonNumber(p, end, xyz[i]);
        if (!p || (i < 2 && (p == end || !isBlank(*p)))) return nullptr;
    }
    return quickLineEnd(p, end);
}

enum class QuickKind { Vertex, Normal, Other };

// The lines a well-formed STL file consists of, recognised as a whole in one go: a vertex line
// (it starts with the keyword, so that is its first "vertex"), a "facet normal" line, and the
// lines "outer loop", "endloop" and "endfacet". Such a line holds no other keyword. Gives the
// start of the next line, or nullptr for any other line, which then takes the general way.
const char* quickLine(const char* p, const char* end, QuickKind& kind, float (&xyz)[3]) {
    p = skipBlanks(p, end);
    if (startsWith(p, end, "vertex") && p + 6 < end && isBlank(p[6])) {
        kind = QuickKind::Vertex;
        return quickFields(p + kFieldsOffset, end, xyz);
    }
    if (startsWith(p, end, "facet normal") && p + 12 < end && isBlank(p[12])) {
        kind = QuickKind::Normal;
        return quickFields(p + 6 + kFieldsOffset, end, xyz);
    }
    kind = QuickKind::Other;
    for (std::string_view word : {"outer loop", "endloop", "endfacet"})
        if (startsWith(p, end, word)) return quickLineEnd(p + word.size(), end);
    return nullptr;
}

size_t lineNumberAt(std::string_view text, const char* at) {
    size_t number = 1;
    for (const char* p = text.data(); p < at;) {
        Line line = nextLine(p, text.data() + text.size());
        if (line.next > at) break;
        p = line.next;
        ++number;
    }
    return number;
}

size_t countVertexLines(const char* p, const char* end) {
    size_t count = 0;
    while (p < end) {
        Line line = nextLine(p, end);
        if (vertexKeyword(line)) ++count;
        p = line.next;
    }
    return count;
}

}  // namespace

namespace {

// What one stretch of whole lines holds: its vertex and normal triples in order, and where it
// stopped at a number field that does not parse.
struct Chunk {
    const char* begin = nullptr;
    const char* end = nullptr;
    std::vector<float> vertices;
    std::vector<float> normals;
    const char* failedLine = nullptr;
    const char* failedLineEnd = nullptr;
    bool failedVertex = false;
    std::string failure;
    bool outOfMemory = false;  // the failure: its triples could not be held

    // Takes the lines of `part`, keeping the buffers.
    void start(const Chunk& part) {
        begin = part.begin;
        end = part.end;
        vertices.clear();
        normals.clear();
        failedLine = failedLineEnd = nullptr;
        failure.clear();
        outOfMemory = false;
    }

    // Parses the lines; memory that runs out fails the chunk from its first line on.
    void parseGuarded() {
        try {
            parse();
        } catch (const std::bad_alloc&) {
            std::vector<float>().swap(vertices);
            std::vector<float>().swap(normals);
            failedLine = failedLineEnd = begin;
            failedVertex = false;
            failure = kNoMemory;
            outOfMemory = true;
        }
    }

    void add(std::vector<float>& to, const float (&xyz)[3]) { to.insert(to.end(), xyz, xyz + 3); }

    void parse() {
        for (const char* p = begin; p < end;) {
            float xyz[3];
            QuickKind kind;
            if (const char* next = quickLine(p, end, kind, xyz)) {
                if (kind == QuickKind::Vertex) add(vertices, xyz);
                if (kind == QuickKind::Normal) add(normals, xyz);
                p = next;
                continue;
            }
            Line line = nextLine(p, end);
            p = line.next;
            const char* keyword = vertexKeyword(line);
            bool vertex = keyword != nullptr;
            if (!vertex) keyword = find(line.begin, line.end, kNormal);
            if (!keyword) continue;

            std::string_view failed;
            FieldProblem problem;
            if (!parseFields(fieldsStart(keyword, line.end), line.end, xyz, &failed, &problem)) {
                failedLine = line.begin;
                failedLineEnd = line.next;
                failedVertex = vertex;
                failure = failed.empty() ? std::string(vertex ? "the vertex" : "the normal") +
                                               " line has fewer than three numbers"
                                         : fieldProblemMessage(failed, problem);
                return;
            }
            add(vertex ? vertices : normals, xyz);
        }
    }
};

// Cuts the text into chunks of whole lines (after a line feed; a carriage return before it stays
// in the earlier chunk).
std::vector<Chunk> cutIntoChunks(std::string_view text, size_t chunkSize) {
    std::vector<Chunk> chunks;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* cut = end;
        if (static_cast<size_t>(end - p) > chunkSize) {
            const char* lf =
                static_cast<const char*>(std::memchr(p + chunkSize, '\n', end - p - chunkSize));
            cut = lf ? lf + 1 : end;
        }
        chunks.emplace_back();
        chunks.back().begin = p;
        chunks.back().end = cut;
        p = cut;
    }
    return chunks;
}

// Writes a chunk's triples into facet records that exist already: its vertices from vertex
// line `vertexBase` on, its normals from normal line `normalBase` on (those at or beyond
// `facetLimit` are dropped: no facet can have them).
void place(FacetBuffer& facets, const Chunk& chunk, size_t vertexBase, size_t normalBase,
           size_t facetLimit) {
    size_t vertexCount = chunk.vertices.size() / 3;
    for (size_t i = 0, line = vertexBase; i < vertexCount; ++i, ++line) {
        const float(&xyz)[3] = *reinterpret_cast<const float(*)[3]>(&chunk.vertices[3 * i]);
        facets.setTriple(line / 3, FacetBuffer::kVertexOffset + 12 * (line % 3), xyz);
    }
    size_t normalCount =
        std::min(chunk.normals.size() / 3, normalBase < facetLimit ? facetLimit - normalBase : 0);
    for (size_t i = 0; i < normalCount; ++i) {
        const float(&xyz)[3] = *reinterpret_cast<const float(*)[3]>(&chunk.normals[3 * i]);
        facets.setTriple(normalBase + i, FacetBuffer::kNormalOffset, xyz);
    }
}

// Places a chunk after those placed before it, making its records first.
void append(AsciiStlMesh& mesh, const Chunk& chunk) {
    size_t vertexCount = chunk.vertices.size() / 3;
    size_t normalCount = chunk.normals.size() / 3;
    size_t needed = std::max(vertexCount ? (mesh.vertexLines + vertexCount - 1) / 3 + 1 : 0,
                             mesh.normalLines + normalCount);
    if (needed > mesh.facets.size()) mesh.facets.growTo(needed);
    place(mesh.facets, chunk, mesh.vertexLines, mesh.normalLines, SIZE_MAX);
    mesh.vertexLines += vertexCount;
    mesh.normalLines += normalCount;
}

}  // namespace

namespace {

// Helper threads each take the next chunk, parse it and write its facets straight into their
// final records: where a chunk's lines go follows from the line counts of the chunks before it,
// which the threads publish as soon as they have parsed them. Every record lies below an upper
// bound known from the text's length (a vertex line that parses has at least 12 characters and
// a line end), so the buffer is made that large in address space up front and never moves; only
// the pages written are ever backed by memory.
class ParallelParse {
public:
    struct Counts {
        size_t vertices = 0;
        size_t normals = 0;
        bool parsed = false;
        bool failed = false;
    };

    ParallelParse(const std::vector<Chunk>& chunks, FacetBuffer& facets, size_t facetLimit)
        : chunks_(chunks), facets_(facets), facetLimit_(facetLimit), counts_(chunks.size()) {}

    // Runs `threads` workers (this thread one of them) until every chunk is parsed or one failed.
    // Gives the counts of every chunk; the earliest failed chunk parsed goes into `failure`.
    std::vector<Counts> run(unsigned threads, Chunk& failure) {
        std::vector<std::thread> helpers;
        std::vector<Chunk> workers(threads);
        helpers.reserve(threads);
        for (unsigned i = 1; i < threads; ++i) {
            // Without the memory for another thread's stack, the threads there are do the work.
            try {
                helpers.emplace_back([this, &workers, i] { work(workers[i]); });
            } catch (const std::system_error&) {
                break;
            }
        }
        work(workers[0]);
        for (auto& helper : helpers)
            helper.join();
        for (auto& worker : workers)
            if (worker.failedLine &&
                (!failure.failedLine || worker.failedLine < failure.failedLine))
                failure = std::move(worker);
        return counts_;
    }

private:
    void work(Chunk& chunk) {
        for (;;) {
            // A chunk once taken is always parsed, so that every chunk before a failed one is.
            if (stopped_.load()) return;
            size_t index = next_.fetch_add(1);
            if (index >= chunks_.size()) return;
            chunk.start(chunks_[index]);
            chunk.parseGuarded();
            size_t vertexBase = 0, normalBase = 0;
            {
                std::unique_lock lock(mutex_);
                counts_[index] = {chunk.vertices.size() / 3, chunk.normals.size() / 3, true,
                                  chunk.failedLine != nullptr};
                changed_.notify_all();
                if (chunk.failedLine) {
                    stopped_ = true;  // the chunks after it no longer matter
                    return;
                }
                changed_.wait(lock, [&] { return stopped_.load() || known(index); });
                if (stopped_.load()) return;
                for (size_t k = 0; k < index; ++k) {
                    vertexBase += counts_[k].vertices;
                    normalBase += counts_[k].normals;
                }
            }
            place(facets_, chunk, vertexBase, normalBase, facetLimit_);
        }
    }

    // Whether every chunk before `index` is parsed (mutex held).
    bool known(size_t index) {
        while (knownUpTo_ < index && counts_[knownUpTo_].parsed)
            ++knownUpTo_;
        return knownUpTo_ >= index;
    }

    const std::vector<Chunk>& chunks_;
    FacetBuffer& facets_;
    size_t facetLimit_;
    std::vector<Counts> counts_;
    size_t knownUpTo_ = 0;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
};

void reportFailure(AsciiStlResult& result, std::string_view text, const Chunk& chunk,
                   size_t vertexLinesBefore) {
    // The vertex lines are still counted to the end: a text with fewer than three of them has
    // no facet, whatever its numbers.
    result.error =
        AsciiStlError{chunk.outOfMemory ? 0 : lineNumberAt(text, chunk.failedLine), chunk.failure};
    result.mesh.vertexLines = vertexLinesBefore + chunk.vertices.size() / 3 +
                              (chunk.failedVertex ? 1 : 0) +
                              countVertexLines(chunk.failedLineEnd, text.data() + text.size());
    result.mesh.facets = FacetBuffer();
}

}  // namespace

namespace {

AsciiStlResult parseUnguarded(std::string_view text, unsigned threads) {
    if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    constexpr size_t kChunkSize = 2 << 20;
    std::vector<Chunk> chunks = cutIntoChunks(text, kChunkSize);
    AsciiStlResult result;
    AsciiStlMesh& mesh = result.mesh;

    if (threads < 2 || chunks.size() < 2) {
        Chunk chunk;
        for (const Chunk& part : chunks) {
            chunk.start(part);
            chunk.parse();
            if (chunk.failedLine) {
                reportFailure(result, text, chunk, mesh.vertexLines);
                return result;
            }
            append(mesh, chunk);
        }
    } else {
        size_t facetLimit = (text.size() + 1) / 39 + 1;
        mesh.facets.reserve(facetLimit);
        Chunk failure;
        auto counts = ParallelParse(chunks, mesh.facets, facetLimit)
                          .run(std::min<size_t>(threads, chunks.size()), failure);
        size_t vertexLines = 0;
        for (const auto& count : counts) {
            if (count.failed) {
                reportFailure(result, text, failure, vertexLines);
                return result;
            }
            vertexLines += count.vertices;
            mesh.normalLines += count.normals;
        }
        mesh.vertexLines = vertexLines;
        mesh.facets.growTo(std::min(facetLimit, std::max((vertexLines + 2) / 3, mesh.normalLines)));
    }
    // Normals of facets that never got their three vertices are dropped with them.
    mesh.facets.truncate(mesh.vertexLines / 3);
    return result;
}

}  // namespace

AsciiStlResult parseAsciiStl(std::string_view text, unsigned threads) {
    try {
        return parseUnguarded(text, threads);
    } catch (const std::bad_alloc&) {
        AsciiStlResult result;
        result.error = AsciiStlError{0, kNoMemory};
        result.mesh.vertexLines = countVertexLines(text.data(), text.data() + text.size());
        return result;
    }
}

FieldProblem parseDecimalField(std::string_view field, float& value) {
    return parseField(field.data(), field.data() + field.size(), value);
}

std::string fieldProblemMessage(std::string_view field, FieldProblem problem) {
    return platform::quotedForMessage(field) + (problem == FieldProblem::OutOfRange
                                                    ? " is outside the floating point range"
                                                    : " is not a valid floating point value");
}

namespace {

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / 2);
    auto unit = [&](size_t i) -> char16_t {
        auto hi = static_cast<unsigned char>(bytes[i + (bigEndian ? 0 : 1)]);
        auto lo = static_cast<unsigned char>(bytes[i + (bigEndian ? 1 : 0)]);
        return static_cast<char16_t>(hi << 8 | lo);
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;  // a lone surrogate
        platform::appendUtf8(out, c);
    }
    return out;
}

bool readWhole(int fd, size_t size, std::string& out) {
    out.resize(size);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, out.data() + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<StlText> StlText::load(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<StlText> {
        if (error) *error = file.string() + ": " + why;
        return std::nullopt;
    };
    std::string reason;
    const int fd = platform::openRegularFile(file, kMaxBytes, &reason).release();
    if (fd < 0) return fail(reason);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int saved = errno;
        ::close(fd);
        return fail(std::strerror(saved));
    }
    StlText loaded;
    auto size = static_cast<size_t>(info.st_size);
    if (size > 0) {
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (mapped != MAP_FAILED) {
            ::madvise(mapped, size, MADV_SEQUENTIAL);
            loaded.mapped_ = mapped;
            loaded.mappedSize_ = size;
        } else if (!readWhole(fd, size, loaded.owned_)) {
            int reason = errno ? errno : EIO;
            ::close(fd);
            return fail(std::strerror(reason));
        }
    }
    ::close(fd);

    std::string_view text = loaded.text();
    if (text.starts_with("\xEF\xBB\xBF")) {
        loaded.skip_ = 3;
    } else if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        std::string decoded = utf16ToUtf8(text.substr(2), text[0] == '\xFE');
        loaded.release();
        loaded.owned_ = std::move(decoded);
    }
    return loaded;
}

std::string_view StlText::text() const {
    std::string_view whole =
        mapped_ ? std::string_view(static_cast<const char*>(mapped_), mappedSize_) : owned_;
    return whole.substr(std::min(skip_, whole.size()));
}

StlText::StlText(StlText&& other) noexcept
    : mapped_(std::exchange(other.mapped_, nullptr)),
      mappedSize_(std::exchange(other.mappedSize_, 0)),
      owned_(std::move(other.owned_)),
      skip_(std::exchange(other.skip_, 0)) {}

StlText& StlText::operator=(StlText&& other) noexcept {
    if (this != &other) {
        release();
        mapped_ = std::exchange(other.mapped_, nullptr);
        mappedSize_ = std::exchange(other.mappedSize_, 0);
        owned_ = std::move(other.owned_);
        skip_ = std::exchange(other.skip_, 0);
    }
    return *this;
}

StlText::~StlText() {
    release();
}

void StlText::release() {
    if (mapped_) ::munmap(mapped_, mappedSize_);
    mapped_ = nullptr;
    mappedSize_ = 0;
    std::string().swap(owned_);
    skip_ = 0;
}

}  // namespace solidview
