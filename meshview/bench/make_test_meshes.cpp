// Writes a closed torus of about N triangles in the formats the viewer reads, for the load
// benchmark: torus_binary.stl, torus_ascii.stl, torus.obj and torus.rsm in the given folder.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Point {
    // The 12-byte layout with no padding matters: the STL and RSM writers copy a Point's bytes as
    // three consecutive floats.
    float x, y, z;
};

// Ends the program when the file cannot be opened, so main uses the returned stream without a
// check. The caller closes it.
FILE* Create(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    // A 4 MiB buffer keeps the many small writes from reaching the disk one by one. It must be set
    // before the first write to the stream.
    std::setvbuf(f, nullptr, _IOFBF, 1 << 22);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_test_meshes FOLDER TRIANGLES\n");
        return 2;
    }
    const std::string folder = argv[1];
    const long wanted = std::atol(argv[2]);
    // Each grid cell gives two triangles, so u * v should come near half of the wanted count. For
    // 1000, u is 31, v is 500 / 31 = 16, and 992 triangles result. The minimum of 3 in both
    // directions means at least 18 triangles, even for 0.
    const int u = std::max(3, int(std::sqrt(wanted / 2.0 * 2.0)));  // ring segments
    const int v = std::max(3, int(wanted / 2 / u));                 // tube segments
    const double big = 100.0, small = 30.0;
    std::vector<Point> points(size_t(u) * v);
    for (int i = 0; i < u; ++i) {
        double a = 2 * M_PI * i / u;
        for (int j = 0; j < v; ++j) {
            double b = 2 * M_PI * j / v;
            double r = big + small * std::cos(b);
            points[size_t(i) * v + j] = {float(r * std::cos(a)), float(r * std::sin(a)),
                                         float(small * std::sin(b))};
        }
    }
    std::vector<uint32_t> triangles;
    triangles.reserve(size_t(u) * v * 6);
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            // The modulo joins the last ring and tube segments to the first, which closes the
            // surface without duplicate points. The corners a, b, c, d run around the cell so that
            // both triangles face outwards.
            uint32_t a = i * v + j, b = ((i + 1) % u) * v + j, c = ((i + 1) % u) * v + (j + 1) % v,
                     d = i * v + (j + 1) % v;
            triangles.insert(triangles.end(), {a, b, c, a, c, d});
        }
    const uint32_t count = uint32_t(triangles.size() / 3);

    FILE* f = Create(folder + "/torus_binary.stl");
    char header[80] = "binary torus for the load benchmark";
    std::fwrite(header, 80, 1, f);
    std::fwrite(&count, 4, 1, f);
    for (uint32_t t = 0; t < count; ++t) {
        // The first three floats are the normal, left at zero; the corners follow from index 3.
        float record[12] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            std::memcpy(record + 3 + 3 * k, &points[triangles[3 * t + k]], 12);
        std::fwrite(record, 48, 1, f);
        // The two attribute bytes complete the 50-byte STL record, so 992 triangles give 84 + 992
        // * 50 = 49684 bytes.
        std::fwrite("\0\0", 2, 1, f);
    }
    std::fclose(f);

    f = Create(folder + "/torus_ascii.stl");
    std::fprintf(f, "solid torus\n");
    for (uint32_t t = 0; t < count; ++t) {
        std::fprintf(f, "  facet normal 0 0 0\n    outer loop\n");
        for (int k = 0; k < 3; ++k) {
            const Point& p = points[triangles[3 * t + k]];
            std::fprintf(f, "      vertex %.8e %.8e %.8e\n", p.x, p.y, p.z);
        }
        std::fprintf(f, "    endloop\n  endfacet\n");
    }
    std::fprintf(f, "endsolid torus\n");
    std::fclose(f);

    f = Create(folder + "/torus.obj");
    for (const Point& p : points)
        std::fprintf(f, "v %.8g %.8g %.8g\n", p.x, p.y, p.z);
    // OBJ counts vertices from 1, hence the + 1 on each index.
    for (uint32_t t = 0; t < count; ++t)
        std::fprintf(f, "f %u %u %u\n", triangles[3 * t] + 1, triangles[3 * t + 1] + 1,
                     triangles[3 * t + 2] + 1);
    std::fclose(f);

    f = Create(folder + "/torus.rsm");
    unsigned char rsm[144] = {0x2E, 0xE3, 0x74, 0x71, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    std::fwrite(rsm, 144, 1, f);
    uint64_t n = points.size();
    std::fwrite(&n, 8, 1, f);
    for (const Point& p : points)
        std::fwrite(&p, 12, 1, f);
    // This is the number of triangles, not of indices: 3 * m indices follow, each widened to 64
    // bits.
    uint64_t m = count;
    std::fwrite(&m, 8, 1, f);
    for (uint32_t x : triangles) {
        uint64_t index = x;
        std::fwrite(&index, 8, 1, f);
    }
    std::fclose(f);
    std::printf("triangles=%u vertices=%zu\n", count, points.size());
    return 0;
}
