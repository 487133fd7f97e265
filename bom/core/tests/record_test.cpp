#include "bom/record.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iterator>
#include <random>
#include <stdexcept>

#include "bom/steps.h"
#include "bom/text_file.h"
#include "myfunctions/fields.h"
#include "testing/hostile_files.h"
#include "testing/scratch.h"

using namespace bom;
using testing_support::Scratch;

TEST(Record, RowIdTag) {
    EXPECT_EQ(GetRowIdTag("[*P][ROW-ID12][~Hidden]"), "[ROW-ID12]");
    EXPECT_EQ(GetRowIdTag("a;b;[ROW-ID1]"), "[ROW-ID1]");
    EXPECT_EQ(GetRowIdTag("[*P][~Hidden]"), "[*P]");  // no row id: from the first character
    EXPECT_EQ(GetRowIdTag("no tags"), "");
    // The key of record 1 is not found inside the key of record 12.
    EXPECT_EQ(std::string("x;[ROW-ID12]").find(GetRowIdTag("[ROW-ID1]")), std::string::npos);
}

TEST(Record, SplitMatchesTheFieldRoutines) {
    const char* records[] = {
        "img;1;1;;Part*IPTop;;12.5;Steel;7.85;;X;; ;[ROW-ID3][PosMatx1;0;0;0;1;0;0;0;1;5;6;7]",
        "a;b;c",
        "",
        "0;1;2;3;4;5;6;7;8;9;10;11;12;",
        "0;1;2;3;4;5;6;7;8;9;10;11;12",
        "0;1;[T];3;4;5;6;7;8;9;10;11;12;[T];x",  // the tail begins where its text first occurs
        ";;;;;;;;;;;;;;;;;",
    };
    for (const char* record : records) {
        Cells cells = splitRecord(record);
        for (int i = 0; i < kFieldCount; ++i)
            EXPECT_EQ(cells[i], MyFunctions::GetFieldSep(record, ';', i)) << record << " #" << i;
        EXPECT_EQ(cells[kTagTailCell], MyFunctions::TailFromField13(record, ';')) << record;
    }
    // A position matrix keeps its eleven ";" in the hidden column.
    Cells cells = splitRecord(records[0]);
    EXPECT_EQ(cells[kTagTailCell], "[ROW-ID3][PosMatx1;0;0;0;1;0;0;0;1;5;6;7]");
    EXPECT_EQ(joinCells(cells), records[0]);
}

TEST(Record, AnsiFilesRoundTripByteExact) {
    Scratch scratch;
    std::string bytes = "BOM \xC4nderung\r\n";
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
    bytes += "\r\nx;1;;;Teil \xFC*IP\r\n";
    auto file = scratch.write("Strukton.dat", bytes);
    TextLines lines;
    std::string error;
    ASSERT_TRUE(readExportFile(file, lines, &error)) << error;
    ASSERT_EQ(lines.lines.size(), 3u);
    EXPECT_EQ(lines.lines[0], "BOM \xC3\x84nderung");  // UTF-8 inside
    auto copy = scratch.path("copy.dat");
    ASSERT_TRUE(writeExportFile(copy, lines, &error)) << error;
    EXPECT_EQ(Scratch::read(copy), bytes);
}

// A text goes back in the encoding it was read in, unless that is the ANSI code page and one of
// its characters is not in it: then as UTF-8 with its mark. Every text reads back as written.
TEST(Record, TextIsWrittenInAnEncodingThatHoldsIt) {
    using enum TextEncoding;
    const struct {
        std::string text;
        TextEncoding readIn, written;
    } cases[] = {
        {"plain", Ansi, Ansi},
        {"Lack gr\xC3\xBCn, 5 \xE2\x82\xAC?", Ansi, Ansi},  // u umlaut and euro: in the page
        {"Toleranz \xE2\x89\xA5 0,1", Ansi, Utf8Bom},       // greater or equal
        {"Lack gr\xC3\xBCn \xCE\xA9", Ansi, Utf8Bom},       // omega
        {"\xE6\xB5\x8B\xE8\xAF\x95", Ansi, Utf8Bom},        // CJK
        {"plain", Utf8Bom, Utf8Bom},
        {"gr\xC3\xBCn", Utf8Bom, Utf8Bom},
        {"\xE6\xB5\x8B", Utf16LeBom, Utf16LeBom},
    };
    Scratch scratch;
    for (const auto& c : cases) {
        EXPECT_EQ(encodingThatHolds(c.text, c.readIn), c.written) << c.text;
        const auto file = scratch.path("comment.txt");
        std::string error;
        ASSERT_TRUE(writeTextLines(file, {c.text, "second"}, &error, c.written)) << error;
        TextLines read;
        ASSERT_TRUE(readTextLines(file, read, &error)) << error;
        EXPECT_EQ(read.lines, (std::vector<std::string>{c.text, "second"}));
        EXPECT_EQ(read.encoding, c.written);
    }
}

