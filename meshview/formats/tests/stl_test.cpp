#include <gtest/gtest.h>

#include <progress_log.h>
#include <sys/stat.h>
#include <testing/scratch.h>
#include <testing/small_disk.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

#include "meshview/core/wide_text.h"
#include "meshview/formats/formats.h"

using namespace meshview;

namespace {

using Facet = std::array<float, 9>;

std::string Binary(const std::vector<Facet>& facets, const char* header = "binary part",
                   uint32_t count = kNoIndex) {
    std::string bytes(80, '\0');
    std::memcpy(bytes.data(), header, std::strlen(header));
    uint32_t n = count == kNoIndex ? uint32_t(facets.size()) : count;
    bytes.append(reinterpret_cast<const char*>(&n), 4);
    for (const Facet& f : facets) {
        float record[12] = {0, 0, 1};
        std::memcpy(record + 3, f.data(), 36);
        bytes.append(reinterpret_cast<const char*>(record), 48);
        bytes.append("\0\0", 2);
    }
    return bytes;
}

std::string Ascii(const std::vector<Facet>& facets, const char* eol = "\r\n",
                  const char* name = "part") {
    std::string text = std::string("solid ") + name + eol;
    for (const Facet& f : facets) {
        text += std::string("  facet normal 0 0 1") + eol + "    outer loop" + eol;
        for (int c = 0; c < 3; ++c) {
            text += "      vertex";
            for (int k = 0; k < 3; ++k) {
                char number[32];  // shortest exact form, whatever the process locale
                auto end = std::to_chars(number, number + sizeof(number), f[3 * c + k]).ptr;
                text += ' ' + std::string(number, end);
            }
            text += eol;
        }
        text += std::string("    endloop") + eol + "  endfacet" + eol;
    }
    return text + "endsolid " + name + eol;
}

const Facet kTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// Facets with corners on a grid of `steps` values `step` apart, one coordinate in `nudgeOneIn`
// moved by less than the weld tolerance.
std::vector<Facet> RandomFacets(uint32_t seed, int count, uint32_t steps, float step,
                                uint32_t nudgeOneIn) {
    std::mt19937 random(seed);
    std::vector<Facet> facets;
    for (int i = 0; i < count; ++i) {
        Facet f;
        for (float& c : f)
            c = float(random() % steps) * step + (random() % nudgeOneIn == 0 ? 0.00003f : 0);
        facets.push_back(f);
    }
    return facets;
}

// Polls with cancelling on and answers "cancel" from the first poll.
struct Cancelling : cProcProgressImpl {
    Cancelling() { SetMode(true, 1, 0); }
    int OnCheckCancel() override { return 1; }
};

class StlTest : public ::testing::Test {
protected:
    bool Load(const std::string& bytes) {
        auto file = scratch.write("part.stl", bytes);
        return ReadStlFile(nullptr, &mesh, file);
    }
    testing_support::Scratch scratch;
    cTexturedMesh mesh;
};

// A strip of `count` triangles, each sharing an edge with the one before.
std::vector<Facet> Strip(size_t count) {
    std::vector<Facet> facets;
    for (size_t i = 0; i < count; ++i) {
        float x = float(i / 2);
        if (i % 2 == 0)
            facets.push_back({x, 0, 0, x + 1, 0, 0, x, 1, 0});
        else
            facets.push_back({x + 1, 0, 0, x + 1, 1, 0, x, 1, 0});
    }
    return facets;
}

// Reads STL bytes through the given reader once from a plain file (read piecewise) and once
// from a stream without a file behind it (read whole into memory first).
template <class Read>
void ExpectSameFromFileAndMemory(Read read, testing_support::Scratch& scratch,
                                 const std::string& bytes) {
    auto path = scratch.write("both.stl", bytes);
    cTexturedMesh fromFile, fromMemory;
    std::string fileReason, memoryReason;
    std::vector<std::string> fileNotes, memoryNotes;
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    eReadResult a = read(file, nullptr, &fromFile, &fileReason, &fileNotes);
    std::fclose(file);
    FILE* memory = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(fileno(memory), -1);
    eReadResult b = read(memory, nullptr, &fromMemory, &memoryReason, &memoryNotes);
    std::fclose(memory);
    ASSERT_EQ(a, b);
    ASSERT_EQ(fileReason, memoryReason);
    ASSERT_EQ(fileNotes, memoryNotes);
    ASSERT_EQ(fromFile.GetVertexCount(), fromMemory.GetVertexCount());
    ASSERT_EQ(fromFile.GetTriangleCount(), fromMemory.GetTriangleCount());
    for (uint32_t v = 0; v < fromFile.GetVertexCount(); ++v)
        ASSERT_EQ(std::memcmp(&fromFile.Vertex(v), &fromMemory.Vertex(v), sizeof(cVertex)), 0);
    for (uint32_t t = 0; t < fromFile.GetTriangleCount(); ++t)
        ASSERT_EQ(std::memcmp(fromFile.Triangle(t).v, fromMemory.Triangle(t).v, 12), 0);
}

}  // namespace

