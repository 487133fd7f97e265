#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QImage>

#include <testing/scratch.h>
#include <chrono>
#include <future>

#include "meshview/core/wide_text.h"
#include "meshview/formats/formats.h"

using namespace meshview;

namespace {

const char* kSquare =
    "# a square in two halves\r\n"
    "v 0 0 0\r\nv 1 0 0\r\nv 1 1 0 # corner\r\nv 0 1 0\r\n"
    "vt 0 0\r\nvt 1 0\r\nvt 1 1 0.5\r\nvt 0 1\r\n";

class ObjTest : public ::testing::Test {
protected:
    void Load(const std::string& text, const char* name = "part.obj") {
        auto file = scratch.write(name, text);
        ASSERT_TRUE(ReadObjFile(nullptr, file, &mesh));
    }
    std::vector<uint32_t> Corners(uint32_t t) {
        return {mesh.Triangle(t).v[0], mesh.Triangle(t).v[1], mesh.Triangle(t).v[2]};
    }
    void WritePicture(const char* name, int width, int height) {
        QImage picture(width, height, QImage::Format_RGB888);
        picture.fill(QColor(10, 20, 30));
        picture.setPixelColor(0, 0, QColor(200, 100, 50));  // top left
        std::filesystem::create_directories(scratch.path(name).parent_path());
        ASSERT_TRUE(picture.save(QString::fromStdString(scratch.path(name).string()), "BMP"));
    }
    testing_support::Scratch scratch;
    cTexturedMesh mesh;
};

}  // namespace

TEST_F(ObjTest, FacesWithAndWithoutTextureCoordinates) {
    Load(std::string(kSquare) + "f 1/1/1 2/2/2 3/3/3\r\nf 1//1 3//3 4//4\r\n");
    ASSERT_EQ(mesh.GetTriangleCount(), 2u);
    ASSERT_EQ(mesh.TexTriangles().Count(), 1u);
    const stTexTriangle& t = mesh.TexTriangles()[0];
    EXPECT_EQ(t.t[0], 0u);
    EXPECT_EQ(t.t[2], 2u);
    EXPECT_EQ(mesh.TexCoords().Count(), 4u);
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
    EXPECT_TRUE(mesh.IsTopologyValid());
    EXPECT_EQ(mesh.Triangle(0).neighbour[2], 1u);
}

