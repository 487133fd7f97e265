/*
 * Reads the input as an STL file, text or binary as the reader recognises it, and traps if a
 * triangle's vertex index is out of range.
 */
#include "fuzz_input.h"
#include "meshview/formats/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto file = meshview::fuzz::WriteInput("input.stl", data, size);
    meshview::cTexturedMesh mesh;
    meshview::ReadStlFile(nullptr, &mesh, file);
    // Whatever was read must be a consistent mesh.
    for (uint32_t t = 0; t < mesh.GetTriangleCount(); ++t)
        for (uint32_t v : mesh.Triangle(t).v)
            if (v >= mesh.GetVertexCount()) __builtin_trap();
    return 0;
}