// A comment file may come from any editor: valid UTF-8 without a mark is read as UTF-8, other
// bytes without a mark as Windows-1252; the lines go back as they were stored.
TEST(Record, CommentFilesKeepTheirCharactersWhateverTheEditor) {
    using enum TextEncoding;
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
        CommentEncoding encoding;
        std::string written;  // the lines written back
    } cases[] = {
        {"ASCII", "plain\r\ntext\r\n", {"plain", "text"}, {Ansi, false}, "plain\r\ntext\r\n"},
        {"Windows-1252",
         "Oberfl\xE4"
         "che\r\n",
         {"Oberfl\xC3\xA4"
          "che"},
         {Ansi, false},
         "Oberfl\xE4"
         "che\r\n"},
        {"UTF-8 of a Linux editor",
         "First line \xE2\x89\xA5 \xCE\xA9 \xE6\xB5\x8B\xE8\xAF\x95\nsecond\n",
         {"First line \xE2\x89\xA5 \xCE\xA9 \xE6\xB5\x8B\xE8\xAF\x95", "second"},
         {Ansi, true},
         "First line \xE2\x89\xA5 \xCE\xA9 \xE6\xB5\x8B\xE8\xAF\x95\r\nsecond\r\n"},
        {"UTF-8 of characters the code page has",
         "Oberfl\xC3\xA4"
         "che",
         {"Oberfl\xC3\xA4"
          "che"},
         {Ansi, true},
         "Oberfl\xC3\xA4"
         "che\r\n"},
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF\xCE\xA9\r\n",
         {"\xCE\xA9"},
         {Utf8Bom, false},
         "\xEF\xBB\xBF\xCE\xA9\r\n"},
        {"UTF-8 cut short: Windows-1252",
         "gr\xC3\xBCn \xE2\x89",
         {"gr\xC3\x83\xC2\xBCn \xC3\xA2\xE2\x80\xB0"},
         {Ansi, false},
         "gr\xC3\xBCn \xE2\x89\r\n"},
        {"UTF-16",
         std::string("\xFF\xFE\xA9\x03\r\0\n\0", 8),
         {"\xCE\xA9"},
         {Utf16LeBom, false},
         std::string("\xFF\xFE\xA9\x03\r\0\n\0", 8)},
    };
    Scratch scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = scratch.write("4711.txt", c.bytes);
        CommentLines read;
        std::string error;
        ASSERT_TRUE(readCommentLines(file, read, &error)) << error;
        EXPECT_EQ(read.lines, c.lines);
        EXPECT_EQ(read.encoding, c.encoding);
        ASSERT_TRUE(writeCommentLines(file, read.lines, read.encoding, &error)) << error;
        EXPECT_EQ(Scratch::read(file), c.written);
    }
    // A character the code page lacks, added to a Windows-1252 comment, takes it to UTF-8 with
    // its mark; a new comment starts in the code page.
    std::string error;
    const auto file = scratch.path("new.txt");
    ASSERT_TRUE(writeCommentLines(file, {"gr\xC3\xBCn"}, {}, &error)) << error;
    EXPECT_EQ(Scratch::read(file), "gr\xFCn\r\n");
    ASSERT_TRUE(writeCommentLines(file, {"gr\xC3\xBCn \xCE\xA9"}, {}, &error)) << error;
    EXPECT_EQ(Scratch::read(file), "\xEF\xBB\xBFgr\xC3\xBCn \xCE\xA9\r\n");
}

