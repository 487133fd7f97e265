/*
 * Feeds the input to the material reader by way of a fixed one-triangle OBJ file, written beside
 * it, whose mtllib line names input.mtl and whose face uses material "a".
 */
#include <cstring>

#include "fuzz_input.h"
#include "meshview/formats/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    meshview::fuzz::WriteInput("input.mtl", data, size);
    static const char kObj[] =
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nmtllib input.mtl\n"
        "usemtl a\nf 1/1 2/2 3/3\n";
    auto obj = meshview::fuzz::WriteInput(
        "with_library.obj", reinterpret_cast<const uint8_t*>(kObj), std::strlen(kObj));
    meshview::cTexturedMesh mesh;
    meshview::ReadObjFile(nullptr, obj, &mesh);
    return 0;
}
