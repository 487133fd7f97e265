#pragma once
// Small triangle meshes for the viewer's tests, and .vzk3d files made of them.

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "solidview/facet_buffer.h"
#include "solidview/scope/geometry.h"
#include "solidview/vzk3d.h"

namespace scope_test {

using solidview::scope::Vec3d;
using solidview::scope::Vec3f;

struct Mesh {
    // Three floats per entry, three entries per triangle, as the part holds them.
    std::vector<float> vertices;
    std::vector<float> normals;

    size_t triangles() const { return vertices.size() / 9; }

    // A triangle with the facet normal given.
    void add(Vec3f a, Vec3f b, Vec3f c, Vec3f normal) {
        for (Vec3f v : {a, b, c}) {
            vertices.insert(vertices.end(), {v.x, v.y, v.z});
            normals.insert(normals.end(), {normal.x, normal.y, normal.z});
        }
    }
    // A triangle with the unit normal of its winding.
    void add(Vec3f a, Vec3f b, Vec3f c) {
        const Vec3d n = solidview::scope::normalised(
            solidview::scope::cross(solidview::scope::toDouble(b) - solidview::scope::toDouble(a),
                                    solidview::scope::toDouble(c) - solidview::scope::toDouble(a)));
        add(a, b, c, solidview::scope::toFloat(n));
    }
    void addQuad(Vec3f a, Vec3f b, Vec3f c, Vec3f d) {
        add(a, b, c);
        add(a, c, d);
    }
};

// A closed box from `min` to `max`, two outward-facing triangles per side.
inline Mesh box(Vec3f min, Vec3f max) {
    Mesh m;
    auto p = [&](int x, int y, int z) {
        return Vec3f{x ? max.x : min.x, y ? max.y : min.y, z ? max.z : min.z};
    };
    m.addQuad(p(0, 0, 0), p(0, 1, 0), p(1, 1, 0), p(1, 0, 0));  // bottom
    m.addQuad(p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1));  // top
    m.addQuad(p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1));  // front (y min)
    m.addQuad(p(0, 1, 0), p(0, 1, 1), p(1, 1, 1), p(1, 1, 0));  // back
    m.addQuad(p(0, 0, 0), p(0, 0, 1), p(0, 1, 1), p(0, 1, 0));  // x min
    m.addQuad(p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1));  // x max
    return m;
}

inline Mesh cube(float size) {
    return box({0, 0, 0}, {size, size, size});
}

// A closed cylinder about the z axis: `segments` mantle quads and two caps fanned from their
// centres.
inline Mesh cylinder(int segments, float radius, float height) {
    Mesh m;
    auto rim = [&](int k, float z) {
        const double a = 2 * std::numbers::pi * (k % segments) / segments;
        return Vec3f{static_cast<float>(radius * std::cos(a)),
                     static_cast<float>(radius * std::sin(a)), z};
    };
    for (int k = 0; k < segments; ++k) {
        m.addQuad(rim(k, 0), rim(k + 1, 0), rim(k + 1, height), rim(k, height));
        m.add({0, 0, 0}, rim(k + 1, 0), rim(k, 0));
        m.add({0, 0, height}, rim(k, height), rim(k + 1, height));
    }
    return m;
}

// A closed torus grid of nu x nv quads (as bench/make_stl.py makes them).
inline Mesh torus(int nu, int nv) {
    Mesh m;
    auto at = [&](int i, int j) {
        const double u = 2 * std::numbers::pi * (i % nu) / nu;
        const double v = 2 * std::numbers::pi * (j % nv) / nv;
        const double r = 40.0 + 12.5 * std::cos(v);
        return Vec3f{static_cast<float>(r * std::cos(u)), static_cast<float>(r * std::sin(u)),
                     static_cast<float>(12.5 * std::sin(v))};
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            m.addQuad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    return m;
}

// A sphere grid of nu x nv quads, open at the poles (as bench/make_stl.py makes it).
inline Mesh sphere(int nu, int nv) {
    Mesh m;
    auto at = [&](int i, int j) {
        const double u = 2 * std::numbers::pi * (i % nu) / nu;
        const double v = std::numbers::pi * (j + 0.5) / nv;
        return Vec3f{static_cast<float>(50 * std::sin(v) * std::cos(u)),
                     static_cast<float>(50 * std::sin(v) * std::sin(u)),
                     static_cast<float>(50 * std::cos(v))};
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j + 1 < nv; ++j)
            m.addQuad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    return m;
}

// Writes the mesh as a .vzk3d file with the colour given.
inline void writePart(const std::filesystem::path& file, const Mesh& mesh,
                      std::array<int, 3> rgb = {200, 120, 40}, float weight = 0.5f,
                      const std::string& material = "S235") {
    solidview::FacetBuffer records;
    records.growTo(mesh.triangles());
    for (size_t t = 0; t < mesh.triangles(); ++t) {
        float normal[3] = {mesh.normals[9 * t], mesh.normals[9 * t + 1], mesh.normals[9 * t + 2]};
        records.setTriple(t, solidview::FacetBuffer::kNormalOffset, normal);
        for (size_t i = 0; i < 3; ++i) {
            float corner[3] = {mesh.vertices[9 * t + 3 * i], mesh.vertices[9 * t + 3 * i + 1],
                               mesh.vertices[9 * t + 3 * i + 2]};
            records.setTriple(t, solidview::FacetBuffer::kVertexOffset + 12 * i, corner);
        }
    }
    solidview::Vzk3dStamp stamp;
    stamp.material = material;
    stamp.red = rgb[0];
    stamp.green = rgb[1];
    stamp.blue = rgb[2];
    stamp.weight = weight;
    std::filesystem::create_directories(file.parent_path());
    solidview::writeVzk3d(file, stamp, records.bytes());
}

}  // namespace scope_test