// `bytes` written as an export file and read in `parts` parts, as one text and as strings: the
// lines and the encoding that decoding the whole file gives.
void expectReadAsDecoded(Scratch& scratch, const std::string& bytes, size_t parts,
                         TextLineList& read) {
    const auto file = scratch.write("Strukton.dat", bytes);
    TextEncoding expectedEncoding;
    const std::vector<std::string> expected = MyFunctions::decodeLines(bytes, &expectedEncoding);
    std::string error;
    ASSERT_TRUE(readLineList(file, read, &error, parts)) << error;
    EXPECT_TRUE(read.lines == expected) << read.lines.size() << " lines for " << expected.size();
    EXPECT_EQ(read.encoding, expectedEncoding);
    TextLines strings;
    ASSERT_TRUE(readTextLinesInParts(file, strings, &error, parts)) << error;
    EXPECT_TRUE(strings.lines == expected);
    EXPECT_EQ(strings.encoding, expectedEncoding);
}

// A file read in parts side by side gives the lines and the encoding of the whole file: line
// breaks of every kind (line feeds right at a part's offset, a CR LF split between parts among
// them), Windows-1252, the bytes of a mark at the start of lines, lines longer than a part and
// than a block read at a time.
TEST(Record, LinesReadInPartsAsTheWholeFile) {
    Scratch scratch;
    std::mt19937 random(5);
    const std::string longLine(300'000, 'x');
    const std::string_view pieces[] = {
        "\r\n",           "\n",         "\r",         "\r\r\n",           "\n\r",
        "\n\xEF\xBB\xBF", "\n\xFF\xFE", "Geh\xE4use", "1;2;3;[ROW-ID17]", longLine};
    auto text = [&](std::string_view mark, size_t size, bool longLines) {
        std::string bytes(mark);
        while (bytes.size() < size) {
            size_t piece = std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(random);
            if (piece + 1 == std::size(pieces) && (!longLines || random() % 50)) continue;
            bytes += pieces[piece];
        }
        return bytes;
    };
    auto check = [&](const std::string& bytes, size_t parts) {
        SCOPED_TRACE(std::to_string(bytes.size()) + " bytes in " + std::to_string(parts) +
                     " parts, beginning " + bytes.substr(0, 3));
        TextLineList read;
        expectReadAsDecoded(scratch, bytes, parts, read);
    };
    // Small files in many parts: every way a part's offset meets a line.
    for (int round = 0; round < 40; ++round) {
        const std::string bytes = text("", round * 5, false);
        for (size_t parts = 2; parts < 10; ++parts)
            check(bytes, parts);
    }
    for (std::string_view mark : {"\xEF\xBB\xBF", "\xFF\xFE"})
        check(text(mark, 3000, false), 3);
    const std::string bytes = text("", 1'200'000, true);
    for (size_t parts : {1u, 3u, 8u})
        check(bytes, parts);
}

// The record list read as one text holds the lines and the encoding that decoding the whole file
// gives, read in one part and in several, and is written back to the bytes the same lines as
// strings give: plain ASCII (the bytes as read are the text), Windows-1252 bytes, UTF-8 and
// UTF-16 with their marks, every kind of line end, the last line with and without one.
TEST(Record, LineListAsTheDecodedLines) {
    Scratch scratch;
    std::mt19937 random(11);
    auto lines = [&](size_t count, std::string_view extra) {
        const std::string_view ends[] = {"\r\n", "\n", "\r"};
        std::string bytes;
        for (size_t i = 0; i < count; ++i) {
            bytes += "1;2;;Part" + std::to_string(i) + std::string(i % 7 == 0 ? extra : "") +
                     ";[ROW-ID" + std::to_string(i) + "]";
            bytes += ends[random() % std::size(ends)];
        }
        return bytes;
    };
    const std::string utf8 = lines(500, "Geh\xC3\xA4use \xE2\x82\xAC");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"ascii", lines(2000, "")},
        {"ascii, the last line without an end", lines(2000, "") + "last"},
        {"windows-1252", lines(2000, "Geh\xE4use \x80") + "\xFC"},
        {"utf-8 with its mark", "\xEF\xBB\xBF" + utf8},
        {"utf-16 with its mark", encodeText(utf8 + "end", TextEncoding::Utf16LeBom)},
        {"empty", ""},
        {"a line break only", "\r\n"},
        {"lone CRs", "a\rb\r\rc"},
        {"a mark only", "\xEF\xBB\xBF"},
        {"mostly 8-bit bytes", std::string(2000, '\x80') + "\r\n" + std::string(2000, '\xE4')},
        {"long enough for many parts, with 8-bit bytes", lines(30000, "\xFC")},
    };
    for (const auto& c : cases) {
        for (size_t parts : {0u, 1u, 3u, 8u}) {
            SCOPED_TRACE(std::string(c.what) + " in " + std::to_string(parts) + " parts");
            TextLineList read;
            expectReadAsDecoded(scratch, c.bytes, parts, read);
            const auto written = scratch.path("written.dat");
            const auto asStrings = scratch.path("strings.dat");
            std::string error;
            ASSERT_TRUE(writeExportFile(written, read, &error)) << error;
            ASSERT_TRUE(writeTextLines(asStrings, read.lines.strings(), &error, read.encoding))
                << error;
            EXPECT_TRUE(Scratch::read(written) == Scratch::read(asStrings));
        }
    }
}

