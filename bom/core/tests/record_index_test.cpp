// The record index over a list long enough to be rebuilt side by side, checked against plain maps
// of the same lines after many edits: keys that stand in one line, in many and in one again, and
// the line numbers that shift when lines come and go.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bom/record.h"
#include "bom/record_index.h"

using namespace bom;

namespace {

using Lines = std::vector<std::string>;

std::string key(size_t id) {
    return "[ROW-ID" + std::to_string(id) + "]";
}

// A record of part `name`: its row key, now and then a second key that other lines hold too, and
// the hidden mark for every record of one part in four (and for a few records of the others).
std::string record(std::mt19937& random, size_t id) {
    const size_t name = random() % 700;
    std::string line = "img;1;1;" + std::string(name % 3 == 0 ? "X" : "") + ";Part" +
                       std::to_string(name) + "*IPTop.1[ZID1];;1;Steel;7.85;;;; ;" + key(id);
    // Keys in many lines: numbers, and texts that are not numbers written plainly.
    if (random() % 5 == 0) line += key(random() % 300);
    if (random() % 9 == 0) line += "[ROW-ID0" + std::to_string(random() % 200) + "]";
    if (name % 4 == 0 || random() % 9 == 0) line += std::string(kHiddenTag);
    return line;
}

// Records that are not of the usual form: few fields, keys without their end, an empty key, keys
// that are no plain numbers.
const char* const kOddRecords[] = {
    "short",
    "a;b;c;X",
    "a;b;c;;Part1*IPTop.1[ZID1]",
    "a;b;c;;Part2;[ROW-ID]",
    "a;b;c;;Part3;[ROW-ID5[~Hidden]",
    "a;b;c;;Part4;[ROW-ID[ROW-ID6]",
    "[~Hidden][ROW-ID7]",
    "a;b;c;;Part5;[ROW-ID0][ROW-ID00][ROW-ID1234567890][ROW-ID999999999][ROW-ID-3][ROW-ID 4]",
};

// What a scan of the lines gives: the last line of each key, and the records of each part with
// how many of them are hidden.
struct Plain {
    std::map<std::string, size_t> lastLine;
    std::map<std::string, std::pair<int, int>> parts;
    std::vector<std::string> partOfLine;

    explicit Plain(const Lines& lines) : partOfLine(lines.size()) {
        for (size_t i = 1; i < lines.size(); ++i) {
            forEachRowKey(lines[i], [&](std::string_view k) { lastLine[std::string(k)] = i; });
            partOfLine[i] = std::string(fieldView(lines[i], FieldMirror)) + ";" +
                            std::string(fieldView(lines[i], FieldName));
            auto& [all, hidden] = parts[partOfLine[i]];
            ++all;
            hidden += contains(lines[i], kHiddenTag);
        }
    }
    bool hiddenMark(const std::string& k) const {
        auto line = lastLine.find(k);
        if (line == lastLine.end()) return false;
        auto [all, hidden] = parts.at(partOfLine[line->second]);
        return all == hidden;
    }
};

// Every key ever seen answers as the plain maps do (0 for those gone).
void expectAsPlain(const RecordIndex& index, const Lines& lines, const std::set<std::string>& seen,
                   const std::string& when) {
    SCOPED_TRACE(when);
    const Plain plain(lines);
    size_t wrong = 0;
    for (const std::string& k : seen) {
        auto line = plain.lastLine.find(k);
        const size_t expected = line == plain.lastLine.end() ? 0 : line->second;
        const std::string tail = k + std::string(kHiddenTag);
        if (index.lineOfRowKey(k) != expected || index.showsHiddenMark(tail) != plain.hiddenMark(k))
            if (++wrong <= 5)
                ADD_FAILURE() << k << ": line " << index.lineOfRowKey(k) << ", expected "
                              << expected;
    }
    EXPECT_EQ(wrong, 0u);
}

}  // namespace

