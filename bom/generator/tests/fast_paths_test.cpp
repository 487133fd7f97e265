// The faster paths of reading and building, compared with the plain rules on generated input:
// line splitting and decoding, product weights on exports in which lines repeat (the step skips
// what a repeat would write again), and the build's working rows against the grid steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "bom/build.h"
#include "bom/generator.h"
#include "bom/numbers.h"
#include "bom/parallel.h"
#include "bom/record.h"
#include "bom/record_index.h"
#include "bom/steps.h"
#include "myfunctions/fields.h"
#include "testing/scratch.h"

using namespace bom;
using testing_support::Scratch;

namespace {

// The record list of an export generated with `options` into the scratch folder.
Lines generatedRecords(Scratch& scratch, const GeneratorOptions& options) {
    std::string error;
    TextLines text;
    EXPECT_TRUE(generateExportFolder(scratch.path("export"), options, &error) &&
                readExportFile(scratch.path("export") / files::kExport, text, &error))
        << error;
    return std::move(text.lines);
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool isChildOf(std::string_view name, std::string_view product) {
    for (size_t at = name.find(kParentMarker); at != std::string_view::npos;
         at = name.find(kParentMarker, at + 1))
        if (startsWith(name.substr(at + kParentMarker.size()), product)) return true;
    return false;
}

// The plain rule, one product after the other over all rows.
void plainProductWeights(BomGrid& grid, Lines& buffer) {
    std::vector<Cells> rows;
    for (size_t r = 0; r < grid.rowCount(); ++r)
        rows.push_back(grid.row(r));
    for (auto& row : rows)
        if (row[FieldPartWeight] == "0" && !contains(row[FieldHint], "#2>") &&
            !contains(row[FieldHint], "#5> Missing Parameter"))
            row[FieldHint] = kNoneVolumeHint;
    std::vector<std::pair<long long, size_t>> products;
    for (size_t r = 0; r < rows.size(); ++r)
        if (isProductTail(rows[r][kTagTailCell]))
            products.emplace_back(parseInteger(rows[r][FieldLevel]), r);
    std::stable_sort(products.begin(), products.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [level, productRow] : products) {
        if (level < 0) continue;
        std::string name(ownName(rows[productRow][FieldName]));
        long double sum = 0;
        bool failed = false;
        for (const auto& row : rows) {
            if (!isChildOf(row[FieldName], name)) continue;
            auto value = tryParseNumber(row[FieldProductWeight] + row[FieldPartWeight]);
            if (value)
                sum += *value;
            else
                failed = true;
        }
        double weight = roundToOneDecimal(sum);
        std::string formatted = formatGeneral(weight);
        for (auto& row : rows) {
            if (!startsWith(row[FieldName], name)) continue;
            row[FieldProductWeight] = failed ? std::string(kNotAvailable) : formatted;
            if (!failed && weight == 0) row[FieldHint] = kNoneVolumeHint;
        }
    }
    for (const auto& [level, productRow] : products) {
        if (rows[productRow][FieldProductWeight] != "0") continue;
        std::string key = GetRowIdTag(rows[productRow][kTagTailCell]);
        if (key.empty()) continue;
        for (size_t i = 1; i < buffer.size(); ++i)
            if (contains(buffer[i], key))
                buffer[i] = MyFunctions::SetFieldSep(buffer[i], ';', FieldHint, kNoneVolumeHint);
    }
    for (size_t r = 0; r < rows.size(); ++r)
        grid.setRow(r, rows[r]);
}

// Lines end at the first CR or LF; CR LF counts as one break.
std::vector<std::string> plainSplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

std::string setField(const std::string& line, int field, std::string_view value) {
    return MyFunctions::SetFieldSep(line, ';', field, value);
}

struct Case {
    const char* what;
    size_t repeat;
    size_t line;
    // Changes the generated lines before the step runs.
    void (*edit)(Lines& lines);
};

void nothing(Lines&) {}

// The parts below the repeated product weigh nothing: every copy is a none-volume product.
void weightlessChildren(Lines& lines) {
    for (size_t i = 1; i < lines.size(); ++i)
        if (contains(lines[i], "*IPAsm0.1[ZID2]") && !contains(lines[i], kProductTag))
            lines[i] = setField(lines[i], FieldPartWeight, "0");
}

// Copies of a product between other products of its level, a product whose name another one
// begins with, and a product that is its own child.
void interleaved(Lines& lines) {
    std::string repeated = lines[2];
    std::string prefixed = setField(repeated, FieldName, "Asm0.1[ZID2]x*IPTop.1[ZID1]");
    std::string selfFed = setField(repeated, FieldName, "Loop.1*IPLoop.1*IPTop.1[ZID1]");
    size_t count = lines.size();
    for (size_t i = 3, k = 0; i < count; i += 97, ++k) {
        const std::string& copy = k % 3 == 0 ? repeated : k % 3 == 1 ? prefixed : selfFed;
        lines.insert(lines.begin() + static_cast<long>(i), copy);
    }
    // The repeated product comes last: it writes over the rows it shares with the other one.
    lines.resize(count - 1);
    lines.push_back(repeated);
}

// A product with a one-letter name that begins other products' names, and parts whose names begin
// with a product's name: the latter are that product's own rows too.
void namesLikeProducts(Lines& lines) {
    lines[2] = setField(lines[2], FieldName, "A*IPTop.1[ZID1]");
    for (size_t i = 3, k = 0; i < lines.size(); ++i) {
        if (contains(lines[i], kProductTag)) continue;
        std::string name(fieldView(lines[i], FieldName));
        if (++k % 50 == 0)
            lines[i] = setField(lines[i], FieldName, "Asm1.1[ZID3]" + name);
        else if (k % 50 == 25)
            lines[i] = setField(lines[i], FieldName, "A" + name);
    }
}

}  // namespace

TEST(FastPaths, LineSplittingAndDecodingAsThePlainRule) {
    std::mt19937 random(7);
    const std::string_view pieces[] = {"\r\n", "\n", "\r",      "\r\r\n",     "\n\r",
                                       ";",    "a",  "Gehäuse", "Geh\xE4use", "\x80\x81"};
    for (int round = 0; round < 200; ++round) {
        std::string text;
        int count = std::uniform_int_distribution<int>(0, 400)(random);
        for (int k = 0; k < count; ++k)
            text += pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(random)];
        ASSERT_EQ(splitLines(text), plainSplitLines(text)) << text;
        // Decoding that takes over the bytes gives the same text and encoding.
        for (std::string_view mark : {"", "\xEF\xBB\xBF", "\xFF\xFE"}) {
            std::string bytes = std::string(mark) + text;
            TextEncoding copied, taken;
            ASSERT_EQ(decodeOwnedText(std::string(bytes), &taken), decodeText(bytes, &copied));
            ASSERT_EQ(taken, copied);
            // Splitting before decoding gives the same lines.
            std::string plain = decodeText(bytes, &copied);
            ASSERT_EQ(MyFunctions::decodeLines(bytes, &taken), plainSplitLines(plain));
            ASSERT_EQ(taken, copied);
            // So does decoding in pieces of any size, as a file is read in blocks.
            MyFunctions::LineDecoder decoder;
            for (size_t at = 0; at < bytes.size();) {
                size_t size = std::uniform_int_distribution<size_t>(0, 9)(random);
                decoder.feed(std::string_view(bytes).substr(at, size));
                at += size;
            }
            ASSERT_EQ(decoder.finish(&taken), plainSplitLines(plain));
            ASSERT_EQ(taken, copied);
        }
    }
}