// A name edited in an export of the ANSI code page to hold a character the page lacks keeps it:
// the list goes back as UTF-8 with its mark, every other line as it was.
TEST(Record, AnEditedNameOutsideTheCodePageIsKept) {
    Scratch scratch;
    const auto file = scratch.write("Strukton.dat",
                                    "BOM \xC4nderung\r\n1;1;;Geh\xE4use;[ROW-ID0]\r\n"
                                    "2;1;;Deckel;[ROW-ID1]\r\n");
    const std::string edited = "2;1;;Deckel \xE2\x89\xA5 \xCE\xA9;[ROW-ID1]";
    std::string error;
    TextLineList list;
    ASSERT_TRUE(readExportFile(file, list, &error)) << error;
    ASSERT_EQ(list.encoding, TextEncoding::Ansi);
    list.lines.set(2, edited);
    ASSERT_TRUE(writeExportFile(scratch.path("list.dat"), list, &error)) << error;
    TextLines strings;
    ASSERT_TRUE(readExportFile(file, strings, &error)) << error;
    strings.lines[2] = edited;
    ASSERT_TRUE(writeExportFile(scratch.path("strings.dat"), strings, &error)) << error;
    for (const char* written : {"list.dat", "strings.dat"}) {
        TextLines read;
        ASSERT_TRUE(readTextLines(scratch.path(written), read, &error)) << error;
        EXPECT_EQ(read.encoding, TextEncoding::Utf8Bom) << written;
        EXPECT_EQ(read.lines, (std::vector<std::string>{"BOM \xC3\x84nderung",
                                                        "1;1;;Geh\xC3\xA4use;[ROW-ID0]", edited}))
            << written;
    }
}

