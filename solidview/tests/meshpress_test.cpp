// Meshpress: the binary STL it writes, its status discipline, and that other tools read its files.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "converter_fixture.h"
#include "solidview/ascii_stl.h"
#include "testing/scratch.h"

namespace fs = std::filesystem;
using solidview_test::Layout;
using solidview_test::runProgram;
using testing_support::Scratch;

namespace {

// Only this opening differs from Meshflip's status text; the step codes that follow have the same
// form.
const std::string kMeshpressPrefix = "STLConvert FehlerCode: ";

// A closed ring of 2 * n * n facets with numbers in printf's %e style.
std::string ring(int n) {
    // i runs around the ring and j around its tube, at distances of 27.5 to 52.5 from the axis.
    // The remainder by n makes index n the same point as index 0 to the last digit. Without it the
    // rounding of a full turn could leave the ring open.
    auto point = [n](int i, int j) {
        // The product with 2 * M_PI comes first, so the division is one of doubles. For n = 6 and
        // i = 3 this gives half a turn; (i % n) / n alone would be 0.
        double u = 2 * M_PI * (i % n) / n, v = 2 * M_PI * (j % n) / n;
        double r = 40 + 12.5 * std::cos(v);
        return std::vector<double>{r * std::cos(u), r * std::sin(u), 12.5 * std::sin(v)};
    };
    auto line = [](const char* keyword, const std::vector<double>& p) {
        // Ample room: the longest keyword has 12 characters and each number in %e style takes
        // about 14 with its space.
        char text[128];
        std::snprintf(text, sizeof text, "%s %e %e %e\n", keyword, p[0], p[1], p[2]);
        return std::string(text);
    };
    std::string stl = "solid ring\n";
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int half = 0; half < 2; ++half) {
                // The two triangles of a grid cell, both turning the same way.
                auto a = point(i + half, j), b = point(i + 1, j + half), c = point(i, j + 1);
                // Two edges from corner a, whose cross product gives the normal by the right-hand
                // rule for a, b, c. The first half has the corners (i, j), (i+1, j), (i, j+1), the
                // second (i+1, j), (i+1, j+1), (i, j+1), so they share the diagonal.
                std::vector<double> u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                std::vector<double> w{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
                std::vector<double> normal{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                           u[0] * w[1] - u[1] * w[0]};
                // n must be at least 3. With fewer points around, the corners coincide or fall on
                // a line, and the division by a length near or at zero gives no usable normal.
                double length = std::hypot(normal[0], normal[1], normal[2]);
                for (double& x : normal)
                    x /= length;
                stl += "  " + line("facet normal", normal) + "    outer loop\n      " +
                       line("vertex", a) + "      " + line("vertex", b) + "      " +
                       line("vertex", c) + "    endloop\n  endfacet\n";
            }
    return stl + "endsolid ring\n";
}

}  // namespace

