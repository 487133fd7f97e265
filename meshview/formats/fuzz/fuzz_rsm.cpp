/*
 * Reads the input as an RSM file and traps when a triangle of the resulting mesh names a vertex
 * beyond the vertex count.
 */
#include "fuzz_input.h"
#include "meshview/formats/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto file = meshview::fuzz::WriteInput("input.rsm", data, size);
    meshview::cMesh mesh;
    meshview::ReadRsmFile(file, &mesh, nullptr);
    for (uint32_t t = 0; t < mesh.GetTriangleCount(); ++t)
        for (uint32_t v : mesh.Triangle(t).v)
            if (v >= mesh.GetVertexCount()) __builtin_trap();
    return 0;
}