// Lines made as they are written give the bytes the whole list gives, in every encoding: over
// enough lines for many runs on several threads, with characters of the code page, one outside
// it and bytes that are no UTF-8 at a line's end.
TEST(Record, LinesMadeAsWrittenAsTheWholeList) {
    Scratch scratch;
    std::vector<std::string> lines;
    for (int i = 0; i < 40000; ++i)
        lines.push_back("x;" + std::to_string(i) +
                        (i % 7   ? ";Teil"
                         : i % 3 ? ";Teil \xC3\xBC \xE2\x82\xAC \xE4\xB8\x80"
                         : i % 2 ? ";\xC3"
                                 : ";\xF0\x9F\x98\x80"));
    auto madeAsWritten = [&](size_t count, TextEncoding encoding) {
        auto file = scratch.path("made.dat");
        std::string error;
        EXPECT_TRUE(writeTextLines(
            file, count, [&](size_t i, std::string& text) { text += lines[i]; }, &error, encoding,
            4))
            << error;
        return Scratch::read(file);
    };
    for (TextEncoding encoding :
         {TextEncoding::Ansi, TextEncoding::Utf8Bom, TextEncoding::Utf16LeBom}) {
        for (size_t count : {size_t{0}, size_t{1}, size_t{2049}, lines.size()}) {
            auto whole = scratch.path("whole.dat");
            std::string error;
            ASSERT_TRUE(writeTextLines(
                whole, std::vector<std::string>(lines.begin(), lines.begin() + count), &error,
                encoding))
                << error;
            // The first byte that differs, not both files: they are megabytes long.
            const std::string made = madeAsWritten(count, encoding),
                              expected = Scratch::read(whole);
            auto [at, _] =
                std::mismatch(made.begin(), made.end(), expected.begin(), expected.end());
            EXPECT_TRUE(made == expected)
                << "encoding " << static_cast<int>(encoding) << ", " << count
                << " lines: " << made.size() << " bytes for " << expected.size()
                << ", first difference at " << at - made.begin();
        }
    }
    std::string error;
    EXPECT_FALSE(writeTextLines(
        scratch.path("missing/x.dat"), 0, [](size_t, std::string&) {}, &error));
    EXPECT_NE(error.find("Cannot create file"), std::string::npos) << error;
}

