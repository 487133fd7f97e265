#include "bom/record.h"

#include <gtest/gtest.h>

#include "bom/text_file.h"
#include "myfunctions/fields.h"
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

// Lines written one at a time give the bytes the whole list gives, in every encoding and across
// the blocks the writer gathers; a folder that cannot be written gives the reason.
TEST(Record, LinesWrittenOneAtATimeAsTheWholeList) {
    Scratch scratch;
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i)
        lines.push_back("x;" + std::to_string(i) +
                        (i % 7 ? ";Teil" : ";Teil \xC3\xBC \xE2\x82\xAC"));
    for (TextEncoding encoding :
         {TextEncoding::Ansi, TextEncoding::Utf8Bom, TextEncoding::Utf16LeBom}) {
        std::string error;
        auto whole = scratch.path("whole.dat"), pieces = scratch.path("pieces.dat");
        ASSERT_TRUE(writeTextLines(whole, lines, &error, encoding)) << error;
        size_t next = 0;
        auto line = [&](std::string& out) {
            if (next == lines.size()) return false;
            out = lines[next++];
            return true;
        };
        ASSERT_TRUE(writeTextLines(pieces, line, &error, encoding)) << error;
        EXPECT_EQ(Scratch::read(pieces), Scratch::read(whole));
    }
    std::string error;
    EXPECT_FALSE(writeTextLines(
        scratch.path("missing/x.dat"), [](std::string&) { return false; }, &error));
    EXPECT_NE(error.find("Cannot create file"), std::string::npos) << error;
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
