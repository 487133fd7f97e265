// The faster paths of reading and building, compared with the plain rules on generated input:
// line splitting, and product weights on exports in which lines repeat (the step skips what a
// repeat would write again).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "bom/generator.h"
#include "bom/numbers.h"
#include "bom/record.h"
#include "bom/steps.h"
#include "myfunctions/fields.h"
#include "testing/scratch.h"

using namespace bom;
using testing_support::Scratch;

namespace {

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
    auto& rows = grid.rows;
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

}  // namespace

TEST(FastPaths, LineSplittingAndDecodingAsThePlainRule) {
    std::mt19937 random(7);
    const std::string_view pieces[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r", ";", "a", "Gehäuse"};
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        GeneratorOptions options;
        options.records = 4000;
        options.customerId = "taldor";
        options.repeat = c.repeat;
        options.repeatLine = c.line;
        std::string error;
        ASSERT_TRUE(generateExportFolder(scratch.path("export"), options, &error)) << error;
        TextLines text;
        ASSERT_TRUE(readExportFile(scratch.path("export") / files::kExport, text, &error));
        c.edit(text.lines);

        BomGrid expectedGrid, grid;
        Lines expectedBuffer = text.lines, buffer = text.lines;
        fillGrid(expectedGrid, expectedBuffer, true);
        fillGrid(grid, buffer, true);
        plainProductWeights(expectedGrid, expectedBuffer);
        productWeights(grid, buffer);
        ASSERT_EQ(grid.rows.size(), expectedGrid.rows.size());
        for (size_t r = 0; r < grid.rows.size(); ++r)
            ASSERT_EQ(grid.rows[r], expectedGrid.rows[r]) << "row " << r;
        EXPECT_EQ(buffer, expectedBuffer);
        if (c.edit == weightlessChildren) {
            EXPECT_NE(buffer, text.lines);  // the hint reached the record list
        }
    }
}
