#pragma once
// The parts of the viewer: a `TCW3D` per loaded .vzk3d file, in an owning part list, with the
// part's own box and the overall bounds of all visible parts that the camera fits to.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "solidview/scope/geometry.h"

namespace solidview::scope {

class TCW3D {
public:
    // An empty part named by its file name without folder.
    explicit TCW3D(std::string name) : name(std::move(name)) {}
    virtual ~TCW3D() = default;

    std::string name;
    // Three floats per entry, three entries per triangle, in file order; every entry of a
    // triangle carries the triangle's facet normal (the file's, unless that is no unit vector).
    std::vector<float> vertices;
    std::vector<float> normals;
    // The drawing order of the entries: 0, 1, 2, ...
    std::vector<uint32_t> indices;
    std::array<float, 3> colour{};  // display colour, 0..1
    bool visible = true;
    // The box corners in the order (minX, minY, minZ), (minX, minY, maxZ), (maxX, minY, maxZ),
    // (maxX, minY, minZ), (maxX, maxY, minZ), (minX, maxY, minZ), (minX, maxY, maxZ),
    // (maxX, maxY, maxZ).
    std::array<Vec3f, 8> corners{};
    // The first entry with the largest x, the first with the smallest x, then y, then z.
    std::array<Vec3f, 6> extremeVertices{};
    Vec3f centre{};
    // Entry index pairs, two per edge, drawn as line lists.
    std::vector<int32_t> featureEdges;
    std::vector<int32_t> openEdges;
    bool showFeatureEdges = true;
    bool showOpenEdges = false;
    // The corners of the drawn section plane (set by the section tool).
    std::array<Vec3f, 4> sectionQuad{};
    int32_t red = 0, green = 0, blue = 0;  // as stored in the file
    float weight = -1.0f;                  // -1.0: none
    std::string material;                  // "-1": none

    size_t entryCount() const { return vertices.size() / 3; }
    Vec3f vertex(size_t entry) const {
        return {vertices[3 * entry], vertices[3 * entry + 1], vertices[3 * entry + 2]};
    }
    Vec3f normal(size_t entry) const {
        return {normals[3 * entry], normals[3 * entry + 1], normals[3 * entry + 2]};
    }
};

// The parts of the view; the list owns them. The current part is the one added last.
class PartList {
public:
    TCW3D& add(std::unique_ptr<TCW3D> part);
    size_t size() const { return parts_.size(); }
    bool empty() const { return parts_.empty(); }
    TCW3D& operator[](size_t index) { return *parts_[index]; }
    const TCW3D& operator[](size_t index) const { return *parts_[index]; }
    TCW3D* current() { return parts_.empty() ? nullptr : parts_.back().get(); }
    const TCW3D* current() const { return parts_.empty() ? nullptr : parts_.back().get(); }
    TCW3D* first() { return parts_.empty() ? nullptr : parts_.front().get(); }

private:
    std::vector<std::unique_ptr<TCW3D>> parts_;
};

// The overall bounds of all visible parts.
struct OverallBounds {
    Vec3f min{}, max{}, centre{};
};

// Reads the .vzk3d file into the part: entries, normals, the stored colour, weight and material.
// A facet whose stored normal is not a unit vector (0 0 0 from many STL writers) gets the normal
// of its corners in their order; the file stays as it is.
// False with the reason in *error when the file cannot be opened or read; the part then keeps
// no data.
bool ReadPartFile(TCW3D& part, const std::filesystem::path& file, std::string* error = nullptr);
// Fills the part's index array with 0, 1, 2, ... for each of its entries.
void BuildIndexArray(TCW3D& part);
// Gives the last part of the list the display colour of `part`'s stored colour (each channel
// divided by 255).
void ApplyPartColor(PartList& parts, const TCW3D& part);
// The part's box, extreme vertices and centre. A part without triangles gets a zero box.
void ComputePartBox(TCW3D& part);
// The overall bounds over the box corners of the visible parts; zero when none is visible.
OverallBounds ComputeBounds(const PartList& parts);

}  // namespace solidview::scope
