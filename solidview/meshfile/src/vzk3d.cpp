/*
 * Builds the leading bytes of .vzk3d and binary STL files, writes .vzk3d files, and parses them
 * back into a part with one vertex and one normal per facet corner. Writing puts a head from the
 * stamp and facet count in front of records that are already in their stored layout. Reading runs
 * one parser over either memory or an open file; both sources offer the same size, read and error
 * calls. Failures come back as an empty optional or false, with a text in error if the caller
 * passed one.
 */
#include "solidview/vzk3d.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "platform/codepage.h"
#include "platform/regular_file.h"
#include "solidview/binary_stl.h"
#include "solidview/facet_buffer.h"

namespace solidview {
namespace {

// The width in the file is sizeof(T), so callers cast to a fixed-width type first. Bytes go out in
// the machine's own order, which matches the little-endian layout only on a little-endian machine.
template <typename T>
void append(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

}  // namespace

std::optional<std::string> vzk3dHead(const Vzk3dStamp& stamp, uint64_t facetCount) {
    // Both numbers are stored as signed 32-bit values, and parse refuses negative ones. 2147483648
    // facets would come back as a negative count, so they get no head at all.
    if (facetCount > static_cast<uint64_t>(kInt32Max) ||
        stamp.material.size() > static_cast<uint64_t>(kInt32Max))
        return std::nullopt;
    std::string head(kVzk3dHeaderSize, '\0');
    // The 24 bytes are the six 4-byte fields around the material text: its length, the facet
    // count, three colour channels and the weight. Their order here must match the order in parse.
    head.reserve(kVzk3dHeaderSize + 24 + stamp.material.size());
    append(head, static_cast<int32_t>(stamp.material.size()));
    head += stamp.material;
    append(head, static_cast<int32_t>(facetCount));
    append(head, stamp.red);
    append(head, stamp.green);
    append(head, stamp.blue);
    append(head, stamp.weight);
    return head;
}

std::optional<std::string> binaryStlHead(uint64_t facetCount) {
    // The count field here is unsigned, so the limit is 4294967295, about twice that of vzk3dHead.
    if (facetCount > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    std::string head(80, '\0');
    append(head, static_cast<uint32_t>(facetCount));
    return head;
}

bool writeFileWhole(const std::filesystem::path& file,
                    std::initializer_list<std::span<const std::byte>> pieces, std::string* error) {
    auto fail = [&](int reason) {
        if (error) *error = file.string() + ": " + std::strerror(reason);
        return false;
    };
    // An existing file is emptied at once. After a later failure the file stays with whatever was
    // written up to then.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(errno);
    for (auto piece : pieces) {
        const std::byte* p = piece.data();
        size_t left = piece.size();
        while (left > 0) {
            // A write may take fewer bytes than asked, so p and left move on by n until the piece
            // is done.
            ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // The reason is saved before close, which may change errno. A write that returns 0
                // sets no errno, so it is reported as a full disk.
                int reason = n < 0 ? errno : ENOSPC;
                ::close(fd);
                return fail(reason);
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    // Some file systems report a failed write only at close, so success is not known before this.
    if (::close(fd) != 0) return fail(errno);
    return true;
}

bool writeVzk3d(const std::filesystem::path& file, const Vzk3dStamp& stamp,
                std::span<const std::byte> facetRecords, std::string* error) {
    // The division drops a remainder, while the whole span is written below. The span must
    // therefore hold whole records for the count to match the data.
    auto head = vzk3dHead(stamp, facetRecords.size() / FacetBuffer::kRecordSize);
    if (!head) {
        if (error) *error = file.string() + ": too many facets or too long a material text";
        return false;
    }
    return writeFileWhole(file, {asBytes(*head), facetRecords}, error);
}

std::string Vzk3dPart::materialUtf8() const {
    return platform::cp1252ToUtf8(stamp.material);
}

std::array<float, 3> Vzk3dPart::displayColour() const {
    // A channel of 255 gives 1.0. Nothing is clamped, so 510 gives 2.0 and a negative channel a
    // negative value.
    return {static_cast<float>(stamp.red / 255.0), static_cast<float>(stamp.green / 255.0),
            static_cast<float>(stamp.blue / 255.0)};
}

namespace {

// A file's bytes as the parser takes them: up to n bytes at an offset, fewer at the end.
struct MemoryBytes {
    std::string_view bytes;
    uint64_t size() const { return bytes.size(); }
    // The count of bytes copied into out; nullopt when they cannot be read.
    std::optional<size_t> read(uint64_t offset, size_t n, char* out) const {
        // This test must come first: past the end, the subtraction below would wrap to a huge
        // count.
        if (offset >= bytes.size()) return 0;
        const size_t got = std::min<size_t>(n, bytes.size() - offset);
        std::memcpy(out, bytes.data() + offset, got);
        return got;
    }
    std::string error() const { return {}; }
};

// The bytes of an open file up to the size it had when it was opened, read as they are needed,
// so that no copy of a large file is held beside the part made from it.
struct FileBytes {
    // Borrowed: the owner must keep it open while this source is in use.
    int fd;
    uint64_t length;
    int failure = 0;
    uint64_t size() const { return length; }
    std::optional<size_t> read(uint64_t offset, size_t n, char* out) {
        if (offset >= length) return 0;
        n = static_cast<size_t>(std::min<uint64_t>(n, length - offset));
        size_t got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd, out + got, n - got, static_cast<off_t>(offset + got));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                failure = errno;
                return std::nullopt;
            }
            if (r == 0) break;  // it became shorter: what is missing stays zero
            got += static_cast<size_t>(r);
        }
        return got;
    }
    std::string error() const { return std::strerror(failure); }
};

// A little-endian value at `offset`; a value that does not lie wholly inside is not read and
// gives zero.
template <typename T, typename Bytes>
std::optional<T> valueAt(Bytes& bytes, uint64_t offset) {
    char raw[sizeof(T)] = {};
    const std::optional<size_t> got = bytes.read(offset, sizeof(T), raw);
    if (!got) return std::nullopt;
    T value{};
    if (*got == sizeof(T)) std::memcpy(&value, raw, sizeof(T));
    return value;
}

template <typename Bytes>
std::optional<Vzk3dPart> parse(Bytes& bytes, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Vzk3dPart> {
        if (error) *error = why;
        return std::nullopt;
    };
    auto unreadable = [&] { return fail(bytes.error()); };
    const uint64_t size = bytes.size();
    // The header is skipped unread.
    uint64_t at = kVzk3dHeaderSize;
    const auto materialLength = valueAt<int32_t>(bytes, at);
    if (!materialLength) return unreadable();
    at += 4;
    if (*materialLength < 0) return fail("negative material text length");
    // Testing at > size first keeps size - at from wrapping. A file too short for the length field
    // reads it as zero and is refused here.
    if (at > size || static_cast<uint64_t>(*materialLength) > size - at)
        return fail("the file ends inside the material text");
    Vzk3dPart part;
    part.stamp.material.resize(static_cast<size_t>(*materialLength));
    if (!bytes.read(at, part.stamp.material.size(), part.stamp.material.data()))
        return unreadable();
    at += static_cast<uint64_t>(*materialLength);

    // Fields beyond the end read as zero, so a file that stops right after the material text is
    // accepted as a part with no facets.
    int32_t fields[5];
    for (int i = 0; i < 5; ++i) {
        const auto field = valueAt<int32_t>(bytes, at + 4 * i);
        if (!field) return unreadable();
        fields[i] = *field;
    }
    const int32_t facetCount = fields[0];
    part.stamp.red = fields[1];
    part.stamp.green = fields[2];
    part.stamp.blue = fields[3];
    std::memcpy(&part.stamp.weight, &fields[4], 4);
    at += 20;
    if (facetCount < 0) return fail("negative facet count");
    const uint64_t facetBytes = size > at ? size - at : 0;
    // Rounded up so that a last record cut short still counts: one byte after two whole records
    // allows a count of three. Checking before the allocation keeps a false count from asking for
    // far more memory than the file justifies.
    const uint64_t facetsInFile =
        (facetBytes + FacetBuffer::kRecordSize - 1) / FacetBuffer::kRecordSize;
    if (static_cast<uint64_t>(facetCount) > facetsInFile)
        return fail("the facet count " + std::to_string(facetCount) +
                    " is more than the file holds");

    const size_t facets = static_cast<size_t>(facetCount);
    try {
        // Nine floats per facet: three corners with three axes each.
        part.vertices.assign(9 * facets, 0.0f);
        part.normals.assign(9 * facets, 0.0f);
    } catch (const std::bad_alloc&) {
        return fail("there is not enough memory for its " + std::to_string(facets) + " facets");
    }
    // Blocks hold whole records, so no record is split between two reads.
    constexpr size_t kBlockFacets = 4096;
    constexpr size_t kRecord = FacetBuffer::kRecordSize;
    std::vector<char> block(kBlockFacets * kRecord);
    for (size_t first = 0; first < facets; first += kBlockFacets) {
        const size_t count = std::min(kBlockFacets, facets - first);
        const std::optional<size_t> got =
            bytes.read(at + first * kRecord, count * kRecord, block.data());
        if (!got) return unreadable();
        // A number that does not lie wholly inside the file stays zero.
        auto number = [&](size_t offset) {
            float value = 0;
            // The limit is got, not the block size, because the block is reused and still holds
            // older records behind it. With 10 bytes read, offset 4 is taken and offset 8 gives
            // zero.
            if (offset + 4 <= *got) std::memcpy(&value, block.data() + offset, 4);
            return value;
        };
        for (size_t k = 0; k < count; ++k) {
            const size_t record = k * kRecord;
            float* vertices = &part.vertices[9 * (first + k)];
            float* normals = &part.normals[9 * (first + k)];
            for (size_t axis = 0; axis < 3; ++axis) {
                const float normal = number(record + 4 * axis);
                // The record has one normal, repeated for each corner. Corner 2, axis 1 reads 28
                // bytes after kVertexOffset and lands in slot 7 of the facet's nine.
                for (size_t corner = 0; corner < 3; ++corner) {
                    normals[3 * corner + axis] = normal;
                    vertices[3 * corner + axis] =
                        number(record + FacetBuffer::kVertexOffset + 12 * corner + 4 * axis);
                }
            }
        }
    }
    return part;
}

// The parse, with an allocation it cannot make (a long material text, the block buffer) refused
// like a broken file.
template <typename Bytes>
std::optional<Vzk3dPart> parseOrRefuse(Bytes& bytes, std::string* error) {
    try {
        return parse(bytes, error);
    } catch (const std::bad_alloc&) {
        if (error) *error = "there is not enough memory to read it";
        return std::nullopt;
    }
}

}  // namespace

std::optional<Vzk3dPart> parseVzk3d(std::string_view bytes, std::string* error) {
    MemoryBytes memory{bytes};
    return parseOrRefuse(memory, error);
}

std::optional<Vzk3dPart> readVzk3d(const std::filesystem::path& file, std::string* error) {
    std::string reason;
    platform::UniqueFd fd = platform::openRegularFile(file, kMaxVzk3dBytes, &reason);
    struct stat info {};
    // fstat runs only on a valid descriptor. Its failure is put into reason, so the test below
    // covers both a failed open and a failed fstat.
    if (fd.fd() >= 0 && ::fstat(fd.fd(), &info) != 0) reason = std::strerror(errno);
    if (fd.fd() < 0 || !reason.empty()) {
        if (error) *error = file.string() + ": " + reason;
        return std::nullopt;
    }
    // The length is fixed here, so bytes added to the file later are ignored. fd stays in scope
    // until parsing is over.
    FileBytes bytes{fd.fd(), static_cast<uint64_t>(info.st_size)};
    auto part = parseOrRefuse(bytes, error);
    if (!part && error) *error = file.string() + ": " + *error;
    return part;
}

}  // namespace solidview
