#include "solidview/vzk3d.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/codepage.h"
#include "platform/regular_file.h"
#include "solidview/binary_stl.h"
#include "solidview/facet_buffer.h"

namespace solidview {
namespace {

template <typename T>
void append(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Reads a little-endian value at `offset`; a value that does not lie wholly inside is not read
// and gives zero.
template <typename T>
T readAt(std::string_view bytes, size_t offset) {
    T value{};
    if (offset <= bytes.size() && bytes.size() - offset >= sizeof(T))
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

}  // namespace

std::optional<std::string> vzk3dHead(const Vzk3dStamp& stamp, uint64_t facetCount) {
    if (facetCount > static_cast<uint64_t>(kInt32Max) ||
        stamp.material.size() > static_cast<uint64_t>(kInt32Max))
        return std::nullopt;
    std::string head(kVzk3dHeaderSize, '\0');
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
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail(errno);
    for (auto piece : pieces) {
        const std::byte* p = piece.data();
        size_t left = piece.size();
        while (left > 0) {
            ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                int reason = n < 0 ? errno : ENOSPC;
                ::close(fd);
                return fail(reason);
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    if (::close(fd) != 0) return fail(errno);
    return true;
}

bool writeVzk3d(const std::filesystem::path& file, const Vzk3dStamp& stamp,
                std::span<const std::byte> facetRecords, std::string* error) {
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
    return {static_cast<float>(stamp.red / 255.0), static_cast<float>(stamp.green / 255.0),
            static_cast<float>(stamp.blue / 255.0)};
}

std::optional<Vzk3dPart> parseVzk3d(std::string_view bytes, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Vzk3dPart> {
        if (error) *error = why;
        return std::nullopt;
    };
    // The header is skipped unread.
    size_t at = kVzk3dHeaderSize;
    auto materialLength = readAt<int32_t>(bytes, at);
    at += 4;
    if (materialLength < 0) return fail("negative material text length");
    if (at > bytes.size() || static_cast<size_t>(materialLength) > bytes.size() - at)
        return fail("the file ends inside the material text");
    Vzk3dPart part;
    part.stamp.material.assign(bytes.substr(at, static_cast<size_t>(materialLength)));
    at += static_cast<size_t>(materialLength);

    auto facetCount = readAt<int32_t>(bytes, at);
    part.stamp.red = readAt<int32_t>(bytes, at + 4);
    part.stamp.green = readAt<int32_t>(bytes, at + 8);
    part.stamp.blue = readAt<int32_t>(bytes, at + 12);
    part.stamp.weight = readAt<float>(bytes, at + 16);
    at += 20;
    if (facetCount < 0) return fail("negative facet count");
    size_t facetBytes = bytes.size() > at ? bytes.size() - at : 0;
    size_t facetsInFile = (facetBytes + FacetBuffer::kRecordSize - 1) / FacetBuffer::kRecordSize;
    if (static_cast<size_t>(facetCount) > facetsInFile)
        return fail("the facet count " + std::to_string(facetCount) +
                    " is more than the file holds");

    size_t entries = 3 * static_cast<size_t>(facetCount);
    part.vertices.assign(3 * entries, 0.0f);
    part.normals.assign(3 * entries, 0.0f);
    for (size_t k = 0; k < static_cast<size_t>(facetCount); ++k) {
        size_t record = at + k * FacetBuffer::kRecordSize;
        for (size_t axis = 0; axis < 3; ++axis) {
            float normal = readAt<float>(bytes, record + 4 * axis);
            for (size_t corner = 0; corner < 3; ++corner) {
                part.normals[9 * k + 3 * corner + axis] = normal;
                part.vertices[9 * k + 3 * corner + axis] = readAt<float>(
                    bytes, record + FacetBuffer::kVertexOffset + 12 * corner + 4 * axis);
            }
        }
    }
    return part;
}

std::optional<Vzk3dPart> readVzk3d(const std::filesystem::path& file, std::string* error) {
    std::string bytes, reason;
    if (!platform::readRegularFile(file, kMaxVzk3dBytes, bytes, &reason)) {
        if (error) *error = file.string() + ": " + reason;
        return std::nullopt;
    }
    auto part = parseVzk3d(bytes, error);
    if (!part && error) *error = file.string() + ": " + *error;
    return part;
}

}  // namespace solidview
