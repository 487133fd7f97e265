#pragma once
// Small meshes and pixel helpers for the GL tests.

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "meshview/model/scene.h"
#include "meshview/render/gl_renderer.h"

namespace meshview::testing {

// A square of two triangles in z = `z`, facing +z: triangle 0 below its diagonal from (x0, y0)
// to (x1, y1), triangle 1 above it.
inline cTexturedMeshObject* Square(float x0, float y0, float x1, float y1, float z = 0) {
    auto* object = new cTexturedMeshObject();
    cTexturedMesh* mesh = object->GetModel();
    mesh->AddVertex(x0, y0, z, false, 0);
    mesh->AddVertex(x1, y0, z, false, 0);
    mesh->AddVertex(x1, y1, z, false, 0);
    mesh->AddVertex(x0, y1, z, false, 0);
    mesh->AddTriangle(0, 1, 2);
    mesh->AddTriangle(0, 2, 3);
    mesh->Rebuild();
    return object;
}

// A closed box of sx x sy x sz from (x0, y0, z0), with outward faces.
inline cTexturedMeshObject* Box(float x0, float y0, float z0, float sx, float sy, float sz) {
    auto* object = new cTexturedMeshObject();
    cTexturedMesh* mesh = object->GetModel();
    for (int i = 0; i < 8; ++i)
        mesh->AddVertex(x0 + sx * (i & 1), y0 + sy * ((i >> 1) & 1), z0 + sz * ((i >> 2) & 1),
                        false, 0);
    const uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                  {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        mesh->AddTriangle(f[0], f[1], f[2]);
        mesh->AddTriangle(f[0], f[2], f[3]);
    }
    mesh->Rebuild();
    return object;
}

// A closed cube with outward faces.
inline cTexturedMeshObject* Cube(float x0, float y0, float z0, float size) {
    return Box(x0, y0, z0, size, size, size);
}

// A sphere of `rings` x `segments` quads about the origin.
cTexturedMeshObject* Sphere(float radius, int rings, int segments);

// Distinct colours and a black background, so pixels tell what was drawn.
inline void UseTestColours(cScene& scene, cDecoratorObject& d) {
    scene.GetDecorator().front = scene.GetDecorator().back = {0, 0, 0, 1};
    d.front = {1, 0, 0, 1};
    d.back = {0, 1, 0, 1};
    d.selection = {0, 0, 1, 1};
    d.boundary = {1, 1, 0, 1};
}

enum class eHue { Black, Red, Green, Blue, Yellow, White, Other };

inline eHue HueOf(QColor c) {
    const int r = c.red(), g = c.green(), b = c.blue();
    if (r < 40 && g < 40 && b < 40) return eHue::Black;
    if (r > 200 && g > 200 && b > 200) return eHue::White;
    if (r > 200 && g > 200 && b < 80) return eHue::Yellow;
    if (r > 150 && g < 130 && b < 130) return eHue::Red;
    if (g > 150 && r < 130 && b < 130) return eHue::Green;
    if (b > 150 && r < 130 && g < 130) return eHue::Blue;
    return eHue::Other;
}

// The hues found within `radius` pixels of (x, y).
inline bool HueNear(const QImage& image, QPoint at, eHue hue, int radius = 1) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (image.rect().contains(p) && HueOf(image.pixelColor(p)) == hue) return true;
        }
    return false;
}

// The client pixel (y downwards) where a world point is shown.
inline QPoint PixelOf(cRenderGL& renderer, float x, float y, float z) {
    stVector3 view;
    renderer.WorldToView(view, {x, y, z}, false);
    const stPoint p = renderer.ViewToScreen(view.x, view.y);
    return {p.x, p.y};
}

}  // namespace meshview::testing

namespace meshview::testing {

// "" when both pictures show the same colours, else how many pixels differ, by how much at
// most, and the first differing pixel. Alpha is left out: the frame has no alpha of its own
// (blending leaves traces in the frame buffer's alpha, and read-backs of the cache force it to 1).
inline std::string Difference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return "sizes differ";
    int count = 0, most = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            const int d = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                    std::abs(p.blue() - q.blue())});
            if (d == 0) continue;
            if (count++ == 0) first = {x, y};
            most = std::max(most, d);
        }
    if (count == 0) return "";
    return std::to_string(count) + " pixels differ, by up to " + std::to_string(most) +
           ", the first at (" + std::to_string(first.x()) + ", " + std::to_string(first.y()) +
           "): " + a.pixelColor(first).name().toStdString() + " against " +
           b.pixelColor(first).name().toStdString();
}

// How many depth values differ by more than the 24-bit depth buffer's resolution.
inline size_t DepthsDiffering(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += std::fabs(a[i] - b[i]) > 1e-6f;
    return count;
}

}  // namespace meshview::testing
