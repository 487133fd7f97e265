/*
 * Reads the input as an OBJ file and traps when a triangle refers to a missing vertex.
 */
#include "fuzz_input.h"
#include "meshview/formats/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto file = meshview::fuzz::WriteInput("input.obj", data, size);
    meshview::cTexturedMesh mesh;
    meshview::ReadObjFile(nullptr, file, &mesh);
    for (uint32_t t = 0; t < mesh.GetTriangleCount(); ++t)
        for (uint32_t v : mesh.Triangle(t).v)
            if (v >= mesh.GetVertexCount()) __builtin_trap();
    // Texture corners have their own index range, so they are checked against the texture
    // coordinates, not the vertices.
    for (size_t i = 0; i < mesh.TexTriangles().Count(); ++i)
        for (uint32_t c : mesh.TexTriangles()[i].t)
            if (c >= mesh.TexCoords().Count()) __builtin_trap();
    return 0;
}