// A write that fails on the way, by the disk or by the lines, leaves the old file and no
// temporary file beside it.
TEST(Record, FailedWriteKeepsTheOldFile) {
    Scratch scratch;
    auto file = scratch.write("bom/forcompare.dat", "old;\r\n");
    auto appendLine = [](size_t i, std::string& text) { text += "line;" + std::to_string(i); };
    {
        // Files may not grow past 64 KiB: the writes after it fail ("File too large").
        struct Limit {
            rlimit before{};
            void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
            Limit() {
                getrlimit(RLIMIT_FSIZE, &before);
                rlimit small = before;
                small.rlim_cur = 1 << 16;
                setrlimit(RLIMIT_FSIZE, &small);
            }
            ~Limit() {
                setrlimit(RLIMIT_FSIZE, &before);
                std::signal(SIGXFSZ, handler);
            }
        } limit;
        std::string error;
        EXPECT_FALSE(writeTextLines(file, 50000, appendLine, &error));
        EXPECT_NE(error.find("Cannot write file"), std::string::npos) << error;
    }
    auto failing = [&](size_t i, std::string& text) {
        if (i == 30000) throw std::runtime_error("no line");
        appendLine(i, text);
    };
    std::string error;
    EXPECT_THROW(writeTextLines(file, 50000, failing, &error), std::runtime_error);
    EXPECT_EQ(Scratch::read(file), "old;\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Every reader of the BOM folder's files reads only regular files of an export's size: a folder,
// a FIFO, a device or a huge file under the name is refused at once, with the file and the reason.
TEST(Record, WhatIsNoFileOfTheBomFolderIsRefused) {
    using testing_support::Hostile;
    Scratch scratch;
    const struct {
        Hostile kind;
        const char* reason;
    } cases[] = {
        {Hostile::Folder, "It is a folder, not a file"},
        {Hostile::Fifo, "It is a FIFO, not a file"},
        {Hostile::Device, "It is a device, not a file"},
        {Hostile::Huge,
         "It holds 4294967297 bytes, more than the 4 GiB a file of its kind can hold"},
    };
    using Reader = std::function<bool(const std::filesystem::path&, std::string*)>;
    const std::pair<const char*, Reader> readers[] = {
        {"bytes",
         [](const auto& file, std::string* error) {
             std::string bytes;
             return readFileBytes(file, bytes, error);
         }},
        {"lines",
         [](const auto& file, std::string* error) {
             TextLines lines;
             return readTextLines(file, lines, error);
         }},
        {"line list",
         [](const auto& file, std::string* error) {
             TextLineList lines;
             return readLineList(file, lines, error);
         }},
    };
    for (const auto& c : cases) {
        const std::filesystem::path file =
            scratch.path(std::string(testing_support::describe(c.kind)) + ".dat");
        testing_support::makeHostile(c.kind, file, kMaxBomFileBytes);
        for (const auto& [how, read] : readers) {
            SCOPED_TRACE(file.filename().string() + " as " + how);
            std::string error;
            EXPECT_FALSE(read(file, &error));
            EXPECT_EQ(error, "Cannot open file \"" + file.string() + "\". " + c.reason);
        }
    }
}

// forcompare.dat as the build writes it is its lines as the whole list writes them, for a grid
// large enough to be made in many runs, with cells of the code page and empty ones.
TEST(ForCompare, WrittenAsItsLines) {
    Scratch scratch;
    BomGrid grid;
    for (int r = 0; r < 20000; ++r) {
        Cells cells;
        for (int c = 0; c < kCellCount; ++c)
            if ((r + c) % 5)
                cells[c] = std::to_string(r * c) + (r % 11 == c ? " \xC3\xA4\xE2\x80\x93" : "");
        grid.appendRow(cells);
    }
    std::string error;
    auto streamed = scratch.path("forcompare.dat"), listed = scratch.path("listed.dat");
    ASSERT_TRUE(writeForCompare(streamed, grid, &error)) << error;
    ASSERT_TRUE(writeTextLines(listed, forCompareLines(grid), &error)) << error;
    const std::string bytes = Scratch::read(streamed);
    EXPECT_NE(bytes.find("\xE4\x96"), std::string::npos);  // in the code page
    EXPECT_TRUE(bytes == Scratch::read(listed));
}

// A compare file keeps every character of the grid: Windows-1252 while every cell fits, else
// UTF-8 with its mark; read back, it gives the lines of the grid.
TEST(ForCompare, KeepsEveryCharacterOfTheGrid) {
    using enum TextEncoding;
    const struct {
        const char* name;
        const char* material;
        TextEncoding written;
    } cases[] = {
        {"4711-001+A01+Bracket+LH", "Steel", Ansi},
        {"4711-001+A01+Halter gr\xC3\xBCn", "St\xC3\xA4hle \xE2\x80\x93 5 \xE2\x82\xAC", Ansi},
        {"4711-001+A01+Bracket \xCE\xA9", "Steel", Utf8Bom},                  // omega
        {"4711-001+A01+Bracket", "Stal \xC5\x81\xC3\xB3d\xC5\xBA", Utf8Bom},  // Polish
        {"4711-001+A01+Shim \xE2\x89\xA5 2", "Steel", Utf8Bom},               // greater or equal
        {"4711-001+A01+\xE6\xB5\x8B\xE8\xAF\x95", "\xE9\x92\xA2", Utf8Bom},   // CJK
    };
    Scratch scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BomGrid grid;
        Cells top, part;
        top[FieldName] = "4711-000+A01+Frame";
        top[kTagTailCell] = "[*P][ROW-ID1]";
        part[FieldName] = c.name;
        part[FieldMaterial] = c.material;
        part[kTagTailCell] = "[ROW-ID2]";
        grid.appendRow(top);
        grid.appendRow(part);
        EXPECT_EQ(forCompareEncoding(grid), c.written);
        const auto file = scratch.path("forcompare.dat");
        std::string error;
        ASSERT_TRUE(writeForCompare(file, grid, &error)) << error;
        TextLines read;
        ASSERT_TRUE(readTextLines(file, read, &error)) << error;
        EXPECT_EQ(read.lines, forCompareLines(grid));
        EXPECT_EQ(read.encoding, c.written);
    }
}

TEST(Record, MarkersKeepTheirWholeText) {
    Scratch scratch;
    scratch.write("customerid.vzk", "velmora\r\n");
    std::string value;
    EXPECT_TRUE(readMarker(scratch.path("customerid.vzk"), value));
    EXPECT_EQ(value, "velmora\r\n");
    EXPECT_FALSE(readMarker(scratch.path("missing.vzk"), value));
    TextLines lines;
    std::string error;
    EXPECT_FALSE(readExportFile(scratch.path("missing.dat"), lines, &error));
    EXPECT_NE(error.find("missing.dat"), std::string::npos);
}