TEST(FastPaths, ProductWeightsOnRepeatedLinesAsThePlainRule) {
    const Case cases[] = {
        {"no repeat", 1, 2, nothing},
        {"a product line 700 times", 700, 2, nothing},
        {"a part line 700 times", 700, 3, nothing},
        {"a weightless product 700 times", 700, 2, weightlessChildren},
        {"copies between other products", 40, 2, interleaved},
        {"names that begin with a product's name", 1, 2, namesLikeProducts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        GeneratorOptions options;
        options.records = 4000;
        options.customerId = "taldor";
        options.repeat = c.repeat;
        options.repeatLine = c.line;
        TextLines text;
        text.lines = generatedRecords(scratch, options);
        c.edit(text.lines);

        BomGrid expectedGrid, grid;
        Lines expectedBuffer = text.lines, buffer = text.lines;
        fillGrid(expectedGrid, expectedBuffer, true);
        fillGrid(grid, buffer, true);
        plainProductWeights(expectedGrid, expectedBuffer);
        productWeights(grid, buffer);
        ASSERT_EQ(grid.rowCount(), expectedGrid.rowCount());
        for (size_t r = 0; r < grid.rowCount(); ++r)
            ASSERT_EQ(grid.row(r), expectedGrid.row(r)) << "row " << r;
        EXPECT_EQ(buffer, expectedBuffer);
        if (c.edit == weightlessChildren) {
            EXPECT_NE(buffer, text.lines);  // the hint reached the record list
        }
    }
}

namespace {

// Every name (column 4) that contains `from` gets `to` in its place.
void renameInNames(Lines& lines, const std::string& from, const std::string& to) {
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string name(fieldView(lines[i], FieldName));
        bool renamed = false;
        for (size_t at = name.find(from); at != std::string::npos;
             at = name.find(from, at + to.size())) {
            name.replace(at, from.size(), to);
            renamed = true;
        }
        if (renamed) lines[i] = setField(lines[i], FieldName, name);
    }
}

// The own names of the first `count` products of level 1.
std::vector<std::string> firstAssemblies(const Lines& lines, size_t count) {
    std::vector<std::string> names;
    for (size_t i = 1; i < lines.size() && names.size() < count; ++i)
        if (isProductTail(tagTailOf(lines[i])) && fieldView(lines[i], FieldLevel) == "1")
            names.emplace_back(ownName(fieldView(lines[i], FieldName)));
    return names;
}

// The names the product weights treat in their own ways, spread over a list: product names with
// a "," (read as "."), weightless parts below two assemblies, parts under a second parent, parts
// named like a product or with its whole name, and a product that is its own child.
void oddNames(Lines& lines) {
    std::vector<std::string> assemblies = firstAssemblies(lines, 6);
    ASSERT_EQ(assemblies.size(), 6u);
    for (size_t a = 0; a < 2; ++a) {
        std::string comma = assemblies[a];
        comma[comma.find('.')] = ',';
        renameInNames(lines, assemblies[a], comma);
        assemblies[a] = comma;
    }
    for (size_t i = 1; i < lines.size(); ++i) {
        if (isProductTail(tagTailOf(lines[i]))) continue;
        std::string name(fieldView(lines[i], FieldName));
        for (size_t a : {2, 3})
            if (contains(name, std::string(kParentMarker) + assemblies[a]))
                lines[i] = setField(lines[i], FieldPartWeight, "0");
        if (i % 101 == 0)
            lines[i] =
                setField(lines[i], FieldName, name + std::string(kParentMarker) + assemblies[4]);
        else if (i % 103 == 0)
            lines[i] = setField(lines[i], FieldName, assemblies[5] + name);
    }
    // A part with the whole name of a product, before it.
    for (size_t i = 1, part = 0; i < lines.size(); ++i) {
        if (!isProductTail(tagTailOf(lines[i]))) {
            part = i;
        } else if (part && ownName(fieldView(lines[i], FieldName)) == assemblies[5]) {
            lines[part] = setField(lines[part], FieldName, fieldView(lines[i], FieldName));
            break;
        }
    }
    std::string selfFed = setField(lines[2], FieldName, "Loop.1*IPLoop.1*IPTop.1[ZID1]");
    lines.insert(lines.begin() + static_cast<long>(lines.size() / 2), selfFed);
}

// No "," left but in one product's name: the texts the working rows keep for such cells are few,
// and move while the step reads the names, as the weights are stored after them.
void commaOnlyInOneName(Lines& lines) {
    for (size_t i = 1; i < lines.size(); ++i)
        std::replace(lines[i].begin(), lines[i].end(), ',', '.');
    std::string name = firstAssemblies(lines, 1).at(0);
    std::string comma = name;
    comma[comma.find('.')] = ',';
    renameInNames(lines, name, comma);
}

}  // namespace

