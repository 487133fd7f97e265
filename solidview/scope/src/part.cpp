#include "solidview/scope/part.h"

#include <cmath>

#include "solidview/vzk3d.h"

namespace solidview::scope {
namespace {

// The strict extremes of one axis over a list of points, starting from the first point's value
// minus and plus 1, so that among equal extremes the first point wins.
template <typename Points>
void strictExtremes(const Points& points, size_t count, int axis, float& min, float& max,
                    size_t& minAt, size_t& maxAt) {
    max = points(0)[axis] - 1;
    min = points(0)[axis] + 1;
    minAt = maxAt = 0;
    for (size_t i = 0; i < count; ++i) {
        const float v = points(i)[axis];
        if (v > max) {
            max = v;
            maxAt = i;
        }
        if (v < min) {
            min = v;
            minAt = i;
        }
    }
}

Vec3f midway(Vec3f min, Vec3f max) {
    return {min.x - (min.x - max.x) / 2, min.y - (min.y - max.y) / 2, min.z - (min.z - max.z) / 2};
}

// A stored normal this far from unit length was not meant as one (many writers leave 0 0 0).
constexpr double kUnitTolerance = 0.01;

// Gives every triangle whose stored normal is not a unit vector the normal of its corners (in
// their order), so that it is lit, picked and cut like the others. A triangle without area keeps
// what the file gives.
void repairFacetNormals(TCW3D& part) {
    const size_t triangles = part.entryCount() / 3;
    for (size_t t = 0; t < triangles; ++t) {
        const size_t first = 3 * t;
        if (std::abs(length(toDouble(part.normal(first))) - 1) <= kUnitTolerance) continue;
        const Vec3d a = toDouble(part.vertex(first)), b = toDouble(part.vertex(first + 1)),
                    c = toDouble(part.vertex(first + 2));
        const Vec3d n = cross(b - a, c - a);
        if (length(n) == 0) continue;
        const Vec3f unit = toFloat(normalised(n));
        for (size_t entry = first; entry < first + 3; ++entry) {
            part.normals[3 * entry] = unit.x;
            part.normals[3 * entry + 1] = unit.y;
            part.normals[3 * entry + 2] = unit.z;
        }
    }
}

}  // namespace

TCW3D& PartList::add(std::unique_ptr<TCW3D> part) {
    parts_.push_back(std::move(part));
    return *parts_.back();
}

bool ReadPartFile(TCW3D& part, const std::filesystem::path& file, std::string* error) {
    auto read = readVzk3d(file, error);
    if (!read) return false;
    part.vertices = std::move(read->vertices);
    part.normals = std::move(read->normals);
    part.red = read->stamp.red;
    part.green = read->stamp.green;
    part.blue = read->stamp.blue;
    part.weight = read->stamp.weight;
    part.material = read->materialUtf8();
    repairFacetNormals(part);
    return true;
}

void BuildIndexArray(TCW3D& part) {
    part.indices.resize(part.normals.size() / 3);
    for (size_t i = 0; i < part.indices.size(); ++i)
        part.indices[i] = static_cast<uint32_t>(i);
}

void ApplyPartColor(PartList& parts, const TCW3D& part) {
    if (parts.empty()) return;
    parts[parts.size() - 1].colour = {static_cast<float>(part.red / 255.0),
                                      static_cast<float>(part.green / 255.0),
                                      static_cast<float>(part.blue / 255.0)};
}

void ComputePartBox(TCW3D& part) {
    const size_t count = part.entryCount();
    if (count == 0) {
        // Nothing to measure: the box, its extremes and its centre are all at the origin.
        part.corners = {};
        part.extremeVertices = {};
        part.centre = {};
        return;
    }
    auto vertexAt = [&](size_t i) { return part.vertex(i); };
    Vec3f min, max;
    float* mins[3] = {&min.x, &min.y, &min.z};
    float* maxs[3] = {&max.x, &max.y, &max.z};
    for (int axis = 0; axis < 3; ++axis) {
        size_t minAt = 0, maxAt = 0;
        strictExtremes(vertexAt, count, axis, *mins[axis], *maxs[axis], minAt, maxAt);
        part.extremeVertices[2 * axis] = part.vertex(maxAt);
        part.extremeVertices[2 * axis + 1] = part.vertex(minAt);
    }
    part.corners = {Vec3f{min.x, min.y, min.z}, Vec3f{min.x, min.y, max.z},
                    Vec3f{max.x, min.y, max.z}, Vec3f{max.x, min.y, min.z},
                    Vec3f{max.x, max.y, min.z}, Vec3f{min.x, max.y, min.z},
                    Vec3f{min.x, max.y, max.z}, Vec3f{max.x, max.y, max.z}};
    part.centre = midway(min, max);
}

OverallBounds ComputeBounds(const PartList& parts) {
    std::vector<Vec3f> corners;
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].visible)
            corners.insert(corners.end(), parts[i].corners.begin(), parts[i].corners.end());
    OverallBounds bounds;
    if (corners.empty()) return bounds;
    auto cornerAt = [&](size_t i) { return corners[i]; };
    float* mins[3] = {&bounds.min.x, &bounds.min.y, &bounds.min.z};
    float* maxs[3] = {&bounds.max.x, &bounds.max.y, &bounds.max.z};
    for (int axis = 0; axis < 3; ++axis) {
        size_t minAt = 0, maxAt = 0;
        strictExtremes(cornerAt, corners.size(), axis, *mins[axis], *maxs[axis], minAt, maxAt);
    }
    bounds.centre = midway(bounds.min, bounds.max);
    return bounds;
}

}  // namespace solidview::scope