TEST_F(StlTest, SmallFilesOfBothFormsLoad) {
    ASSERT_LT(Ascii({kTriangle}).size(), 300u);
    ASSERT_TRUE(Load(Ascii({kTriangle})));
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    EXPECT_EQ(mesh.GetTriangleCount(), 1u);
    EXPECT_FLOAT_EQ(mesh.Vertex(1).x, 1);
    EXPECT_TRUE(mesh.IsTopologyValid());
    EXPECT_FLOAT_EQ(mesh.Vertex(0).nz, 1);

    ASSERT_EQ(Binary({kTriangle}).size(), 134u);
    ASSERT_TRUE(Load(Binary({kTriangle})));
    EXPECT_EQ(mesh.GetTriangleCount(), 1u);

    // A binary header that begins with "solid" stays binary without "facet" and "vertex".
    ASSERT_TRUE(Load(Binary({kTriangle, {5, 5, 5, 6, 5, 5, 5, 6, 5}}, "solid part from CAD")));
    EXPECT_EQ(mesh.GetTriangleCount(), 2u);
    // A solid whose name holds "facet" is text; so is a file with lone CR line ends.
    ASSERT_TRUE(Load(Ascii({kTriangle}, "\n", "facet_plate")));
    EXPECT_EQ(mesh.GetTriangleCount(), 1u);
    ASSERT_TRUE(Load(Ascii({kTriangle, {5, 5, 5, 6, 5, 5, 5, 6, 5}}, "\r")));
    EXPECT_EQ(mesh.GetTriangleCount(), 2u);
}

TEST_F(StlTest, TruncatedOrUnreadableFilesFail) {
    std::string ascii = Ascii({kTriangle, kTriangle});
    std::string cut = ascii.substr(0, ascii.rfind("      vertex"));
    EXPECT_FALSE(Load(cut));
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_FALSE(Load(std::string(40, 'x')));
    EXPECT_FALSE(Load(""));
    EXPECT_FALSE(ReadStlFile(nullptr, &mesh, scratch.path("missing.stl")));

    // The reason of each failure reaches a caller that asks for it.
    struct Case {
        std::string bytes;
        const wchar_t* reason;
    } cases[] = {
        {cut, L"it ends in the middle of a facet"},
        {std::string(40, 'x'), L"it is shorter than the 84 bytes of a binary STL header"},
        {"", L"it is empty"},
    };
    const std::wstring file = FromUtf8(scratch.path("part.stl").string());
    for (const Case& c : cases) {
        stReadProblems problems;
        EXPECT_FALSE(ReadStlFile(nullptr, &mesh, scratch.write("part.stl", c.bytes), &problems));
        EXPECT_EQ(problems.Text(), L"Mesh file \"" + file + L"\": " + c.reason);
    }
    stReadProblems problems;
    EXPECT_FALSE(ReadStlFile(nullptr, &mesh, scratch.path("missing.stl"), &problems));
    EXPECT_EQ(problems.Text(), L"Mesh file \"" + FromUtf8(scratch.path("missing.stl").string()) +
                                   L"\": No such file or directory");
}

