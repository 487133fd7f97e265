// Meshflip as the export macro runs it: each case runs the real program against a scratch
// registry store and checks the status text, the exit code and the files left behind.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "converter_fixture.h"
#include "platform/codepage.h"
#include "solidview/ascii_stl.h"
#include "solidview/vzk3d.h"
#include "testing/child.h"
#include "testing/hostile_files.h"
#include "testing/scratch.h"
#include "testing/small_disk.h"

namespace fs = std::filesystem;
using solidview_test::Layout;
using solidview_test::runProgram;
using testing_support::Scratch;

namespace {

// The cases append only the step codes to this, and the comparison is of the whole text, so
// prefix, codes and the closing dot must match to the character.
const std::string kMeshflipPrefix = "VZK3DConvert FehlerCode: ";

// The tests compare converter output with these files byte for byte, so a change to the written
// format means new golden files too.
std::string golden(const std::string& name) {
    return Scratch::read(fs::path(GOLDEN_FOLDER) / name);
}

// Filled while the program starts, before any test runs. Within a file such constants are set up
// from top to bottom, so one that uses another must stand below it.
const std::string kTwoFacets = golden("two_facets.stl");
const std::string kNoVertex = "solid empty\nendsolid empty\n";
// Seven lines are two whole facets and one line over: 7 / 3 = 2. The text also follows a bad
// normal in the conversion error table, where its facets carry the run past step D.
const std::string kSevenVertices =
    "vertex 1 1 1\nvertex 2 2 2\nvertex 3 3 3\nvertex 4 4 4\nvertex 5 5 5\nvertex 6 6 6\n"
    "vertex 7 7 7\n";

// One row of the table. The rows fill the fields by position, so a field added in the middle
// shifts the values after it in all the rows.
struct StatusCase {
    const char* what;
    std::string stlName;  // empty: no input file is written
    std::string stlText;
    // Arguments after the three paths.
    std::vector<std::string> extra;
    // Runs after the input file is written and before the program starts, so it can put an
    // obstacle in the way, such as an output file that already exists. A null function is skipped.
    std::function<void(Layout&)> prepare;
    // The paths: input, temporary folder, output folder (defaults when empty).
    std::string inputArgument, tempArgument, outputArgument;
    // The codes end with the group of steps that failed. A, B and C are reported together even
    // when A fails, then D alone, then E and F together, and G appears only after a full success.
    // So a missing input gives "A1.B0.C0." and an existing output ends at "F1.".
    std::string codes;
    int exitCode;
    std::vector<std::string> inFiles, tmpFiles, outFiles;
};

}  // namespace

