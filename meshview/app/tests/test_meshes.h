/*
 * Both builders give the same eight corners and twelve triangles in the same order, the STL
 * counting corners from 0 and the OBJ from 1.
 */
#pragma once
// Small mesh files for the viewer's tests: a binary STL box (above the readers' 300-byte floor)
// and the same box as Wavefront OBJ.

#include <cstdint>
#include <cstring>
#include <string>

namespace meshview::testing {

inline std::string BinaryStlBox(float size = 10.0f) {
    // Bits 0, 1 and 2 of a corner's index put x, y and z at size: corner 5 (binary 101) is {size,
    // 0, size}.
    const float p[8][3] = {{0, 0, 0},    {size, 0, 0},    {0, size, 0},    {size, size, 0},
                           {0, 0, size}, {size, 0, size}, {0, size, size}, {size, size, size}};
    const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                              {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    std::string bytes(80, ' ');
    const uint32_t count = 12;
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    for (const auto& face : faces) {
        // The first three floats, the facet normal, stay zero.
        float record[12] = {};
        for (int corner = 0; corner < 3; ++corner)
            std::memcpy(&record[3 + 3 * corner], p[face[corner]], sizeof(float) * 3);
        bytes.append(reinterpret_cast<const char*>(record), sizeof record);
        // The attribute bytes make each record 50 bytes, the file 80 + 4 + 12 * 50 = 684.
        bytes.append(2, '\0');
    }
    return bytes;
}

inline std::string ObjBox() {
    return "v 0 0 0\nv 10 0 0\nv 0 10 0\nv 10 10 0\nv 0 0 10\nv 10 0 10\nv 0 10 10\nv 10 10 10\n"
           "f 1 3 4\nf 1 4 2\nf 5 6 8\nf 5 8 7\nf 1 2 6\nf 1 6 5\nf 3 7 8\nf 3 8 4\n"
           "f 1 5 7\nf 1 7 3\nf 2 4 8\nf 2 8 6\n";
}

}  // namespace meshview::testing