// The product weights of the build's working rows are those of the plain rule, on lists long
// enough for the step's parts side by side, with names of every kind; the zero-weight hints reach
// the record list, and each changed line is noted once with its text before.
TEST(FastPaths, ProductWeightsOfWorkingRowsAsThePlainRule) {
    struct Case {
        const char* what;
        size_t records, repeat;
        void (*edit)(Lines&);
    } cases[] = {{"a long list with a product line 300 times", 17000, 300, oddNames},
                 {"a short list with a \",\" in one name only", 1000, 1, commaOnlyInOneName}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        GeneratorOptions options;
        options.records = c.records;
        options.customerId = "taldor";
        options.repeat = c.repeat;
        TextLines text;
        text.lines = generatedRecords(scratch, options);
        c.edit(text.lines);

        BomGrid expected;
        Lines expectedBuffer = text.lines;
        fillGrid(expected, expectedBuffer, true);
        plainProductWeights(expected, expectedBuffer);

        Lines buffer = text.lines;
        WorkingRows rows;
        rows.fill(buffer);
        ChangedRecords changed;
        productWeights(rows, buffer, nullptr, &changed);
        ASSERT_EQ(rows.size(), expected.rowCount());
        for (size_t r = 0; r < rows.size(); ++r)
            for (int column = 0; column < kCellCount; ++column)
                ASSERT_EQ(rows.get(r, column), expected.cell(r, column))
                    << "row " << r << ", column " << column;
        EXPECT_EQ(buffer, expectedBuffer);
        size_t changedLines = 0;
        for (size_t i = 0; i < buffer.size(); ++i)
            changedLines += buffer[i] != text.lines[i];
        EXPECT_EQ(changed.before.size(), changedLines);
        for (const auto& [line, before] : changed.before)
            EXPECT_EQ(before, text.lines[line]);
        if (c.edit == oddNames) {
            EXPECT_GT(changedLines, 0u);
        }
    }
}

