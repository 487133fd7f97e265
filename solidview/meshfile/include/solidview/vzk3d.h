#pragma once
// The .vzk3d part mesh: an 80-byte zero header, the material text (int32 length L and L bytes in
// Windows-1252), the facet count N, red, green and blue (int32), the weight (float32), then N
// facet records of 50 bytes (see facet_buffer.h). Everything little-endian, no padding; a file
// has 104 + L + 50 * N bytes. There is no magic number: the extension alone marks the format.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace solidview {

constexpr size_t kVzk3dHeaderSize = 80;

// What the converter stamps into a part besides its facets.
struct Vzk3dStamp {
    std::string material;  // Windows-1252 bytes
    int32_t red = 255;
    int32_t green = 255;
    int32_t blue = 255;
    float weight = 0.0f;
};

// Everything up to the first facet record, for `facetCount` facets. nullopt when the count or the
// material length does not fit the format's int32 fields.
std::optional<std::string> vzk3dHead(const Vzk3dStamp& stamp, uint64_t facetCount);

// Writes a whole file (created, or emptied when it exists) from the stamp and the facet records.
bool writeVzk3d(const std::filesystem::path& file, const Vzk3dStamp& stamp,
                std::span<const std::byte> facetRecords, std::string* error = nullptr);

struct Vzk3dPart {
    Vzk3dStamp stamp;
    // Three floats per entry and three entries per facet; every entry of a facet carries the
    // facet's normal.
    std::vector<float> vertices;
    std::vector<float> normals;

    size_t facetCount() const { return vertices.size() / 9; }
    std::string materialUtf8() const;
    // The display colour: each channel divided by 255.
    std::array<float, 3> displayColour() const;
};

// Reads a part from the bytes of a file. A file cut short inside the facets loads, with what is
// missing left at zero. Refused, without sizing anything for them: a negative L or N, a material
// text longer than the file, and an N for more facets than the file holds at least in part. A
// part whose arrays cannot be had is refused too ("there is not enough memory for its N
// facets").
std::optional<Vzk3dPart> parseVzk3d(std::string_view bytes, std::string* error = nullptr);

// A part file is read only when it is a regular file of at most this size: 2 GiB are some 43
// million facets, more than any part of an assembly export, which the viewer could hardly draw.
// A folder, FIFO or device under the name is refused without waiting or reading. The file is read
// as the part is filled, not copied whole first; the reason of a refusal names the file.
inline constexpr uint64_t kMaxVzk3dBytes = uint64_t(2) << 30;
std::optional<Vzk3dPart> readVzk3d(const std::filesystem::path& file, std::string* error = nullptr);

// Writes a file whole from its pieces, in order; on failure the reason is in *error.
bool writeFileWhole(const std::filesystem::path& file,
                    std::initializer_list<std::span<const std::byte>> pieces,
                    std::string* error = nullptr);

inline std::span<const std::byte> asBytes(std::string_view text) {
    return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

}  // namespace solidview