// The expected facets come from the library's own reader, applied to the same text, so this checks
// how the program writes them. That the numbers mean the same to a foreign reader is left to the
// admesh test.
TEST(Meshpress, WritesBinaryStlWithTheSameFacets) {
    Layout layout;
    std::string text = ring(6);
    // The name has two dots and must come out unchanged: unlike Meshflip, Meshpress keeps the .stl
    // extension.
    auto input = layout.scratch.write("in/ring.part.stl", text);
    auto run =
        runProgram(MESHPRESS_PROGRAM, {input.string(), layout.tmp.string(), layout.out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(layout.status(), kMeshpressPrefix + "A0.B0.C0.D0.E0.F0.G0.");
    EXPECT_FALSE(fs::exists(input));
    EXPECT_TRUE(fs::is_empty(layout.tmp));

    std::string binary = Scratch::read(layout.out / "ring.part.stl");
    auto expected = solidview::parseAsciiStl(text);
    ASSERT_EQ(expected.mesh.facetCount(), 72u);
    // 80 bytes of header, 4 of facet count and 50 for each facet: 84 + 3600 = 3684. Checking the
    // size first also keeps the reads below within the string.
    ASSERT_EQ(binary.size(), 84u + 50u * 72u);
    EXPECT_EQ(binary.substr(0, 80), std::string(80, '\0'));
    uint32_t count;
    // Copied out because the bytes in the string need not be aligned for a uint32_t. The value is
    // taken in the machine's byte order, while binary STL is little-endian.
    std::memcpy(&count, binary.data() + 80, 4);
    EXPECT_EQ(count, 72u);
    EXPECT_EQ(std::memcmp(binary.data() + 84, expected.mesh.facets.bytes().data(), 50 * 72), 0);
}

// Needs admesh installed under /usr/bin. The facets go from text to binary through Meshpress, back
// to text through admesh, and must then equal those of the first text.
TEST(Meshpress, OutputOpensInAdmeshWithTheSameFacets) {
    Layout layout;
    std::string text = ring(6);
    auto input = layout.scratch.write("in/ring.stl", text);
    ASSERT_EQ(
        runProgram(MESHPRESS_PROGRAM, {input.string(), layout.tmp.string(), layout.out.string()})
            .exitCode,
        0);
    // admesh reads the binary file without changing it (-c) and writes it back as ASCII with
    // nine significant digits, enough to give every float back exactly.
    auto roundTrip = layout.scratch.path("admesh.stl");
    auto admesh = runProgram("/usr/bin/admesh", {"-c", (layout.out / "ring.stl").string(),
                                                 "--write-ascii-stl=" + roundTrip.string()});
    ASSERT_EQ(admesh.exitCode, 0) << admesh.output;
    EXPECT_NE(admesh.output.find("Binary STL file"), std::string::npos) << admesh.output;
    // The spaces belong to admesh's own report format and are matched exactly.
    EXPECT_NE(admesh.output.find("Number of facets                 :    72"), std::string::npos)
        << admesh.output;

    auto expected = solidview::parseAsciiStl(text);
    auto back = solidview::parseAsciiStl(Scratch::read(roundTrip));
    ASSERT_FALSE(back.error);
    // Equal counts must be certain before the comparison below, which reads as many bytes from
    // both meshes as the expected one has.
    ASSERT_EQ(back.mesh.facetCount(), expected.mesh.facetCount());
    EXPECT_EQ(std::memcmp(back.mesh.facets.bytes().data(), expected.mesh.facets.bytes().data(),
                          expected.mesh.facets.bytes().size()),
              0);
}

TEST(Meshpress, StatusDisciplineOfMeshflip) {
    struct Case {
        const char* what;
        std::string text;  // empty: no input
        bool outputExists;
        std::string codes;
        int exitCode;
        // False only for the missing input, which was never there; the failures of the other rows
        // must all leave the file.
        bool inputKept;
        std::string message;  // on stderr; empty: nothing is written to the console
    } cases[] = {
        {"no vertex lines", "solid x\nendsolid x\n", false, "A0.B0.C0.D1.", 1, true, ""},
        {"missing input", "", false, "A1.B0.C0.", 1, false, ""},
        {"existing output", "vertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\n", true,
         "A0.B0.C0.D0.E0.F1.", 1, true, ""},
        {"not a number", "vertex 1 2 3\nvertex 4 nan 6\nvertex 7 8 9\n", false,
         "A0.B0.C0.D0.E1.F1.", 1, true, "line 2: \"nan\" is not a valid floating point value"},
        {"beyond the float range", "vertex 1 2 3\nvertex 4 5 6\nvertex -1e400 8 9\n", false,
         "A0.B0.C0.D0.E1.F1.", 1, true, "line 3: \"-1e400\" is outside the floating point range"},
        {"decimal comma", "vertex 1 2 3\nvertex 4 5 6,5\nvertex 7 8 9\n", false,
         "A0.B0.C0.D0.E1.F1.", 1, true, "line 2: \"6,5\" is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Layout layout;
        layout.setStatus("earlier");
        auto input = layout.in / "part.stl";
        if (!c.text.empty()) layout.scratch.write("in/part.stl", c.text);
        // Input and output have the same file name here, so the two folders must differ.
        if (c.outputExists) layout.scratch.write("out/part.stl", "older");
        auto run = runProgram(MESHPRESS_PROGRAM,
                              {input.string(), layout.tmp.string(), layout.out.string()});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(layout.status(), kMeshpressPrefix + c.codes);
        EXPECT_EQ(fs::exists(input), c.inputKept);
        if (c.message.empty()) {
            EXPECT_EQ(run.output, "");
        } else {
            // The message must name the input's full path, then the line and the fault, and end
            // there, as the newline shows.
            EXPECT_NE(run.output.find("Meshpress: conversion error: " + input.string() + ", " +
                                      c.message + "\n"),
                      std::string::npos)
                << run.output;
        }
        EXPECT_TRUE(fs::is_empty(layout.tmp));
        if (c.outputExists) {
            // The older content must be untouched, not merely a file of that name present.
            EXPECT_EQ(Scratch::read(layout.out / "part.stl"), "older");
        }
    }
}

// Only a few phrases are looked for, so the rest of the help text can change freely. Asking for
// help counts as success and needs no paths.
TEST(Meshpress, UsageTellsTheCommandLineAndStatus) {
    auto run = runProgram(MESHPRESS_PROGRAM, {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("Usage: Meshpress INPUT.stl TEMPFOLDER OUTPUTFOLDER"),
              std::string::npos);
    EXPECT_NE(run.output.find("same status discipline"), std::string::npos);
    EXPECT_NE(run.output.find("HKEY_CURRENT_USER\\Software\\Quillmast"), std::string::npos);
}