namespace {

// The build's steps through the grid and its lists, as the build ran them before it had working
// rows.
struct Steps {
    BomGrid grid;
    Lines records;
    FillResult filled;
    size_t rowsFilledFrom = 0;  // working rows the grid was filled from, and left after that
    size_t rowsLeft = 0;
};
Steps gridSteps(const Lines& records, View view, bool hideNoneVolume) {
    Steps out;
    out.records = records;
    fillGrid(out.grid, out.records, true);
    productWeights(out.grid, out.records);
    Lines working{commaToPoint(out.records[0])};
    quantities(out.grid, working);
    if (hideNoneVolume) removeNoneVolume(working);
    out.filled = fillGrid(out.grid, working);
    if (view == View::SingleLevel) singleLevelList(out.grid, working);
    cleanNames(out.grid, view);
    return out;
}
Steps workingRowSteps(const Lines& records, View view, bool hideNoneVolume) {
    Steps out;
    out.records = records;
    WorkingRows rows;
    rows.fill(out.records);
    productWeights(rows, out.records);
    std::string line0 = commaToPoint(out.records[0]);
    quantities(rows);
    if (hideNoneVolume) removeNoneVolume(rows);
    out.filled = fillResult(rows);
    out.rowsFilledFrom = rows.size();
    if (view == View::SingleLevel)
        singleLevelList(out.grid, rows, line0);
    else
        fillGrid(out.grid, rows);  // with the names cut
    out.rowsLeft = rows.size();
    cleanNames(out.grid, view, view == View::MultiLevel);
    return out;
}

// Records that the cell rules treat in their own ways, written over generated part lines.
void oddRecords(Lines& lines, std::mt19937& random) {
    std::vector<size_t> parts;
    for (size_t i = 1; i < lines.size(); ++i)
        if (!isProductTail(tagTailOf(lines[i]))) parts.push_back(i);
    std::shuffle(parts.begin(), parts.end(), random);
    size_t next = 0;
    auto each = [&](size_t count, auto edit) {
        for (size_t k = 0; k < count && next < parts.size(); ++k) {
            std::string& line = lines[parts[next++]];
            line = edit(line);
        }
    };
    // No tag tail: the tail is the whole record.
    each(20, [](const std::string& line) {
        std::string cut;
        for (int f = 0; f < 9; ++f)
            cut += std::string(fieldView(line, f)) + (f < 8 ? ";" : "");
        return cut;
    });
    // The tail's first part written into the comment: the tail then begins at the comment.
    each(20, [](const std::string& line) {
        std::string_view tail = tagTailOf(line);
        return MyFunctions::SetFieldSep(line, ';', FieldComment, tail.substr(0, tail.find(';')));
    });
    // The tail's first part in the name: only the merged list's lines show it earlier.
    each(20, [](const std::string& line) {
        std::string_view tail = tagTailOf(line);
        std::string name(fieldView(line, FieldName));
        size_t marker = name.find(kParentMarker);
        name.insert(marker == std::string::npos ? 0 : marker, tail.substr(0, tail.find(';')));
        return MyFunctions::SetFieldSep(line, ';', FieldName, name);
    });
    // An empty field 13: the whole record is the tail.
    each(20, [](const std::string& line) {
        std::string_view tail = tagTailOf(line);
        return std::string(line.substr(0, line.size() - tail.size())) + ";" + std::string(tail);
    });
    // None-volume hints and a "~" in a mirror flag.
    each(30, [](const std::string& line) {
        return MyFunctions::SetFieldSep(line, ';', FieldHint, "#0> None volume part");
    });
    each(1, [](const std::string& line) {
        return MyFunctions::SetFieldSep(line, ';', FieldMirror, "~X");
    });
}

// The record list of a generated export, with odd records written over its parts (`seed` picks
// them).
Lines generatedWithOddRecords(Scratch& scratch, size_t records, const std::string& customerId,
                              unsigned seed) {
    GeneratorOptions options;
    options.records = records;
    options.customerId = customerId;
    Lines lines = generatedRecords(scratch, options);
    std::mt19937 random(seed);
    oddRecords(lines, random);
    return lines;
}

}  // namespace