TEST(RecordIndex, LongListEditedAsPlainMaps) {
    std::mt19937 random(17);
    Lines lines = {"BOM"};
    size_t nextId = 1;
    for (size_t i = 0; i < 25000; ++i)
        lines.push_back(record(random, nextId++));
    std::vector<std::string> odd(std::begin(kOddRecords), std::end(kOddRecords));
    // Long lines: keys and a part key far from the line's start, a part key longer than most.
    std::string far;
    for (int i = 0; i < 70000; ++i)
        far += static_cast<char>('a' + i * 7 % 26);
    odd.push_back(far + ";1;1;;Far*IPTop.1[ZID1];;1;Steel;7.85;;;; ;[ROW-IDfar][ROW-ID900000008]");
    odd.push_back(far + "ab;1;1;;Far*IPTop.1[ZID1];;1;Steel;7.85;;;; ;[ROW-ID900000009]" +
                  std::string(kHiddenTag));
    odd.push_back("a;1;1;X;" + far + ";[ROW-ID900000010][ROW-ID900000011]");
    odd.push_back("a;1;1;X;" + far + ";[ROW-ID" + far + "]");
    for (const std::string& record : odd)
        lines.insert(lines.begin() + 1 + static_cast<long>(random() % (lines.size() - 1)), record);
    std::set<std::string> seen;
    auto see = [&](const std::string& line) {
        forEachRowKey(line, [&](std::string_view k) { seen.insert(std::string(k)); });
    };
    for (const std::string& line : lines)
        see(line);
    seen.insert("[ROW-ID]x");
    seen.insert("ROW-ID1]");

    for (unsigned threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::mt19937 edits(threads);
        Lines edited = lines;
        RecordIndex index;
        index.rebuild(edited, threads);
        expectAsPlain(index, edited, seen, "rebuilt");
        EXPECT_TRUE(index.indexes(edited));
        auto anyLine = [&] { return 1 + edits() % (edited.size() - 1); };
        for (int round = 0; round < 4; ++round) {
            for (int k = 0; k < 40; ++k) {
                const size_t line = anyLine();
                const size_t other = anyLine();
                switch (edits() % 5) {
                    case 0:  // another line's keys and part: its keys now in two lines
                    case 1: {
                        const std::string before = edited[line];
                        edited[line] = edited[other];
                        index.replaced(line, before, edited[line]);
                        break;
                    }
                    case 2: {  // a new record
                        std::string text = record(edits, nextId++);
                        see(text);
                        edited.insert(edited.begin() + static_cast<long>(line), text);
                        index.inserted(line, text);
                        break;
                    }
                    case 3: {  // a copy of a line at the end
                        edited.push_back(edited[other]);
                        index.inserted(edited.size() - 1, edited.back());
                        break;
                    }
                    default: {
                        const std::string text = edited[line];
                        edited.erase(edited.begin() + static_cast<long>(line));
                        index.removed(line, text);
                    }
                }
            }
            expectAsPlain(index, edited, seen, "round " + std::to_string(round));
        }
        // Keys that came to stand in many lines stand in one again when their later lines go.
        std::map<std::string, size_t> uses;
        for (size_t line = 1; line < edited.size(); ++line)
            forEachRowKey(edited[line], [&](std::string_view k) { ++uses[std::string(k)]; });
        size_t backToOne = 0;
        for (size_t line = edited.size() - 1, removed = 0; line > 1 && removed < 300; --line) {
            bool repeated = false;
            forEachRowKey(edited[line], [&](std::string_view k) {
                repeated = repeated || uses[std::string(k)] > 1;
            });
            if (!repeated) continue;
            const std::string text = edited[line];
            forEachRowKey(text,
                          [&](std::string_view k) { backToOne += --uses[std::string(k)] == 1; });
            edited.erase(edited.begin() + static_cast<long>(line));
            index.removed(line, text);
            ++removed;
        }
        EXPECT_GT(backToOne, 20u);
        expectAsPlain(index, edited, seen, "copies removed");
        EXPECT_FALSE(index.indexes(edited));  // lines came and went
        RecordIndex fresh;
        fresh.rebuild(edited, threads);
        EXPECT_TRUE(fresh.indexes(edited));
        expectAsPlain(fresh, edited, seen, "rebuilt after the edits");
    }
}

// Line numbers are kept in 32 bits: a line beyond what they hold is refused, and the index stays
// as it was.
TEST(RecordIndex, RefusesLinesBeyondItsNumbers) {
    const Lines lines = {"BOM", "a;b;c;;P*IPTop.1[ZID1];[ROW-ID1]"};
    RecordIndex index(lines);
    EXPECT_THROW(index.inserted(size_t{1} << 31, "a;b;c;;Q;[ROW-ID2]"), std::length_error);
    EXPECT_THROW(index.replaced(size_t{1} << 31, "", "a;b;c;;Q;[ROW-ID2]"), std::length_error);
    EXPECT_EQ(index.lineOfRowKey("[ROW-ID1]"), 1u);
    EXPECT_EQ(index.lineOfRowKey("[ROW-ID2]"), 0u);
}