// A binary file cut short gives the facets it holds whole (the last may lack its two attribute
// bytes) and says how many of how many it read.
TEST_F(StlTest, ABinaryFileCutShortGivesTheFacetsItHolds) {
    const std::string whole = Binary(Strip(12));
    struct Case {
        size_t bytes;
        uint32_t facets;
    } cases[] = {
        {84 + 8 * 50, 8},       // cut after eight facets
        {84 + 8 * 50 + 30, 8},  // and inside the ninth's corners
        {84 + 9 * 50 - 2, 9},   // the ninth without its attribute bytes
        {84, 0},
    };
    const std::wstring file = FromUtf8(scratch.path("part.stl").string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        stReadProblems problems;
        ASSERT_TRUE(ReadStlFile(nullptr, &mesh, scratch.write("part.stl", whole.substr(0, c.bytes)),
                                &problems));
        EXPECT_EQ(mesh.GetTriangleCount(), c.facets);
        EXPECT_EQ(problems.Text(), L"Mesh file \"" + file + L"\": it is cut short: " +
                                       std::to_wstring(c.facets) +
                                       L" of the 12 facets its header counts were read");
    }
    // A file longer than its count says gives the counted facets and no word.
    stReadProblems problems;
    ASSERT_TRUE(ReadStlFile(nullptr, &mesh, scratch.write("part.stl", whole + whole), &problems));
    EXPECT_EQ(mesh.GetTriangleCount(), 12u);
    EXPECT_TRUE(problems.Empty()) << problems.Text();
}

// A facet with a corner that is no finite number is corrupt: it is left out with the vertices
// that only it has, so that neither the size nor the fit of the rest is spoilt, and the reader
// says how many it left out. Both forms, read whole and piecewise, agree.
TEST_F(StlTest, FacetsWithACornerThatIsNoFiniteNumberAreSkipped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<Facet> facets = Strip(200);
    // Every 50th facet gets a corner that is no number; its other corners lie far out.
    for (size_t i = 0; i < facets.size(); i += 50)
        facets[i] = {1e6f, 0, 0, i % 100 ? -inf : nan, 0, 0, 0, 1e6f, 0};
    // The other corners of a corrupt facet that whole ones share stay.
    facets[7] = {1, 0, 0, nan, 1, 1, 1, 1, 0};
    const std::wstring file = FromUtf8(scratch.path("part.stl").string());
    for (const std::string& bytes : {Binary(facets), Ascii(facets)}) {
        SCOPED_TRACE(bytes.substr(0, 5));
        stReadProblems problems;
        ASSERT_TRUE(ReadStlFile(nullptr, &mesh, scratch.write("part.stl", bytes), &problems));
        EXPECT_EQ(mesh.GetTriangleCount(), 195u);
        EXPECT_EQ(problems.Text(), L"Mesh file \"" + file +
                                       L"\": 5 facets with a corner that is no finite number "
                                       L"were skipped");
        ASSERT_TRUE(mesh.UpdateBounds());
        EXPECT_FLOAT_EQ(mesh.Bounds().max[0], 100.0f);
        EXPECT_FLOAT_EQ(mesh.Bounds().max[1], 1.0f);
        EXPECT_TRUE(mesh.AllVerticesFinite());
        for (uint32_t t = 0; t < mesh.GetTriangleCount(); ++t)
            for (uint32_t v : mesh.Triangle(t).v)
                ASSERT_LT(v, mesh.GetVertexCount());
        EXPECT_TRUE(mesh.IsTopologyValid());
    }
    ExpectSameFromFileAndMemory(ReadBinaryStl, scratch, Binary(facets));
    ExpectSameFromFileAndMemory(ReadAsciiStl, scratch, Ascii(facets));
    // The ASCII text spells them as a person would.
    const std::string text =
        "solid x\n facet normal 0 0 1\n  outer loop\n   vertex nan 0 0\n"
        "   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n endfacet\n"
        " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n"
        "   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n endfacet\n"
        " facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n"
        "   vertex inf 0 0\n   vertex 0 -INF 0\n  endloop\n endfacet\n"
        "endsolid x\n";
    stReadProblems problems;
    ASSERT_TRUE(ReadStlFile(nullptr, &mesh, scratch.write("part.stl", text), &problems));
    EXPECT_EQ(mesh.GetTriangleCount(), 1u);
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    EXPECT_EQ(problems.Text(), L"Mesh file \"" + file +
                                   L"\": 2 facets with a corner that is no finite number were "
                                   L"skipped");
}