// Each row gets a new Layout, so files and status text of one row cannot influence the next. A
// full success takes the input away and leaves only the output; after a failure the input is
// expected to be still there.
TEST(Meshflip, StatusTable) {
    std::vector<StatusCase> cases = {
        {"full success with three arguments",
         "part.stl",
         kTwoFacets,
         {},
         nullptr,
         "",
         "",
         "",
         "A0.B0.C0.D0.E0.F0.G0.",
         0,
         {},
         {},
         {"part.vzk3d"}},
        {"missing output folder: the input is kept",
         "part.stl",
         kTwoFacets,
         {},
         nullptr,
         "",
         "",
         "missing",
         "A0.B0.C1.",
         1,
         {"part.stl"},
         {},
         {}},
        {"missing temporary folder",
         "part.stl",
         kTwoFacets,
         {},
         nullptr,
         "",
         "missing",
         "",
         "A0.B1.C0.",
         1,
         {"part.stl"},
         {},
         {}},
        {"missing input", "", "", {}, nullptr, "", "", "", "A1.B0.C0.", 1, {}, {}, {}},
        {"no arguments at all", "", "", {}, nullptr, "-", "-", "-", "A1.B1.C1.", 1, {}, {}, {}},
        {"no vertex lines",
         "part.stl",
         kNoVertex,
         {},
         nullptr,
         "",
         "",
         "",
         "A0.B0.C0.D1.",
         1,
         {"part.stl"},
         {},
         {}},
        {"seven vertex lines give two facets",
         "part.stl",
         kSevenVertices,
         {},
         nullptr,
         "",
         "",
         "",
         "A0.B0.C0.D0.E0.F0.G0.",
         0,
         {},
         {},
         {"part.vzk3d"}},
        {"existing output is not overwritten",
         "part.stl",
         kTwoFacets,
         {},
         [](Layout& l) { l.scratch.write("out/part.vzk3d", "first run"); },
         "",
         "",
         "",
         "A0.B0.C0.D0.E0.F1.",
         1,
         {"part.stl"},
         {},
         {"part.vzk3d"}},
        {"temporary file not creatable",
         "part.stl",
         kTwoFacets,
         {},
         [](Layout& l) { fs::create_directories(l.tmp / "vzk3d.tmp"); },
         "",
         "",
         "",
         "A0.B0.C0.D0.E1.F1.",
         1,
         {"part.stl"},
         {"vzk3d.tmp"},
         {}},
        {"weight with a decimal comma",
         "part.stl",
         kTwoFacets,
         {"1", "2", "3", "12,5"},
         nullptr,
         "",
         "",
         "",
         "A0.B0.C0.D0.E0.F0.G0.",
         0,
         {},
         {},
         {"part.vzk3d"}},
        {"only the last extension is replaced",
         "gear.rev.stl",
         kTwoFacets,
         {},
         nullptr,
         "",
         "",
         "",
         "A0.B0.C0.D0.E0.F0.G0.",
         0,
         {},
         {},
         {"gear.rev.vzk3d"}},
        {"a name without extension is taken whole",
         "gear",
         kTwoFacets,
         {},
         nullptr,
         "",
         "",
         "",
         "A0.B0.C0.D0.E0.F0.G0.",
         0,
         {},
         {},
         {"gear.vzk3d"}},
        {"a folder as input", "", "", {}, nullptr, "in", "", "", "A1.B0.C0.", 1, {}, {}, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Layout layout;
        // An old text stands in the store beforehand, so the comparison after the run passes only
        // if the program has replaced it.
        layout.setStatus("VZK3DConvert FehlerCode: from an earlier run");
        if (!c.stlName.empty()) layout.stl(c.stlName, c.stlText);
        if (c.prepare) c.prepare(layout);
        // Turns a path field of a row into an argument: "-" gives an empty string, an empty field
        // gives the layout's own path, and any other text is taken below the scratch folder. So
        // "missing" names a folder nobody made, and "in" names the input folder itself.
        auto pick = [&](const std::string& given, const fs::path& standard) {
            if (given == "-") return std::string();
            if (given.empty()) return standard.string();
            return layout.scratch.path(given).string();
        };
        // A row without an input name still passes in/part.stl, a file that was not written. That
        // is how the missing input case comes about.
        std::vector<std::string> arguments = {
            pick(c.inputArgument, layout.in / (c.stlName.empty() ? "part.stl" : c.stlName)),
            pick(c.tempArgument, layout.tmp), pick(c.outputArgument, layout.out)};
        // Only the input field decides this. A "-" there drops all three paths, while a "-" in one
        // of the other two fields alone would pass an empty argument.
        if (c.inputArgument == "-") arguments.clear();
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());

        auto run = runProgram(MESHFLIP_PROGRAM, arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_EQ(run.output, "");  // a console program without console output
        EXPECT_EQ(layout.status(), kMeshflipPrefix + c.codes);
        // In the row that hands over the folder itself as input, the content of that folder is not
        // compared.
        if (c.inputArgument != "in") {
            EXPECT_EQ(layout.files(layout.in), c.inFiles);
        }
        // Folders are listed here as well as files: the row that blocks the temporary file with a
        // folder named vzk3d.tmp expects that name to remain.
        EXPECT_EQ(layout.files(layout.tmp), c.tmpFiles);
        EXPECT_EQ(layout.files(layout.out), c.outFiles);
    }
}

// No stamp arguments are given, so the golden file fixes the default colour, weight and material
// together with the layout of the bytes.
TEST(Meshflip, DefaultStampMatchesGoldenFile) {
    Layout layout;
    auto input = layout.stl("part.stl", kTwoFacets);
    auto run =
        runProgram(MESHFLIP_PROGRAM, {input.string(), layout.tmp.string(), layout.out.string()});
    // An assertion that ends the test, because after a failed run there may be no output to read.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Scratch::read(layout.out / "part.vzk3d"), golden("two_facets_default.vzk3d"));
}

// Reads the output back through the library's reader and compares the stamp field by field. The
// rows show that colours are not clamped (300 and -1 are stored as given), that a plus sign is
// accepted, that the weight takes a comma or a point, and that an empty argument counts as one
// left out.
TEST(Meshflip, StampsColourWeightAndMaterial) {
    struct Case {
        // Red, green, blue, weight and material, in this order. Arguments may be left out only
        // from the end, so an empty string holds the place of an earlier one.
        std::vector<std::string> stamp;
        int32_t red, green, blue;
        float weight;
        std::string materialUtf8;
    } cases[] = {
        {{"12", "34", "56", "12,5", "Edelstahl Ä ö ü ß"}, 12, 34, 56, 12.5f, "Edelstahl Ä ö ü ß"},
        {{"300", "-1", "+7", "0.25"},
         300,
         -1,
         7,
         0.25f,
         "VZK3D-Convert: Es wurde kein Werkstoff angegeben"},
        {{"", "", "", "", ""},
         255,
         255,
         255,
         0.0f,
         "VZK3D-Convert: Es wurde kein Werkstoff angegeben"},
        {{"1", "2", "3", "1.5e+002", "Alu"}, 1, 2, 3, 150.0f, "Alu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.materialUtf8);
        Layout layout;
        std::vector<std::string> arguments = {layout.stl("part.stl", kTwoFacets).string(),
                                              layout.tmp.string(), layout.out.string()};
        arguments.insert(arguments.end(), c.stamp.begin(), c.stamp.end());
        auto run = runProgram(MESHFLIP_PROGRAM, arguments);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        std::string error;
        auto part = solidview::readVzk3d(layout.out / "part.vzk3d", &error);
        ASSERT_TRUE(part) << error;
        EXPECT_EQ(part->stamp.red, c.red);
        EXPECT_EQ(part->stamp.green, c.green);
        EXPECT_EQ(part->stamp.blue, c.blue);
        // An exact comparison of floats works here because 12.5, 0.25, 0 and 150 (from "1.5e+002")
        // have exact binary values. A weight such as 0.1 would have to be written as a float
        // literal.
        EXPECT_EQ(part->stamp.weight, c.weight);
        EXPECT_EQ(part->materialUtf8(), c.materialUtf8);
        // The file holds the material in code page 1252, where "Ä" is the one byte C4, while the
        // argument has the two UTF-8 bytes C3 84. The check before this one sees only the text
        // converted back; this one sees the stored bytes.
        EXPECT_EQ(part->stamp.material, platform::utf8ToCp1252(c.materialUtf8));
        EXPECT_EQ(part->facetCount(), 2u);
    }
}

// An argument or number that does not parse is a conversion error: the steps are still taken so
// that the macro learns of it, nothing is written (E1.), the input stays, and a message on stderr
// names the argument or the line. Only an argument gives exit code 2.
TEST(Meshflip, ConversionErrorStatusTable) {
    // 5 << 20 is 5242880 digits. The row adds an "x", which makes the field no number and gives
    // the 5242881 characters named in its message.
    const std::string hugeField(5 << 20, '7');
    struct Case {
        const char* what;
        std::string stl;
        std::vector<std::string> stamp;
        std::string codes;
        int exitCode;
        // Searched for within the output, so a row may give only a part of it. A row that ends in
        // a newline also checks that nothing follows on that line.
        std::string message;
    } cases[] = {
        {"colour that is not an integer",
         kTwoFacets,
         {"12x"},
         "A0.B0.C0.D0.E1.F1.",
         2,
         "Meshflip: conversion error: red \"12x\" is not a valid integer value\n"},
        {"weight that is not a number",
         kTwoFacets,
         {"1", "2", "3", "schwer"},
         "A0.B0.C0.D0.E1.F1.",
         2,
         "Meshflip: conversion error: weight \"schwer\" is not a valid floating point value\n"},
        {"weight nan",
         kTwoFacets,
         {"1", "2", "3", "nan"},
         "A0.B0.C0.D0.E1.F1.",
         2,
         "weight \"nan\" is not a valid floating point value"},
        {"weight infinity",
         kTwoFacets,
         {"1", "2", "3", "-Infinity"},
         "A0.B0.C0.D0.E1.F1.",
         2,
         "weight \"-Infinity\" is not a valid floating point value"},
        {"weight beyond the float range",
         kTwoFacets,
         {"1", "2", "3", "1e39"},
         "A0.B0.C0.D0.E1.F1.",
         2,
         "weight \"1e39\" is outside the floating point range"},
        {"weight with a hexadecimal number",
         kTwoFacets,
         {"1", "2", "3", "0x1p3"},
         "A0.B0.C0.D0.E1.F1.",
         2,
         "weight \"0x1p3\" is not a valid floating point value"},
        {"bad argument and no input", "", {"1", "2", "3", "nan"}, "A1.B0.C0.", 2, "weight \"nan\""},
        {"number field that does not parse",
         "vertex 1 2 3\nvertex 1 2 3\nvertex 1 2 drei\n",
         {},
         "A0.B0.C0.D0.E1.F1.",
         1,
         ", line 3: \"drei\" is not a valid floating point value\n"},
        {"fewer than three numbers",
         "vertex 1 2 3\nvertex 1 2\nvertex 1 2 3\n",
         {},
         "A0.B0.C0.D0.E1.F1.",
         1,
         "line 2: the vertex line has fewer than three numbers"},
        {"nan",
         "vertex nan 0 0\nvertex 1 2 3\nvertex 1 2 3\n",
         {},
         "A0.B0.C0.D0.E1.F1.",
         1,
         "line 1: \"nan\" is not a valid floating point value"},
        {"infinity in a normal",
         "facet normal 0 0 infinity\n" + kSevenVertices,
         {},
         "A0.B0.C0.D0.E1.F1.",
         1,
         "line 1: \"infinity\" is not a valid floating point value"},
        {"beyond the float range",
         "vertex 1 2 3\nvertex 1 2 3\nvertex 1e400 0 0\n",
         {},
         "A0.B0.C0.D0.E1.F1.",
         1,
         "line 3: \"1e400\" is outside the floating point range"},
        {"decimal comma",
         "vertex 1,5 2 3\nvertex 1 2 3\nvertex 1 2 3\n",
         {},
         "A0.B0.C0.D0.E1.F1.",
         1,
         "line 1: \"1,5\" is not a valid floating point value"},
        {"hexadecimal number",
         "vertex 1 2 3\nvertex 0x1p3 2 3\nvertex 1 2 3\n",
         {},
         "A0.B0.C0.D0.E1.F1.",
         1,
         "line 2: \"0x1p3\" is not a valid floating point value"},
        {"five fields",
         "vertex 1 2 3\nvertex 1 2 3 4 5\nvertex 1 2 3\n",
         {},
         "A0.B0.C0.D0.E1.F1.",
         1,
         "line 2: \"3 4 5\" is not a valid floating point value"},
        {"a NUL byte in a field",
         std::string("vertex 1 2 3\nvertex 1 2\0 3\nvertex 1 2 3\n", 38),
         {},
         "A0.B0.C0.D0.E1.F1.",
         1,
         "line 2: \"2\\x00\" is not a valid floating point value\n"},
        {"a 5 MB field",
         "vertex 1 2 3\nvertex 1 2 3\nvertex 1 2 " + hugeField + "x\n",
         {},
         "A0.B0.C0.D0.E1.F1.",
         1,
         "line 3: \"" + std::string(80, '7') +
             "\" (the first 80 of 5242881 characters) is not a valid floating point value\n"},
        {"bad argument and bad number",
         "vertex 1 2 3\nvertex 1 2 3\nvertex nan 0 0\n",
         {"1", "2", "3", "inf"},
         "A0.B0.C0.D0.E1.F1.",
         2,
         "weight \"inf\" is not a valid floating point value\nMeshflip: conversion error: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Layout layout;
        // The status starts as a full success, the worst text to leave behind: a run that failed
        // without reporting it would be seen here.
        layout.setStatus(kMeshflipPrefix + "A0.B0.C0.D0.E0.F0.G0.");
        if (!c.stl.empty()) layout.stl("part.stl", c.stl);
        std::vector<std::string> arguments = {(layout.in / "part.stl").string(),
                                              layout.tmp.string(), layout.out.string()};
        arguments.insert(arguments.end(), c.stamp.begin(), c.stamp.end());
        auto run = runProgram(MESHFLIP_PROGRAM, arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // On a failure only the first 1000 characters are printed, so that a program that echoed
        // the 5 MB field would not flood the test log.
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output.substr(0, 1000);
        // The bound holds for all rows, the huge field included, so a message must shorten what it
        // quotes.
        EXPECT_LT(run.output.size(), 500u);
        EXPECT_EQ(layout.status(), kMeshflipPrefix + c.codes);
        // The input must still be there after a conversion error. The row without STL text never
        // wrote one, hence its count of 0.
        EXPECT_EQ(layout.files(layout.in).size(), c.stl.empty() ? 0u : 1u);
        EXPECT_TRUE(layout.files(layout.tmp).empty());
        EXPECT_TRUE(layout.files(layout.out).empty());
    }
}

// One vertex line makes no facet (1 / 3 = 0), so the run ends at D1 although its fields are no
// numbers either. The number error would show as E1 only if there were a facet to write.
TEST(Meshflip, BadNumbersWithoutAFacetReportNoFacets) {
    Layout layout;
    auto run = runProgram(MESHFLIP_PROGRAM, {layout.stl("part.stl", "vertex x y z\n").string(),
                                             layout.tmp.string(), layout.out.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(layout.status(), kMeshflipPrefix + "A0.B0.C0.D1.");
}

TEST(Meshflip, TabSeparatedNumbersConvert) {
    Layout layout;
    // Tabs stand between fields, before a keyword and after the last number. The lines around a
    // facet, such as "outer loop", are left out, which the reader also accepts.
    std::string tabs = "facet normal\t0\t0\t1\n\tvertex\t1\t2\t3\nvertex 4\t5\t6\t\nvertex 7 8 9\n";
    auto run = runProgram(MESHFLIP_PROGRAM, {layout.stl("part.stl", tabs).string(),
                                             layout.tmp.string(), layout.out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto part = solidview::readVzk3d(layout.out / "part.vzk3d");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->vertices, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The file's single normal appears three times, because the part holds one normal for each
    // vertex, in the same order as the vertices.
    EXPECT_EQ(part->normals, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
}

TEST(Meshflip, CopiesAcrossFileSystems) {
    // /dev/shm is another file system on most machines: the output is then copied, not linked.
    Layout layout;
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
    // The folder lies outside the scratch folder, so its name must be unique: test runs at the
    // same time would otherwise share it.
    fs::path shm = "/dev/shm/" + testing_support::uniqueName("meshflip-test-");
    fs::create_directories(shm);
    auto run = runProgram(MESHFLIP_PROGRAM, {layout.stl("part.stl", kTwoFacets).string(),
                                             shm.string(), layout.out.string()});
    // The checks from here on do not end the test when they fail, so the removal of the folder at
    // the end is still reached.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(Scratch::read(layout.out / "part.vzk3d"), golden("two_facets_default.vzk3d"));
    EXPECT_TRUE(fs::is_empty(shm));
    fs::remove_all(shm);
}

// An input that is no STL file (a folder, a FIFO, a device, a file larger than any export) is an
// input that cannot be read: the program neither waits for the FIFO's writer nor reads without
// end, reports step A as failed and leaves the input as it is.
TEST(Meshflip, AnInputThatIsNoStlFileFailsStepAAtOnce) {
    // The layout is shared by all kinds. Each input is named after its kind, so an earlier one
    // left in the folder is not in the way of the next.
    Layout layout;
    for (const testing_support::Hostile kind : testing_support::kHostileKinds) {
        SCOPED_TRACE(testing_support::describe(kind));
        const fs::path input = layout.in / (std::string(testing_support::describe(kind)) + ".stl");
        testing_support::makeHostile(kind, input, solidview::StlText::kMaxBytes);
        // Every kind expects the same status text, so it is cleared each time; otherwise the text
        // of the kind before would pass for this one's.
        layout.setStatus("");
        testing_support::Child meshflip(MESHFLIP_PROGRAM,
                                        {input.string(), layout.tmp.string(), layout.out.string()});
        EXPECT_EQ(meshflip.wait(std::chrono::seconds(30)), 1);
        EXPECT_EQ(layout.status(), kMeshflipPrefix + "A1.B0.C0.");
        // The input must still be of the kind that was made, neither removed nor replaced by a
        // regular file.
        EXPECT_EQ(fs::status(input).type(), testing_support::typeOf(kind));
        EXPECT_TRUE(Layout::files(layout.out).empty());
    }
}

namespace {

// Waits until the inotify descriptor `watch` tells of a creation; false when none came within the
// deadline.
bool waitForCreation(int watch, std::chrono::seconds deadline) {
    pollfd fd{watch, POLLIN, 0};
    // poll counts in milliseconds, so 60 seconds become 60000. Its result is 0 at the deadline and
    // -1 on an error, and both are reported as false.
    if (::poll(&fd, 1, int(std::chrono::milliseconds(deadline).count())) != 1) return false;
    alignas(inotify_event) char events[4096];
    // Which file was created is not looked at. The answer means a creation only because the caller
    // asks inotify for IN_CREATE and nothing else.
    return ::read(watch, events, sizeof events) > 0;
}

}  // namespace

// Killed while it copies its output into another file system (as at a logout), a converter leaves
// no half file under the output's name; the next run removes the partial copy it left and
// converts. Both converters, an output of some 10 MB.
TEST(Converters, AKillDuringTheCopyLeavesNoHalfOutputAndTheNextRunCleansUp) {
    // At 50 bytes a facet the 200000 facets give 10000000 bytes, so the copy lasts long enough for
    // a kill to fall into it.
    std::string stl = "solid big\n";
    const size_t facets = 200000;
    for (size_t i = 0; i < facets; ++i)
        stl += "facet normal 0 0 1\nouter loop\nvertex " + std::to_string(i) +
               " 0 0\nvertex 1 1 0\nvertex 0 1 0\nendloop\nendfacet\n";
    stl += "endsolid big\n";
    struct Case {
        const char* program;
        std::string output;
        // The exact size of a complete output. No material is given, so the .vzk3d file carries
        // the default text of 48 characters: 104 + 48 + 10000000 = 10000152 bytes. The binary STL
        // has 84 + 10000000 = 10000084.
        uint64_t size;
    } cases[] = {
        {MESHFLIP_PROGRAM, "big.vzk3d",
         104 + std::strlen("VZK3D-Convert: Es wurde kein Werkstoff angegeben") + 50 * facets},
        {MESHPRESS_PROGRAM, "big.stl", 84 + 50 * facets},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Layout layout;
        // A file system of its own forces the copy instead of a link. Its 64 MiB have room for a
        // partial copy and a full output side by side. Where it cannot be mounted the whole test
        // is skipped.
        testing_support::SmallDisk disk(layout.scratch.path("disk"), 64 << 20);
        if (!disk.mounted()) GTEST_SKIP() << disk.why();
        const fs::path out = disk.folder();
        const fs::path input = layout.stl("big.stl", stl);
        // The watch must be in place before the converter starts, or the creation could pass
        // unseen, and after the disk is mounted, since it follows the folder found under the path
        // at that moment.
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, out.c_str(), IN_CREATE), 0);
        {
            testing_support::Child converter(c.program,
                                             {input.string(), layout.tmp.string(), out.string()});
            ASSERT_TRUE(waitForCreation(watch, std::chrono::seconds(60)));
            ::kill(converter.pid(), SIGKILL);
            // A process ended by a signal is reported as 128 plus its number, here 128 + 9 = 137.
            EXPECT_EQ(converter.wait(std::chrono::seconds(30)), 128 + SIGKILL);
        }
        ::close(watch);
        const fs::path output = out / c.output;
        // Both outcomes are allowed: no output yet, or a complete one when the kill came after the
        // copy had taken its final name.
        if (fs::exists(output)) {
            EXPECT_EQ(fs::file_size(output), c.size) << "a half file";
        }
        if (!fs::exists(input)) continue;  // the run had ended: nothing to clean up
        // The exit code is not checked. If the first run had already put its output in place but
        // not yet removed the input, this run refuses to overwrite it and fails, and the folder is
        // still as it should be.
        runProgram(c.program, {input.string(), layout.tmp.string(), out.string()});
        EXPECT_EQ(Layout::files(out), std::vector<std::string>{c.output});
        EXPECT_EQ(fs::file_size(output), c.size);
    }
}

// Partial copies that no running conversion holds are removed by the next run into the folder,
// whatever output they were for; one that a running conversion holds, and files of other names,
// stay.
TEST(Converters, ARunRemovesOnlyTheLeftoversOfItsOwnThatNobodyHolds) {
    Layout layout;
    testing_support::SmallDisk disk(layout.scratch.path("disk"), 1 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const fs::path out = disk.folder();
    // The first two names are leftovers to be removed. The others must stay: one is held below,
    // one belongs to Meshpress, one lacks the leading dot, one lacks the ending of six characters,
    // and the last is an ordinary output.
    for (const char* name : {".part.vzk3d.vzk3d.tmp.a1B2c3", ".gear.vzk3d.vzk3d.tmp.zzzzzz",
                             ".held.vzk3d.vzk3d.tmp.q9Q9q9", ".part.stl.meshpress.tmp.a1B2c3",
                             "part.vzk3d.vzk3d.tmp.a1B2c3", ".notes.vzk3d.tmp", "keep.vzk3d"})
        std::ofstream(out / name) << "half";
    // Plays the running conversion. The lock belongs to this open descriptor and ends when it is
    // closed, so it must stay open until the program has finished.
    const int held = ::open((out / ".held.vzk3d.vzk3d.tmp.q9Q9q9").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    auto run = runProgram(MESHFLIP_PROGRAM, {layout.stl("part.stl", kTwoFacets).string(),
                                             layout.tmp.string(), out.string()});
    ::close(held);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Of the seven files two are gone and the new output has joined them, which leaves six. The
    // list is in byte order, with the dot names first.
    EXPECT_EQ(Layout::files(out),
              (std::vector<std::string>{".held.vzk3d.vzk3d.tmp.q9Q9q9", ".notes.vzk3d.tmp",
                                        ".part.stl.meshpress.tmp.a1B2c3", "keep.vzk3d",
                                        "part.vzk3d", "part.vzk3d.vzk3d.tmp.a1B2c3"}));
    EXPECT_EQ(Scratch::read(out / "part.vzk3d"), golden("two_facets_default.vzk3d"));
}
