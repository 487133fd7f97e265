// The load benchmark reads meshes only: an OBJ file's texture pictures are not decoded, so that
// the benchmark need not load Qt Gui, whose start-up would add to every time it takes.
#include "meshview/formats/formats.h"

namespace meshview {

bool LoadTextureImage(const std::filesystem::path&, cRGBImage& image, std::string* reason) {
    image.FreePixels();
    if (reason) *reason = "bench_meshload decodes no pictures";
    return false;
}

}  // namespace meshview