// The binary reader reports every twentieth of the triangle count (at least 1) and polls for a
// cancel there; a cancel empties the mesh.
TEST_F(StlTest, BinaryReadingReportsAndPollsEveryTwentiethOfTheTriangles) {
    for (size_t count : {45u, 7u, 400u, 70000u}) {  // the last is welded under a watcher
        cProgressLog log;
        auto file = scratch.write("strip.stl", Binary(Strip(count)));
        ASSERT_TRUE(ReadStlFile(&log, &mesh, file));
        std::vector<std::string> expected = {"range 0 " + std::to_string(count)};
        for (const std::string& line : StepLines(count, std::max<size_t>(1, count / 20), true))
            expected.push_back(line);
        EXPECT_EQ(log.BeforeText(), expected) << count << " triangles";
        EXPECT_EQ(mesh.GetTriangleCount(), count);
    }

    for (size_t count : {45u, 70000u}) {
        cProgressLog cancelling(3);
        ASSERT_TRUE(
            ReadStlFile(&cancelling, &mesh, scratch.write("strip.stl", Binary(Strip(count)))));
        const size_t step = count / 20;
        EXPECT_EQ(cancelling.BeforeText(),
                  (std::vector<std::string>{"range 0 " + std::to_string(count), "at 0", "poll",
                                            "at " + std::to_string(step), "poll",
                                            "at " + std::to_string(2 * step), "poll"}));
        EXPECT_EQ(mesh.GetVertexCount(), 0u);
        EXPECT_EQ(mesh.GetTriangleCount(), 0u);
    }
}

TEST_F(StlTest, CornersWeldWithinTheTolerance) {
    const float d = 0.00004f;
    ASSERT_TRUE(Load(Binary({kTriangle, {1, 1, 0, 0, 1 - d, d, 1 + d, d, 0}})));
    EXPECT_EQ(mesh.GetVertexCount(), 4u);
    EXPECT_EQ(mesh.Triangle(0).neighbour[1], 1u);
    ASSERT_TRUE(Load(Binary({kTriangle, {1.0001f, 0, 0, 0, 1, 0, 1, 1, 0}})));
    EXPECT_EQ(mesh.GetVertexCount(), 5u);  // exactly the tolerance apart: not welded
    // Two corners welded into one: no triangle, but the vertices stay.
    ASSERT_TRUE(Load(Binary({{0, 0, 0, 0, 0, 0.00001f, 3, 3, 3}})));
    EXPECT_EQ(mesh.GetTriangleCount(), 0u);
    EXPECT_EQ(mesh.GetVertexCount(), 2u);
}

