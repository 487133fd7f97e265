/*
 * Checks the reading of ASCII STL: loading a file into text, turning its normal and vertex lines
 * into binary facet records, and parsing a single decimal field. The tests build small or very
 * large texts, parse them and compare records, error line, error message and the count of vertex
 * lines. Two contracts run through them: an error leaves no facets but still a full count of
 * vertex lines, and the number of threads must not change the result. Values are compared as bytes
 * where rounding or the sign of zero matters.
 */
#include "solidview/ascii_stl.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "memory_limit.h"
#include "testing/scratch.h"

using solidview::AsciiStlResult;
using solidview::FacetBuffer;
using solidview::parseAsciiStl;
using testing_support::Scratch;

namespace {

// The 12 floats of a facet record: normal, then the three vertices.
std::vector<float> facetFloats(const AsciiStlResult& result, size_t facet) {
    // 48 bytes are 12 floats of 4 bytes; the caller must pass an index below facetCount().
    std::vector<float> floats(12);
    std::memcpy(floats.data(), result.mesh.facets.record(facet), 48);
    return floats;
}

// Each argument holds three numbers in one string. The block takes seven lines, with the normal on
// its first and the vertices on its third to fifth, which matters when an expected error line is
// worked out.
std::string facet(const std::string& normal, const std::string& a, const std::string& b,
                  const std::string& c) {
    return "facet normal " + normal + "\n outer loop\n  vertex " + a + "\n  vertex " + b +
           "\n  vertex " + c + "\n endloop\nendfacet\n";
}

}  // namespace