// The build's working rows give the grid, the header figures and the record list that the grid
// steps give, in both views, with and without none-volume rows, on every edition's export.
TEST(FastPaths, WorkingRowsAsTheGridSteps) {
    struct Case {
        const char* edition;
        size_t repeat;
        bool odd;
        void (*edit)(Lines&) = nothing;
        size_t records = 5000;
    } cases[] = {{"taldor", 1, false},
                 {"velmora", 1, true},
                 {"zephorn", 1, true},
                 {"taldor", 300, true},
                 {"", 1, true},
                 // Zero-weight products: their record lines change while the rows are in use.
                 {"taldor", 300, true, weightlessChildren},
                 // Long enough for the steps' parts side by side.
                 {"velmora", 1, true, nothing, 20000}};
    for (const Case& c : cases) {
        Scratch scratch;
        GeneratorOptions options;
        options.records = c.records;
        options.customerId = c.edition;
        options.repeat = c.repeat;
        TextLines text;
        text.lines = generatedRecords(scratch, options);
        std::mt19937 random(7);
        if (c.odd) oddRecords(text.lines, random);
        c.edit(text.lines);
        for (View view : {View::SingleLevel, View::MultiLevel}) {
            for (bool hide : {false, true}) {
                SCOPED_TRACE(std::string(c.edition) + " repeat " + std::to_string(c.repeat) +
                             (view == View::SingleLevel ? " single" : " multi") +
                             (hide ? " hiding none-volume rows" : ""));
                Steps expected = gridSteps(text.lines, view, hide);
                Steps got = workingRowSteps(text.lines, view, hide);
                ASSERT_EQ(got.grid.rowCount(), expected.grid.rowCount());
                for (size_t r = 0; r < got.grid.rowCount(); ++r)
                    ASSERT_EQ(got.grid.row(r), expected.grid.row(r)) << "row " << r;
                EXPECT_EQ(got.filled.hintCount, expected.filled.hintCount);
                EXPECT_EQ(got.filled.totalWeight, expected.filled.totalWeight);
                EXPECT_EQ(got.records, expected.records);
                if (c.edit == weightlessChildren) {
                    EXPECT_NE(got.records, text.lines);
                }
            }
        }
    }
}

// Cells of 64 KiB and more, whose sizes the working rows keep apart from the short ones' (a long
// comment, one with a ",", a long tag tail, and sizes on both sides of the limit), also in the
// later parts of a list long enough for the fill's parts side by side, give the grid steps'
// results.
TEST(FastPaths, LongCellsInWorkingRowsAsTheGridSteps) {
    Scratch scratch;
    GeneratorOptions options;
    options.records = 20000;
    options.customerId = "taldor";
    TextLines text;
    text.lines = generatedRecords(scratch, options);
    auto comment = [&](size_t line, std::string value) {
        text.lines[line] = MyFunctions::SetFieldSep(text.lines[line], ';', FieldComment, value);
    };
    const std::string longText(70000, 'x');
    comment(3, longText);
    comment(5, longText.substr(0, 30000) + "," + longText.substr(0, 40000));
    comment(7, std::string(0xFFFF, 'y'));
    comment(9, std::string(0xFFFE, 'z'));
    text.lines[15001] += longText;
    comment(19999, longText);
    text.lines[19999] += ";" + longText;

    WorkingRows one, parts;
    one.fill(text.lines, 1);
    parts.fill(text.lines, 3);
    for (size_t line : {3, 5, 7, 9, 15001, 19999})
        for (int c = 0; c < kCellCount; ++c) {
            ASSERT_EQ(one.get(line - 1, c), parts.get(line - 1, c)) << line << " cell " << c;
            const std::string_view record = text.lines[line];
            const std::string_view cell =
                c == kTagTailCell ? tagTailOf(record) : fieldView(record, c);
            ASSERT_EQ(std::string(one.get(line - 1, c)), commaToPoint(std::string(cell)))
                << line << " cell " << c;
        }
    for (View view : {View::SingleLevel, View::MultiLevel}) {
        SCOPED_TRACE(view == View::SingleLevel ? "single" : "multi");
        Steps expected = gridSteps(text.lines, view, false);
        Steps got = workingRowSteps(text.lines, view, false);
        ASSERT_EQ(got.grid.rowCount(), expected.grid.rowCount());
        for (size_t r = 0; r < got.grid.rowCount(); ++r)
            ASSERT_EQ(got.grid.row(r), expected.grid.row(r)) << "row " << r;
        EXPECT_EQ(got.records, expected.records);
    }
}