TEST_F(StlTest, TextLinesFollowTheReaderRules) {
    // A corner line longer than 99 characters is read as two lines: the second piece is the
    // facet's second corner (which keeps the facet before's values) and the corners shift.
    std::string longLine = "      vertex 2 0 0" + std::string(100, ' ') + "\r\n";
    std::string text = Ascii({kTriangle}) + "outer loop\r\n" + longLine +
                       "      vertex 2 1 0\r\n      vertex 3 3 3\r\nendloop\r\n";
    ASSERT_TRUE(Load(text));
    ASSERT_EQ(mesh.GetTriangleCount(), 2u);
    EXPECT_EQ(mesh.Triangle(1).v[1], 1u);  // (1, 0, 0) of the facet before
    EXPECT_FLOAT_EQ(mesh.Vertex(mesh.Triangle(1).v[2]).y, 1);
    EXPECT_EQ(mesh.GetVertexCount(), 5u);  // (3, 3, 3) was no corner
    // Coordinates that a corner line does not give keep those of the facet before.
    text = Ascii({kTriangle}) + "outer loop\nvertex 5\nvertex 6 7\njunk\n";
    ASSERT_TRUE(Load(text));
    ASSERT_EQ(mesh.GetTriangleCount(), 2u);
    const stMeshTriangle& second = mesh.Triangle(1);
    EXPECT_FLOAT_EQ(mesh.Vertex(second.v[0]).x, 5);
    EXPECT_FLOAT_EQ(mesh.Vertex(second.v[1]).y, 7);
    EXPECT_FLOAT_EQ(mesh.Vertex(second.v[1]).z, 0);
    EXPECT_FLOAT_EQ(mesh.Vertex(second.v[2]).y, 1);
}

// A facet missing coordinates takes them from the facet just before it, which may itself have
// taken them from the one before; many such facets fall into one part of the reader.
TEST_F(StlTest, MissingCoordinatesComeFromTheFacetJustBefore) {
    std::string text = Ascii({kTriangle});
    for (int k = 1; k <= 60; ++k) {
        const std::string n = std::to_string(k);
        text += "outer loop\nvertex " + n + "\n" +
                (k % 2 ? "vertex " + n + " " + n + " " + n : std::string("junk")) + "\njunk\n";
    }
    ASSERT_TRUE(Load(text));
    ASSERT_EQ(mesh.GetTriangleCount(), 61u);
    for (int k = 1; k <= 60; ++k) {
        const stMeshTriangle& t = mesh.Triangle(uint32_t(k));
        const cVertex &a = mesh.Vertex(t.v[0]), &b = mesh.Vertex(t.v[1]), &c = mesh.Vertex(t.v[2]);
        const float odd = float(k % 2 ? k : k - 1);
        EXPECT_EQ(std::vector<float>({a.x, a.y, a.z}), std::vector<float>({float(k), 0, 0})) << k;
        EXPECT_EQ(std::vector<float>({b.x, b.y, b.z}), std::vector<float>({odd, odd, odd})) << k;
        EXPECT_EQ(std::vector<float>({c.x, c.y, c.z}), std::vector<float>({0, 1, 0})) << k;
    }
}

// The text reader splits the file into parts read on all cores; its result must be the one of
// reading the facets one after the other.
TEST_F(StlTest, TextPartsGiveTheSameMeshAsOneFacetAfterTheOther) {
    std::vector<Facet> facets = RandomFacets(5, 6000, 50, 0.5f, 4);
    std::string text = Ascii(facets, "\r\n");
    // A corner line that mentions "outer loop" must not start a facet.
    size_t at = text.find("vertex", text.size() / 2);
    text.insert(text.find("\r\n", at), " outer loop");
    ASSERT_TRUE(Load(text));

    cTexturedMesh expected;
    for (const Facet& f : facets) {
        stStlFacet facet;
        std::memcpy(facet.corner, f.data(), 36);
        AddStlFacet(facet, &expected);
    }
    ASSERT_EQ(mesh.GetVertexCount(), expected.GetVertexCount());
    ASSERT_EQ(mesh.GetTriangleCount(), expected.GetTriangleCount());
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v) {
        ASSERT_EQ(mesh.Vertex(v).x, expected.Vertex(v).x);
        ASSERT_EQ(mesh.Vertex(v).z, expected.Vertex(v).z);
    }
    for (uint32_t t = 0; t < mesh.GetTriangleCount(); ++t)
        ASSERT_EQ(std::memcmp(mesh.Triangle(t).v, expected.Triangle(t).v, 12), 0);
}