// The second facet mixes signs, exponents and bare points: "1.5e+002" must read as 150 and "5." as
// 5. Vector equality takes -0 and 0 as equal, so the sign of "-0" is not settled here;
// DecimalFields compares bits for that.
TEST(AsciiStl, FacetsCarryTheirNormalAndVerticesInOrder) {
    auto result =
        parseAsciiStl("solid x\n" + facet("0 0 1", "1 2 3", "4 5 6", "7 8 9") +
                      facet("0 -1 0", "-1 -2 -3", "1.5e+002 2E-1 +3", ".5 5. -0") + "endsolid x\n");
    ASSERT_FALSE(result.error);
    ASSERT_EQ(result.mesh.facetCount(), 2u);
    EXPECT_EQ(facetFloats(result, 0), (std::vector<float>{0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(facetFloats(result, 1),
              (std::vector<float>{0, -1, 0, -1, -2, -3, 150, 0.2f, 3, 0.5f, 5, -0.0f}));
    const std::byte* record = result.mesh.facets.record(1);
    // After the 48 bytes of floats a binary STL record ends in a two-byte attribute count, which
    // must be zero.
    EXPECT_EQ(record[48], std::byte{0});
    EXPECT_EQ(record[49], std::byte{0});
}

// Every line is checked for its keyword anywhere, "vertex" first; the numbers start seven
// characters after the keyword's first letter and are separated by blanks (spaces or tabs).
TEST(AsciiStl, LineCases) {
    // In "vertex1 2 3" the numbers start at index 7, after the "1", so just "2" and "3" remain and
    // the line has too few. In "vertex 1 2 3 4" the first two fields end at a blank and the third
    // is the rest, "3 4", which is no number. Blanks at the end of a line do no harm. The text
    // with a NUL byte needs an explicit length, since a string built from the bare literal would
    // end at that byte.
    struct Case {
        const char* what;
        std::string text;
        size_t facets;
        std::vector<float> firstFacet;  // empty: not checked
        const char* error;              // nullptr: no error
        size_t errorLine;
    } cases[] = {
        {"tabs separate the numbers",
         "facet normal\t0\t0\t1\nvertex\t1\t2\t3\n\tvertex 4\t5 6\nvertex 7 8\t9\t\n",
         1,
         {0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         nullptr,
         0},
        {"CR and CR LF line ends, no final one",
         "facet normal 0 0 1\r\nvertex 1 2 3\rvertex 4 5 6\r\nvertex 7 8 9",
         1,
         {0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         nullptr,
         0},
        {"seven vertex lines give two facets; the seventh is still parsed",
         "vertex 1 1 1\nvertex 2 2 2\nvertex 3 3 3\nvertex 4 4 4\nvertex 5 5 5\nvertex 6 6 6\n"
         "vertex 7 7 7\n",
         2,
         {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3},
         nullptr,
         0},
        {"a line with both keywords is a vertex line",
         "vertex 1 2 3 \nx normal vertex 4 5 6\nvertex 7 8 9\n",
         1,
         {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         nullptr,
         0},
        {"the keyword may stand anywhere",
         "abcvertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\n",
         1,
         {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         nullptr,
         0},
        {"more normals than facets are dropped",
         "normal 1 0 0\nnormal 0 1 0\nvertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\nnormal 0 0 1\n",
         1,
         {1, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         nullptr,
         0},
        {"a facet without a normal line has a zero normal",
         "vertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\n",
         1,
         {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         nullptr,
         0},
        {"no vertex line", "solid x\nendsolid x\n", 0, {}, nullptr, 0},
        {"fewer than three numbers",
         "solid x\nvertex 1 2 3\nvertex 1 2\nvertex 7 8 9\n",
         0,
         {},
         "the vertex line has fewer than three numbers",
         3},
        {"a normal with two numbers",
         "facet normal 1 2\nvertex 1 2 3\nvertex 1 2 3\nvertex 7 8 9\n",
         0,
         {},
         "the normal line has fewer than three numbers",
         1},
        {"a keyword without numbers",
         "vertex 1 2 3\nvertex 1 2 3\nvertex",
         0,
         {},
         "the vertex line has fewer than three numbers",
         3},
        {"four numbers: the third field is the rest of the line",
         "vertex 1 2 3 4\nvertex 1 2 3\nvertex 7 8 9\n",
         0,
         {},
         "\"3 4\" is not a valid floating point value",
         1},
        {"a decimal comma does not parse",
         "vertex 1 2 3\nvertex 1,5 2 3\nvertex 7 8 9\n",
         0,
         {},
         "\"1,5\" is not a valid floating point value",
         2},
        {"no separator: the first character after the keyword is skipped",
         "vertex1 2 3\nvertex 1 2 3\nvertex 7 8 9\n",
         0,
         {},
         "the vertex line has fewer than three numbers",
         1},
        {"five numbers",
         "vertex 1 2 3 4 5\nvertex 1 2 3\nvertex 7 8 9\n",
         0,
         {},
         "\"3 4 5\" is not a valid floating point value",
         1},
        {"not a number",
         "vertex 1 2 3\nvertex 1 2 3\nvertex nan 0 0\n",
         0,
         {},
         "\"nan\" is not a valid floating point value",
         3},
        {"an infinity",
         "vertex 1 -inf 3\nvertex 1 2 3\nvertex 1 2 3\n",
         0,
         {},
         "\"-inf\" is not a valid floating point value",
         1},
        {"a hexadecimal number",
         "facet normal 0x1p3 0 0\nvertex 1 2 3\nvertex 1 2 3\nvertex 1 2 3\n",
         0,
         {},
         "\"0x1p3\" is not a valid floating point value",
         1},
        {"beyond the float range",
         "vertex 1 2 3\nvertex 1e400 2 3\nvertex 1 2 3\n",
         0,
         {},
         "\"1e400\" is outside the floating point range",
         2},
        {"a NUL byte in a field",
         std::string("vertex 1 2 3\0x\nvertex 1 2 3\nvertex 1 2 3\n", 40),
         0,
         {},
         "\"3\\x00x\" is not a valid floating point value",
         1},
        {"an error line counts in CR LF text",
         "solid\r\n\r\nvertex 1 2 x\r\nvertex 1 2 3\r\nvertex 1 2 3\r\n",
         0,
         {},
         "\"x\" is not a valid floating point value",
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = parseAsciiStl(c.text);
        if (c.error) {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->message, c.error);
            EXPECT_EQ(result.error->line, c.errorLine);
            // Good vertex lines before the bad one must not leave a partial mesh behind.
            EXPECT_EQ(result.mesh.facetCount(), 0u);
            continue;
        }
        // The streamed message is evaluated only when the assertion fails, which is when error is
        // set and may be dereferenced.
        ASSERT_FALSE(result.error) << result.error->message;
        ASSERT_EQ(result.mesh.facetCount(), c.facets);
        if (!c.firstFacet.empty()) {
            EXPECT_EQ(facetFloats(result, 0), c.firstFacet);
        }
    }
}

// Here the error sits on the first of two vertex lines and on the second of four, so the count has
// to run on past the bad line. A caller can then tell a text with fewer than three vertex lines
// from one with a bad number.
TEST(AsciiStl, ErrorStillCountsAllVertexLines) {
    // With fewer than three vertex lines there is no facet, so the converter reports that
    // instead of the bad number.
    auto few = parseAsciiStl("vertex 1 x 3\nvertex 1 2 3\n");
    ASSERT_TRUE(few.error);
    EXPECT_EQ(few.mesh.vertexLines, 2u);
    auto many = parseAsciiStl("vertex 1 2 3\nvertex 1 x 3\nvertex 1 2 3\nvertex 4 5 6\n");
    ASSERT_TRUE(many.error);
    EXPECT_EQ(many.mesh.vertexLines, 4u);
}

// A field is a decimal number or nothing: "nan", "inf" and hexadecimal numbers, which from_chars
// would take, are refused, and so is a number that a float cannot hold; one too small for a float
// becomes zero or a subnormal.
TEST(AsciiStl, DecimalFields) {
    using solidview::FieldProblem;
    // value counts only with FieldProblem::None. The range cases sit around the largest float,
    // 3.4028235e38: that value itself passes, while 3.5e38 and 1e39 are refused. At the small end
    // nothing is refused: 1e-40 stays a subnormal and 1e-50 becomes zero.
    struct Case {
        const char* field;
        FieldProblem problem;
        float value;
    } cases[] = {
        {"1.5e+002", FieldProblem::None, 150.0f},
        {"+7", FieldProblem::None, 7.0f},
        {"-.5", FieldProblem::None, -0.5f},
        {"5.", FieldProblem::None, 5.0f},
        {"3.4028235e38", FieldProblem::None, 3.4028235e38f},
        {"1e-50", FieldProblem::None, 0.0f},
        {"-1e-400", FieldProblem::None, -0.0f},
        {"1e-40", FieldProblem::None, 1e-40f},
        {"123456789012345678901234567890", FieldProblem::None, 1.2345679e29f},
        {"1e39", FieldProblem::OutOfRange, 0},
        {"-1e400", FieldProblem::OutOfRange, 0},
        {"3.5e38", FieldProblem::OutOfRange, 0},
        {"nan", FieldProblem::NotDecimal, 0},
        {"NaN", FieldProblem::NotDecimal, 0},
        {"-nan", FieldProblem::NotDecimal, 0},
        {"nan(1)", FieldProblem::NotDecimal, 0},
        {"inf", FieldProblem::NotDecimal, 0},
        {"+infinity", FieldProblem::NotDecimal, 0},
        {"-INF", FieldProblem::NotDecimal, 0},
        {"0x1p3", FieldProblem::NotDecimal, 0},
        {"1,5", FieldProblem::NotDecimal, 0},
        {"+-5", FieldProblem::NotDecimal, 0},
        {"-+5", FieldProblem::NotDecimal, 0},
        {"1e", FieldProblem::NotDecimal, 0},
        {".", FieldProblem::NotDecimal, 0},
        {"", FieldProblem::NotDecimal, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // No accepted case expects -1, so a parser that reports None without storing a number is
        // caught.
        float value = -1;
        EXPECT_EQ(solidview::parseDecimalField(c.field, value), c.problem);
        if (c.problem == FieldProblem::None) {
            // Comparing bytes tells -0 from 0, which == would not: "-1e-400" has to keep its sign
            // although it underflows to zero.
            EXPECT_EQ(std::memcmp(&value, &c.value, 4), 0) << value;
        }
    }
}

TEST(AsciiStl, FieldsInMessagesAreShort) {
    // 5 << 20 is 5242880 digits, followed in the text by an "x" that makes the field invalid.
    std::string huge(5 << 20, '7');
    // A 5 MB field in a line: the reader's message holds only the start of it.
    auto result = parseAsciiStl("vertex 1 2 3\nvertex 1 2 " + huge + "x\nvertex 1 2 3\n");
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->line, 2u);
    EXPECT_LT(result.error->message.size(), 200u);
    // rfind with position 0 can match only at the start, so this asks that the message begin with
    // a quote, exactly 80 sevens and the closing quote.
    EXPECT_EQ(result.error->message.rfind("\"" + std::string(80, '7') + "\"", 0), 0u);
}

// The quick number path must give exactly what a correctly rounding parser gives.
TEST(AsciiStl, NumbersRoundLikeFromChars) {
    // The fixed seed gives the same random sequence in each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    // Several of these are hard to round. 16777217 is 2^24 + 1, halfway between two floats, and
    // goes to the even one, 16777216; 16777219 is also halfway and goes to 16777220.
    // 9007199254740993 is 2^53 + 1, which even a double cannot hold exactly.
    std::vector<std::string> numbers = {"0.1",
                                        "16777217",
                                        "16777219",
                                        "3.4028235e38",
                                        "1.00000005960464477539",
                                        "0.000000e+00",
                                        "-0.0",
                                        "8.589973e9",
                                        "1.17549435e-38",
                                        "7.038531e-26",
                                        "9007199254740993",
                                        "123456789012345678901234567890"};
    for (int i = 0; i < 20000; ++i) {
        char text[64];
        // The shift leaves 53 random bits, which ldexp scales into [0, 1); the power of ten then
        // runs from 10^-20 to 10^19. That stays inside the float range, so no number here may be
        // refused.
        double value = std::ldexp(static_cast<double>(random() >> 11), -53) *
                       std::pow(10.0, static_cast<int>(random() % 40) - 20);
        const char* formats[] = {"%e", "%f", "%.9g", "%.17g", "%.3e", "%.12f"};
        std::snprintf(text, sizeof text, formats[i % 6], (i & 1) ? value : -value);
        numbers.push_back(text);
    }
    std::string stl;
    // Each number fills a whole vertex line, so number j becomes vertex j % 3 of facet j / 3.
    for (const auto& n : numbers)
        stl += "vertex " + n + " " + n + " " + n + "\n";
    auto result = parseAsciiStl(stl);
    ASSERT_FALSE(result.error) << result.error->message;
    ASSERT_EQ(result.mesh.vertexLines, numbers.size());
    // The 12 fixed and 20000 random numbers make 20012 vertex lines, hence 6670 facets. The last
    // two numbers belong to no facet: they are parsed, but not compared here.
    for (size_t j = 0; j < result.mesh.facetCount() * 3; ++j) {
        float expected;
        std::from_chars(numbers[j].data(), numbers[j].data() + numbers[j].size(), expected);
        float got;
        // A vertex is three floats, 12 bytes, and only its first coordinate is read. For j = 4
        // that is the second vertex of facet 1, 12 bytes past kVertexOffset in its record.
        std::memcpy(
            &got, result.mesh.facets.record(j / 3) + FacetBuffer::kVertexOffset + 12 * (j % 3), 4);
        // Bits are compared because the result must match exactly, including the sign of "-0.0".
        ASSERT_EQ(std::memcmp(&got, &expected, 4), 0) << numbers[j];
    }
}

TEST(AsciiStl, ParallelPartsGiveTheSameResult) {
    std::string stl = "solid big\r\n";
    for (int k = 0; k < 60000; ++k) {
        // to_string prints six decimals, so k = 1 and i = 2 give "2.001000e-1", which is 0.2001.
        // The coordinates change from facet to facet, so parts joined in the wrong order would
        // show up in the comparison.
        auto n = [&](int i) { return std::to_string(k * 0.001 + i) + "e-1"; };
        stl += facet(n(0) + " " + n(1) + " " + n(2), n(3) + " 1 2", n(4) + " 3 4", "5 6 " + n(5));
    }
    ASSERT_GT(stl.size(), 8u << 20);  // several chunks
    auto serial = parseAsciiStl(stl, 1);
    auto parallel = parseAsciiStl(stl, 4);
    ASSERT_FALSE(serial.error);
    ASSERT_FALSE(parallel.error);
    EXPECT_EQ(serial.mesh.facetCount(), 60000u);
    // This must stop the test on a mismatch, because the memcmp below reads the serial size from
    // both buffers.
    ASSERT_EQ(serial.mesh.facets.bytes().size(), parallel.mesh.facets.bytes().size());
    EXPECT_EQ(std::memcmp(serial.mesh.facets.bytes().data(), parallel.mesh.facets.bytes().data(),
                          serial.mesh.facets.bytes().size()),
              0);

    // A bad number deep in the text is found at the same line.
    stl[stl.rfind("vertex ") + 7] = '#';
    // "vertex " is seven characters long, so the index just set is the first character of the last
    // vertex line's first number. Both runs must agree on line, message and vertex count, although
    // with several threads the line has to be counted across parts.
    auto serialError = parseAsciiStl(stl, 1);
    auto parallelError = parseAsciiStl(stl, 4);
    ASSERT_TRUE(serialError.error);
    ASSERT_TRUE(parallelError.error);
    EXPECT_EQ(serialError.error->line, parallelError.error->line);
    EXPECT_EQ(serialError.error->message, parallelError.error->message);
    EXPECT_EQ(serialError.mesh.vertexLines, parallelError.mesh.vertexLines);

    // With a second bad number in an earlier chunk, that one is reported.
    stl[stl.find("vertex ", 3 << 20) + 7] = '#';
    // The search starts 3145728 bytes into the text and spoils the next vertex line after that.
    // The bad number at the end is still there, so separate parts can each meet an error, and the
    // one on the lowest line has to win whichever thread finishes first.
    auto serialFirst = parseAsciiStl(stl, 1);
    auto parallelFirst = parseAsciiStl(stl, 4);
    ASSERT_TRUE(parallelFirst.error);
    EXPECT_LT(parallelFirst.error->line, parallelError.error->line);
    EXPECT_EQ(serialFirst.error->line, parallelFirst.error->line);
    EXPECT_EQ(serialFirst.mesh.vertexLines, parallelFirst.mesh.vertexLines);
}

TEST(AsciiStl, TextFilesByTheirByteOrderMark) {
    Scratch scratch;
    const std::string body = "facet normal 0 0 1\nvertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\n";
    std::string utf16le = "\xFF\xFE";
    std::string utf16be = "\xFE\xFF";
    // The body is plain ASCII, so each UTF-16 unit is the character's byte and a zero byte: "f" is
    // 66 00 in little endian and 00 66 in big endian.
    for (char c : body) {
        utf16le += c;
        utf16le += '\0';
        utf16be += '\0';
        utf16be += c;
    }
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {{"plain.stl", body},
                 {"utf8.stl", "\xEF\xBB\xBF" + body},
                 {"utf16le.stl", utf16le},
                 {"utf16be.stl", utf16be}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto text = solidview::StlText::load(scratch.write(c.name, c.bytes), &error);
        ASSERT_TRUE(text) << error;
        // All four encodings must come out as the same bytes, without the byte order mark.
        EXPECT_EQ(text->text(), body);
    }
    // A path that does not exist and a folder both fail, here without an error string to fill.
    EXPECT_FALSE(solidview::StlText::load(scratch.path("missing.stl")));
    EXPECT_FALSE(solidview::StlText::load(scratch.root()));
    auto empty = solidview::StlText::load(scratch.write("empty.stl", ""));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), "");
}

// Memory that runs out for the facets (on any of the parsing threads, or for another thread) is
// an error of the text, not the end of the program; the vertex lines are still counted.
TEST(AsciiStl, MemoryThatRunsOutIsAnErrorOfItsOwn) {
    SKIP_WHERE_A_FAILED_ALLOCATION_ENDS_THE_PROGRAM();
    std::string text = "solid x\n";
    const size_t facets = 100000;
    // A facet takes 93 characters plus the digits of i, so 100000 of them come to about 9.8
    // million, above the 8388608 asked for below.
    for (size_t i = 0; i < facets; ++i)
        text += facet("0 0 1", "1 2 3", "4 5 6", std::to_string(i) + " 8 9");
    text += "endsolid x\n";
    ASSERT_GT(text.size(), size_t(8) << 20);
    for (unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        // The 100000 records of 50 bytes need 5000000 bytes, far more than the 1 << 20 given here.
        // The result is packed into one string, so a single comparison covers line, message and
        // both counts.
        const auto outcome = solidview_test::runWithLittleMemory(1 << 20, [&] {
            AsciiStlResult result = parseAsciiStl(text, threads);
            if (!result.error) return std::string("parsed");
            return std::to_string(result.error->line) + " " + result.error->message + " " +
                   std::to_string(result.mesh.vertexLines) + " " +
                   std::to_string(result.mesh.facetCount());
        });
        ASSERT_TRUE(outcome) << "the parse did not end normally";
        EXPECT_EQ(*outcome, "0 there is not enough memory for its facets 300000 0");
    }
}