// The grid fill consumes the working rows and gives their memory back while the grid grows: on a
// list whose rows span several of its steps, with none-volume rows hidden and zero-weight products
// hinted, the grid is still the grid steps' one in both views, and no row is left.
TEST(FastPaths, GridFilledFromConsumedWorkingRows) {
    Scratch scratch;
    TextLines text;
    text.lines = generatedWithOddRecords(scratch, 50000, "taldor", 11);
    weightlessChildren(text.lines);
    for (View view : {View::SingleLevel, View::MultiLevel}) {
        SCOPED_TRACE(view == View::SingleLevel ? "single" : "multi");
        Steps expected = gridSteps(text.lines, view, true);
        Steps got = workingRowSteps(text.lines, view, true);
        EXPECT_GT(got.rowsFilledFrom * sizeof(WorkingRows::Row), size_t{3} << 20);
        EXPECT_EQ(got.rowsLeft, 0u);
        ASSERT_EQ(got.grid.rowCount(), expected.grid.rowCount());
        for (size_t r = 0; r < got.grid.rowCount(); ++r)
            ASSERT_EQ(got.grid.row(r), expected.grid.row(r)) << "row " << r;
        EXPECT_EQ(got.records, expected.records);
        EXPECT_NE(got.records, text.lines);  // the zero-weight hint reached the record list
    }
}

// The working rows filled by several threads are those one thread fills, on a list long enough
// to be split (odd records included).
TEST(FastPaths, WorkingRowsFilledInParallelAsInOneThread) {
    Scratch scratch;
    TextLines text;
    text.lines = generatedWithOddRecords(scratch, 40000, "velmora", 5);
    WorkingRows one;
    one.fill(text.lines, 1);
    for (unsigned threads : {2u, 3u, 8u}) {
        WorkingRows many;
        many.fill(text.lines, threads);
        ASSERT_EQ(many.size(), one.size());
        for (size_t r = 0; r < one.size(); ++r)
            for (int c = 0; c < kCellCount; ++c)
                ASSERT_EQ(many.get(r, c), one.get(r, c)) << threads << " threads, row " << r;
    }
}