TEST_F(StlTest, WritersProduceTheirFormats) {
    cTexturedMesh empty;
    ASSERT_TRUE(SaveMeshAsStl(scratch.path("empty.stl"), nullptr, &empty, true));
    std::string bytes = testing_support::Scratch::read(scratch.path("empty.stl"));
    ASSERT_EQ(bytes.size(), 84u);
    EXPECT_EQ(bytes.substr(0, 8), "STL_File");
    EXPECT_EQ(bytes.substr(80), std::string(4, '\0'));
    ASSERT_TRUE(SaveMeshAsStl(scratch.path("empty.stl"), nullptr, &empty, false));
    EXPECT_EQ(testing_support::Scratch::read(scratch.path("empty.stl")),
              "solid unnamed\r\nendsolid unnamed");

    ASSERT_TRUE(Load(Binary({kTriangle, {1, 0, 0, 1, 1, 0, 0, 1, 0}})));
    ASSERT_TRUE(SaveMeshAsStl(scratch.path("out.stl"), nullptr, &mesh, true));
    bytes = testing_support::Scratch::read(scratch.path("out.stl"));
    ASSERT_EQ(bytes.size(), 84u + 2 * 50);
    EXPECT_EQ(bytes.substr(84 + 48, 2), "  ");
    EXPECT_EQ(bytes.substr(134 + 48, 2), "  ");

    ASSERT_TRUE(SaveMeshAsStl(scratch.path("out.stl"), nullptr, &mesh, false));
    std::string text = testing_support::Scratch::read(scratch.path("out.stl"));
    EXPECT_NE(text.find("\tfacet normal 0.000 0.000 1.000\r\n\t\touter loop\r\n"
                        "\t\t\tvertex 0.000 0.000 0.000\r\n"),
              std::string::npos);
    cTexturedMesh back;
    ASSERT_TRUE(ReadStlFile(nullptr, &back, scratch.path("out.stl")));
    EXPECT_EQ(back.GetVertexCount(), 4u);
    EXPECT_EQ(back.GetTriangleCount(), 2u);
}

TEST_F(StlTest, AFailedOrCancelledSaveLeavesTheOldFile) {
    ASSERT_TRUE(Load(Binary({kTriangle})));
    auto target = scratch.write("kept.stl", "the earlier file");
    Cancelling cancelling;
    EXPECT_FALSE(SaveMeshAsStl(target, &cancelling, &mesh, true));
    EXPECT_FALSE(SaveMeshAsStl(target, &cancelling, &mesh, false));
    EXPECT_EQ(testing_support::Scratch::read(target), "the earlier file");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.root()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 2u);  // part.stl and kept.stl: no half-written file left
    EXPECT_FALSE(SaveMeshAsStl(scratch.path("no/such/folder/x.stl"), nullptr, &mesh, true));
    EXPECT_FALSE(SaveMeshAsStl(target, nullptr, nullptr, true));
}