TEST_F(ObjTest, PolygonsNegativeAndBadIndices) {
    // A quad is split into a fan; negative numbers count back from the last vertex read.
    Load(std::string(kSquare) +
         "F 1 2 3 4\r\nf -4 -3 -1\r\nf 1 2 9\r\nf 0 1 2\r\nf 1 2 x\r\n"
         "f 1 2\r\nv 0 0\r\nf 1 2 -1\r\n");
    ASSERT_EQ(mesh.GetTriangleCount(), 4u);
    EXPECT_EQ(Corners(0), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(Corners(1), (std::vector<uint32_t>{0, 2, 3}));
    EXPECT_EQ(Corners(2), (std::vector<uint32_t>{0, 1, 3}));
    EXPECT_EQ(Corners(3), (std::vector<uint32_t>{0, 1, 3}));  // "v 0 0" added no vertex
}

// A vertex with a coordinate that is no finite number is corrupt: it is not stored, the faces that
// use it are left out and counted, and the numbers of the file's later vertices still name what
// they named in the file (forwards and backwards).
TEST_F(ObjTest, VerticesThatAreNoFiniteNumbersAreSkippedWithTheirFaces) {
    const std::string text = std::string(kSquare) +
                             "v nan 0 0\r\nv inf 1 1\r\nv 0 0 1\r\nv 1 0 -INFINITY\r\n"
                             "f 1 2 3\r\nf 1 5 2\r\nf 1 2 6 7\r\nf 1 2 7\r\nf -1 1 2\r\n"
                             "f -2 1 2\r\nf 7 9 1\r\n";
    const std::filesystem::path file = scratch.write("part.obj", text);
    stReadProblems problems;
    ASSERT_TRUE(ReadObjFile(nullptr, file, &mesh, &problems));
    EXPECT_EQ(mesh.GetVertexCount(), 5u);
    ASSERT_EQ(mesh.GetTriangleCount(), 3u);
    EXPECT_EQ(Corners(0), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(Corners(1), (std::vector<uint32_t>{0, 1, 4}));  // "f 1 2 7": file vertex 7
    EXPECT_EQ(Corners(2), (std::vector<uint32_t>{4, 0, 1}));  // "f -2 1 2"
    EXPECT_EQ(mesh.Vertex(4).z, 1.0f);
    EXPECT_EQ(problems.Text(), L"Mesh file \"" + FromUtf8(file.string()) +
                                   L"\": 3 vertices with a coordinate that is no finite number "
                                   L"were skipped, and the 4 facets that use them");
    ASSERT_TRUE(mesh.UpdateBounds());
    EXPECT_EQ(mesh.Bounds().max[2], 1.0f);
}

TEST_F(ObjTest, MaterialsWithTexturesAndForgivingPaths) {
    WritePicture("Textures/Wood.BMP", 3, 2);
    WritePicture("textures/steel.bmp", 4, 1);
    scratch.write("Materials.MTL",
                  "# library\r\nnewmtl Wood\r\nKd 1 1 1\r\nmap_Kd Textures\\wood.bmp\r\n"
                  "map_Kd ignored.bmp\r\nNEWMTL Ignored\r\nnewmtl  Steel \r\n"
                  "map_Kd textures/steel.bmp\r\nnewmtl Plain\r\n");
    Load(std::string(kSquare) +
         "usemtl Wood\r\nmtllib materials.mtl extra.mtl\r\n"
         "USEMTL   steel  \r\nf 1/1 2/2 3/3\r\nusemtl plain\r\n");
    ASSERT_EQ(mesh.Materials().size(), 2u);
    EXPECT_EQ(mesh.Materials()[0].name, L"Wood");
    EXPECT_EQ(mesh.Materials()[1].name, L"Steel");
    const cRGBImage& wood = mesh.Materials()[0].picture;
    ASSERT_EQ(wood.width, 3u);
    EXPECT_EQ(wood.stride, 12u);
    // Rows were flipped: the picture's top row is last; bytes are blue, green, red.
    const uint8_t* topLeft = wood.pixels + wood.stride * (wood.height - 1);
    EXPECT_EQ(topLeft[0], 50);
    EXPECT_EQ(topLeft[2], 200);
    EXPECT_EQ(mesh.Materials()[1].picture.width, 4u);
    EXPECT_EQ(mesh.Materials()[1].firstTriangle, 0u);
    EXPECT_EQ(mesh.CurrentMaterial(), -1);  // "Plain" has no texture, so no material
}

TEST_F(ObjTest, MissingFilesGiveAnEmptyMesh) {
    Load(kSquare);
    EXPECT_FALSE(ReadObjFile(nullptr, scratch.path("missing.obj"), &mesh));
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    Load(std::string(kSquare) + "mtllib nothing.mtl\r\nf 1/1 2/2 3/3\r\n");
    EXPECT_EQ(mesh.GetTriangleCount(), 1u);
    EXPECT_TRUE(mesh.Materials().empty());
    cRGBImage picture;
    EXPECT_FALSE(LoadTextureImage(scratch.path("missing.bmp"), picture));
    EXPECT_EQ(picture.pixels, nullptr);
}

// Material libraries and pictures are read only from regular files: a device, a FIFO or a huge
// file named by the OBJ file is refused at once, and the problems name each refused or missing
// file with the reason, while the mesh loads without them.
TEST_F(ObjTest, OnlyPlainFilesAreReadAsLibrariesAndPictures) {
    ASSERT_EQ(::mkfifo(scratch.path("pipe.mtl").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(scratch.path("pipe.bmp").c_str(), 0600), 0);
    WritePicture("wood.bmp", 2, 2);
    scratch.write("huge.mtl", "newmtl Huge\nmap_Kd wood.bmp\n");
    std::filesystem::resize_file(scratch.path("huge.mtl"), kMaxMaterialLibraryBytes + 1);
    scratch.write("ok.mtl",
                  "newmtl Wood\nmap_Kd wood.bmp\nnewmtl Zero\nmap_Kd /dev/zero\n"
                  "newmtl Pipe\nmap_Kd pipe.bmp\nnewmtl Gone\nmap_Kd gone.bmp\n"
                  "newmtl Text\nmap_Kd ok.mtl\n");
    auto obj = scratch.write("part.obj", std::string(kSquare) +
                                             "mtllib /dev/zero\nmtllib pipe.mtl\n"
                                             "mtllib huge.mtl\nmtllib nothing.mtl\n"
                                             "mtllib ok.mtl\nf 1/1 2/2 3/3\n");
    stReadProblems problems;
    // A reader that waited for a writer would block here; past the deadline the FIFOs get a
    // writer, so that a failing test still ends.
    auto read =
        std::async(std::launch::async, [&] { return ReadObjFile(nullptr, obj, &mesh, &problems); });
    if (read.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        for (const char* name : {"pipe.mtl", "pipe.bmp"})
            ::close(::open(scratch.path(name).c_str(), O_WRONLY | O_NONBLOCK));
        ADD_FAILURE() << "reading blocked on a FIFO";
    }
    ASSERT_TRUE(read.get());
    EXPECT_EQ(mesh.GetTriangleCount(), 1u);
    ASSERT_EQ(mesh.Materials().size(), 5u);
    EXPECT_EQ(mesh.Materials()[0].picture.width, 2u);
    for (size_t m = 1; m < 5; ++m)
        EXPECT_EQ(mesh.Materials()[m].picture.pixels, nullptr) << m;

    auto path = [&](const char* name) { return FromUtf8(scratch.path(name).string()); };
    const std::vector<std::wstring> expected = {
        L"Material library \"/dev/zero\": it is a device, not a file",
        L"Material library \"" + path("pipe.mtl") + L"\": it is a FIFO, not a file",
        L"Material library \"" + path("huge.mtl") +
            L"\": it holds 67108865 bytes, more than the 64 MiB a file of its kind can hold",
        L"Material library \"" + path("nothing.mtl") + L"\": No such file or directory",
        L"Texture picture \"/dev/zero\": it is a device, not a file",
        L"Texture picture \"" + path("pipe.bmp") + L"\": it is a FIFO, not a file",
        L"Texture picture \"" + path("gone.bmp") + L"\": No such file or directory",
    };
    ASSERT_EQ(problems.lines.size(), expected.size() + 1) << problems.Text();
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(problems.lines[i], expected[i]);
    // A plain file that is no picture says what the picture reader found.
    EXPECT_EQ(problems.lines.back().rfind(L"Texture picture \"" + path("ok.mtl") + L"\": ", 0), 0u)
        << problems.Text();

    stReadProblems missing;
    EXPECT_FALSE(ReadObjFile(nullptr, scratch.path("missing.obj"), &mesh, &missing));
    EXPECT_EQ(missing.Text(),
              L"Mesh file \"" + path("missing.obj") + L"\": No such file or directory");
}

TEST(Pictures, ResizeKeepsRowsAligned) {
    cRGBImage image;
    ASSERT_TRUE(ResizeImage(image, 3, 3, 4));
    EXPECT_EQ(image.stride, 12u);
    ASSERT_TRUE(ResizeImage(image, 4, 1, 4));
    EXPECT_EQ(image.stride, 12u);
    image.pixels[5] = 9;
    // Each row starts on the alignment, and what the old picture held is cleared.
    ASSERT_TRUE(ResizeImage(image, 1, 4, 4));
    EXPECT_EQ(image.stride, 4u);
    EXPECT_EQ(image.ByteSize(), 16u);
    for (uint32_t i = 0; i < image.ByteSize(); ++i)
        EXPECT_EQ(image.pixels[i], 0) << "byte " << i;
    cRGBImage copy = image;
    EXPECT_NE(copy.pixels, image.pixels);
    EXPECT_EQ(copy.ByteSize(), image.ByteSize());
    copy.pixels[0] = 7;
    EXPECT_EQ(image.pixels[0], 0);
}