// A record index rebuilt over a long list (its lines hashed side by side) answers as plain maps of
// the same lines: hidden parts, lines with two row keys and keys that come again in later lines.
TEST(FastPaths, RecordIndexOfALongListAsPlainMaps) {
    Scratch scratch;
    Lines lines = generatedWithOddRecords(scratch, 40000, "taldor", 9);
    for (size_t i = 1; i < lines.size(); ++i) {
        if (i % 7 == 0) lines[i] += std::string(kHiddenTag);
        if (i % 11 == 0) lines[i] += "[ROW-ID" + std::to_string(i + 5) + "]";
        if (i % 13 == 0 && i > 3) lines[i] = lines[i - 3];
    }
    std::map<std::string, size_t, std::less<>> lastLine;
    std::map<std::string, std::pair<int, int>> parts;  // all, hidden
    auto partKey = [&](size_t line) {
        return std::string(fieldView(lines[line], FieldMirror)) + ";" +
               std::string(fieldView(lines[line], FieldName));
    };
    for (size_t i = 1; i < lines.size(); ++i) {
        forEachRowKey(lines[i], [&](std::string_view key) { lastLine[std::string(key)] = i; });
        auto& [all, hidden] = parts[partKey(i)];
        ++all;
        hidden += contains(lines[i], kHiddenTag);
    }
    for (unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        RecordIndex index;
        index.rebuild(lines, threads);
        for (const auto& [key, line] : lastLine) {
            ASSERT_EQ(index.lineOfRowKey(key), line) << key;
            auto [all, hidden] = parts[partKey(line)];
            ASSERT_EQ(index.showsHiddenMark(key + std::string(kHiddenTag)), all == hidden) << key;
        }
        EXPECT_TRUE(index.indexes(lines));
        // An edit after the rebuild finds the keys where the rebuild put them.
        Lines edited = lines;
        edited[5] = lines[9];  // line 9's keys and part now also in line 5
        index.replaced(5, lines[5], edited[5]);
        EXPECT_TRUE(index.indexes(edited));
        RecordIndex fresh(edited);
        for (const std::string& text : {lines[5], edited[5]})
            forEachRowKey(text, [&](std::string_view key) {
                EXPECT_EQ(index.lineOfRowKey(key), fresh.lineOfRowKey(key)) << key;
                std::string hiddenTail = std::string(key) + std::string(kHiddenTag);
                EXPECT_EQ(index.showsHiddenMark(hiddenTail), fresh.showsHiddenMark(hiddenTail));
            });
    }
    RecordIndex before(lines);
    lines[lines.size() / 2] += ";";
    EXPECT_FALSE(before.indexes(lines));
}

// Sorting in chunks side by side and merging them gives what one sort gives: on the names of a
// long generated export, repeated names among them, with their row numbers.
TEST(FastPaths, ParallelSortAsOneSort) {
    Scratch scratch;
    GeneratorOptions options;
    options.records = 40000;
    options.repeat = 500;
    TextLines text;
    text.lines = generatedRecords(scratch, options);
    std::vector<std::pair<std::string_view, size_t>> keys;
    for (size_t i = 1; i < text.lines.size(); ++i)
        keys.emplace_back(fieldView(text.lines[i], FieldName), i);
    std::mt19937 random(3);
    std::shuffle(keys.begin(), keys.end(), random);
    auto sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    for (unsigned threads : {2u, 3u, 5u, 8u}) {
        auto list = keys;
        parallelSort(list, threads);
        ASSERT_EQ(list, sorted) << threads << " threads";
    }
}

// A session's build over its record list held as one text gives the grid steps' grid, figures and
// record list: the list is read in parts, and its lines change while the working rows point into
// others. In both views, with and without none-volume rows, on a list long enough for the steps'
// parts side by side.
TEST(FastPaths, SessionBuildAsTheGridSteps) {
    Scratch scratch;
    Lines lines = generatedWithOddRecords(scratch, 20000, "velmora", 13);
    weightlessChildren(lines);
    std::string error;
    const std::filesystem::path folder = scratch.path("export");
    ASSERT_TRUE(writeTextLines(folder / files::kExport, lines, &error)) << error;
    for (View view : {View::SingleLevel, View::MultiLevel}) {
        for (bool hide : {false, true}) {
            SCOPED_TRACE(std::string(view == View::SingleLevel ? "single" : "multi") +
                         (hide ? " hiding none-volume rows" : ""));
            Steps expected = gridSteps(lines, view, hide);  // names cleaned
            leftRightRules(expected.grid);
            BomSession session;
            session.folder = folder;
            session.view = view;
            session.hideNoneVolume = hide;
            ASSERT_TRUE(session.loadRecords(&error)) << error;
            BuildEnvironment environment;
            environment.userName = "tester";
            const BuildOutcome outcome = build(session, environment);
            ASSERT_TRUE(outcome.ok) << outcome.error;
            ASSERT_EQ(session.grid.rowCount(), expected.grid.rowCount());
            for (size_t r = 0; r < session.grid.rowCount(); ++r)
                ASSERT_EQ(session.grid.row(r), expected.grid.row(r)) << "row " << r;
            EXPECT_EQ(session.header.hintCount, expected.filled.hintCount);
            EXPECT_EQ(session.header.totalWeight, expected.filled.totalWeight);
            EXPECT_TRUE(session.records.lines == expected.records);
            EXPECT_NE(expected.records, lines);  // the zero-weight hint reached the record list
            EXPECT_TRUE(session.index.indexes(session.records.lines));
        }
    }
}