// Saving over a file keeps what its owner set: its permissions, and a symbolic link stays a link
// while the file it points to (through a chain, relative or absolute) is replaced whole.
TEST_F(StlTest, SavingOverAFileKeepsItsPermissionsAndItsLinks) {
    ASSERT_TRUE(Load(Binary({kTriangle})));
    namespace fs = std::filesystem;
    auto mode = [](const fs::path& file) {
        struct stat info {};
        EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
        return info.st_mode & 07777;
    };
    const fs::path target = scratch.write("parts/target.stl", "the earlier file");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    fs::create_directories(scratch.path("links"));
    fs::create_symlink("../parts/target.stl", scratch.path("links/relative.stl"));
    fs::create_symlink(scratch.path("links/relative.stl"), scratch.path("chain.stl"));
    for (const char* name : {"parts/target.stl", "links/relative.stl", "chain.stl"}) {
        SCOPED_TRACE(name);
        const fs::path saved = scratch.path(name);
        scratch.write("parts/target.stl", "the earlier file");
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        for (bool binary : {true, false}) {
            std::string error;
            ASSERT_TRUE(SaveMeshAsStl(saved, nullptr, &mesh, binary, &error)) << error;
            EXPECT_EQ(mode(target), 0640u);
            const std::string written = testing_support::Scratch::read(target);
            EXPECT_EQ(binary ? written.size() : written.rfind("solid unnamed", 0),
                      binary ? 134u : 0u);
        }
        EXPECT_EQ(fs::is_symlink(saved), std::string(name) != "parts/target.stl");
    }
    EXPECT_EQ(fs::read_symlink(scratch.path("links/relative.stl")), "../parts/target.stl");
    // Only the mesh files are left: no temporary file beside them.
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(scratch.root()))
        files += entry.is_regular_file() || entry.is_symlink();
    EXPECT_EQ(files, 4u);  // part.stl, the target and the two links

    // A new file gets what the user's file mode creation mask allows.
    const mode_t mask = ::umask(027);
    ASSERT_TRUE(SaveMeshAsStl(scratch.path("new.stl"), nullptr, &mesh, true));
    ::umask(mask);
    EXPECT_EQ(mode(scratch.path("new.stl")), 0640u);
}

// A save that fails says what the system said, and leaves the earlier file as it was.
TEST_F(StlTest, AFailedSaveSaysWhy) {
    ASSERT_TRUE(Load(Binary(Strip(2000))));
    testing_support::SmallDisk disk(scratch.path("disk"), 64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const std::filesystem::path target = disk.folder() / "kept.stl";
    std::ofstream(target) << "the earlier file";
    disk.fill(4096);
    for (bool binary : {true, false}) {
        std::string error;
        EXPECT_FALSE(SaveMeshAsStl(target, nullptr, &mesh, binary, &error));
        EXPECT_EQ(error, "No space left on device");
        EXPECT_EQ(testing_support::Scratch::read(target), "the earlier file");
    }
    std::string error;
    EXPECT_FALSE(SaveMeshAsStl(scratch.path("no/such/folder/x.stl"), nullptr, &mesh, true, &error));
    EXPECT_EQ(error, "No such file or directory");
    // A cancel is no failure to report.
    Cancelling cancelling;
    error = "unchanged";
    EXPECT_FALSE(SaveMeshAsStl(scratch.path("x.stl"), &cancelling, &mesh, true, &error));
    EXPECT_EQ(error, "");
}

// Large files are read piecewise by parts on all cores; the pieces must give what the whole
// text in memory gives: lines across the readers' windows, "\r\n" split between two reads,
// lines longer than a window, and the ends a file can have.
TEST_F(StlTest, PiecewiseReadingGivesWhatReadingTheWholeFileGives) {
    std::vector<Facet> facets = RandomFacets(9, 70000, 4000, 0.25f, 5);
    ExpectSameFromFileAndMemory(ReadBinaryStl, scratch, Binary(facets));

    facets.resize(16000);
    const char* ends[] = {"\n", "\r\n", "\r"};
    for (const char* eol : ends) {
        SCOPED_TRACE(eol[0] == '\n' ? "LF" : eol[1] ? "CRLF" : "CR");
        std::string text = Ascii(facets, eol);
        // A corner line far longer than a reader's window, and another one with junk.
        size_t at = text.find("vertex", text.size() / 3);
        text.insert(at + 6, std::string(700000, ' '));
        at = text.find("vertex", 2 * text.size() / 3);
        text.insert(at, std::string(120, 'x'));
        ExpectSameFromFileAndMemory(ReadAsciiStl, scratch, text);
        ExpectSameFromFileAndMemory(ReadAsciiStl, scratch, text.substr(0, text.size() / 2));
    }
}
