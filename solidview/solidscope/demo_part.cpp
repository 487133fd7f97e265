// Writes the demo part that Solidscope shows when it is started without a file: a stepped shaft
// with a flange, turned about the z axis, in steel grey.
//
//   make_demo_part OUTPUT.vzk3d

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "solidview/facet_buffer.h"
#include "solidview/vzk3d.h"

namespace {

struct Point {
    double x, y, z;
};

Point minus(Point a, Point b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Scales the cross product of the edges ab and ac to length 1. Corners that run counter-clockwise
// seen from outside give an outward normal. A triangle without area has length 0 and returns the
// zero vector instead of dividing by zero.
Point unitNormal(Point a, Point b, Point c) {
    const Point u = minus(b, a), v = minus(c, a);
    Point n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return length > 0 ? Point{n.x / length, n.y / length, n.z / length} : n;
}

}  // namespace

int main(int argc, char** argv) {
    // The exit code is 2 for wrong usage, 1 when writing failed and 0 on success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_part OUTPUT.vzk3d\n");
        return 2;
    }
    // The profile (radius, height) from the axis at the bottom round to the axis at the top.
    const std::vector<std::pair<double, double>> profile = {
        {0, 0},   {30, 0},  {30, 12},  {80, 12},  {80, 26}, {30, 26},
        {30, 90}, {22, 90}, {22, 130}, {18, 134}, {0, 134}};
    constexpr int kSegments = 48;
    std::vector<std::array<Point, 3>> triangles;
    auto at = [&](size_t i, int k) {
        // The remainder brings k = 48 back to angle 0, so the seam's points equal the first ones
        // exactly; the sine of a full turn would be slightly off zero.
        const double a = 2 * std::numbers::pi * (k % kSegments) / kSegments;
        return Point{profile[i].first * std::cos(a), profile[i].first * std::sin(a),
                     profile[i].second};
    };
    for (size_t i = 0; i + 1 < profile.size(); ++i)
        for (int k = 0; k < kSegments; ++k) {
            // The four corners of one face between two profile points. This order gives outward
            // normals as long as the profile runs from the bottom outside round to the top.
            const Point a = at(i, k), b = at(i, k + 1), c = at(i + 1, k + 1), d = at(i + 1, k);
            // At radius 0 two corners fall together, so the triangle holding both is left out. Of
            // the 10 bands the first and last give one triangle per segment and the others two: 18
            // * 48 = 864.
            if (profile[i].first > 0) triangles.push_back({a, b, c});
            if (profile[i + 1].first > 0) triangles.push_back({a, c, d});
        }

    solidview::FacetBuffer records;
    // The records are made in one go; setTriple then fills them by index.
    records.growTo(triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t) {
        const auto& [a, b, c] = triangles[t];
        const Point n = unitNormal(a, b, c);
        float normal[3] = {float(n.x), float(n.y), float(n.z)};
        records.setTriple(t, solidview::FacetBuffer::kNormalOffset, normal);
        int corner = 0;
        for (const Point& p : {a, b, c}) {
            float xyz[3] = {float(p.x), float(p.y), float(p.z)};
            // Three floats take 12 bytes, so the corners lie 0, 12 and 24 bytes after
            // kVertexOffset.
            records.setTriple(t, solidview::FacetBuffer::kVertexOffset + 12 * corner++, xyz);
        }
    }
    solidview::Vzk3dStamp stamp;
    stamp.material = "S235JR";
    stamp.red = 150;
    stamp.green = 165;
    stamp.blue = 185;
    stamp.weight = 2.85f;
    std::string error;
    if (!solidview::writeVzk3d(argv[1], stamp, records.bytes(), &error)) {
        std::fprintf(stderr, "make_demo_part: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
