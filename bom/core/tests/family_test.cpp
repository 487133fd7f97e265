/*
 * Checks how a family of BOMs is merged into one part matrix, how a bad member or file is refused,
 * and how a family survives being saved and loaded again. Small cases build compare lines by hand
 * and go through startFamily and addMember, while container tests generate whole member folders,
 * pack them and go through addMemberContainer, save and load. A family has to be started or loaded
 * before a member is added. Tests that expect a state to be kept or restored compare snapshots
 * taken from the same FamilyBom fields. Files live in a Scratch, whose "user" folder is also
 * watched for temporary folders left behind.
 */
#include "bom/family.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "bom/family_members.h"
#include "bom/text_file.h"
#include "bom/thumbnails.h"
#include "platform/zip.h"
#include "testing/scratch.h"

using namespace bom;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

using Row = std::vector<std::string>;
using Lines = std::vector<std::string>;

// A compare line: image;level;quantity;mirror;name;...;tag tail;
std::string line(const std::string& image, const std::string& quantity, const std::string& name,
                 const std::string& mirror = "", bool product = false) {
    // The level field stays empty, and product puts [*P] in front of the row tag. For line("p",
    // "2", "N") the result is p;;2;;N;;12.5;Steel;0.00785;;X;; ;[ROW-ID1]; and the row tag is the
    // same for all lines, so rows cannot be told apart by it.
    return image + ";;" + quantity + ";" + mirror + ";" + name + ";;12.5;Steel;0.00785;;X;; ;" +
           (product ? "[*P]" : "") + "[ROW-ID1];";
}

// A member's own product line, which goes first in its compare lines. The number appears in both
// the image and the part number, so top(2) gives "top2" and "F2-0", and a test can tell from
// StringGrid3 and StringGrid4 which member filled a column.
std::string top(int member) {
    return line("top" + std::to_string(member), "1",
                "F" + std::to_string(member) + "-0+A01+Machine+X", "", true);
}

// Builds a member in memory for addMember, without a folder or container. Names and thumbnails are
// pushed in pairs, because index i of one list belongs to index i of the other.
FamilyMember member(const std::string& name, Lines lines, Lines pictures = {}) {
    FamilyMember m;
    m.memberLine = name + " -  01.12.2026 09:30:00";
    m.compareLines = std::move(lines);
    for (const auto& picture : pictures) {
        m.pictureNames.push_back(picture);
        // The colour carries the length of the file name, so a test can tell whose thumbnail was
        // kept: "q_M.jpg" has 7 characters and gives 0xFF000007.
        m.thumbnails.push_back(Image::filled(kThumbWidth, kThumbHeight,
                                             0xFF000000u | static_cast<uint32_t>(picture.size())));
    }
    return m;
}

// A loaded BOM's folder with its compare file and version marker.
fs::path loadedBomFolder(Scratch& scratch, const Lines& lines,
                         const std::string& marker = "false") {
    // The folder name is fixed, so a second call with the same Scratch writes over the first BOM.
    // Tests with several cases therefore create a Scratch per case.
    const fs::path folder = scratch.path("loaded");
    fs::create_directories(folder);
    std::string error;
    // Ansi is only the preferred encoding. Lines with characters such as the Greek and Chinese
    // ones used further down need another one, or they would be damaged before the family reads
    // them.
    EXPECT_TRUE(writeTextLines(folder / "forcompare.dat", lines, &error,
                               encodingThatHolds(lines, TextEncoding::Ansi)))
        << error;
    scratch.write("loaded/versionmissmatch.vzk", marker + "\r\n");
    return folder;
}

// Starts a family with a hand-made BOM as member 1. ASSERT_TRUE in a helper leaves only the
// helper, so a test goes on after a failed start, with the failure recorded.
void startFamily(FamilyBom& family, Scratch& scratch, const Lines& lines,
                 const Lines& pictureNames = {}, const std::string& customerId = "") {
    // One grey thumbnail per name, since both lists are passed on side by side. Grey differs from
    // the colours member() gives, which shows whether a later member replaced a picture.
    std::vector<Image> thumbnails(pictureNames.size(),
                                  Image::filled(kThumbWidth, kThumbHeight, 0xFF808080u));
    LoadedBom bom;
    bom.folder = loadedBomFolder(scratch, lines);
    // Title and date begin with a blank on purpose. The title's blank is gone in the member line
    // and in the proposed file name, while the date's blank remains, hence the two blanks after
    // the dash in "Machine 1 -  01.12.2026 09:30:00".
    bom.title = " Machine 1";
    bom.creationDate = " 01.12.2026 09:30:00";
    bom.customerId = customerId;
    // The BOM holds pointers to the caller's list and to the local thumbnails, so both have to
    // live until start has returned.
    bom.pictureNames = &pictureNames;
    bom.thumbnails = &thumbnails;
    FamilyOutcome outcome = family.start(bom);
    ASSERT_TRUE(outcome.ok);
}

std::vector<Row> matrix(const FamilyBom& family) {
    return family.StringGrid1.rows;
}

// Everything of the state the window shows, for "unchanged" checks.
struct Snapshot {
    // The defaulted comparison covers these fields and nothing else. customerId and SuchWort are
    // not among them, so a test that cares about those has to compare them itself.
    std::vector<GridTable> tables;
    std::vector<Lines> lists;
    std::vector<std::vector<uint32_t>> thumbnails;
    bool weights;
    int width;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot(const FamilyBom& f) {
    Snapshot s{{f.StringGrid1, f.StringGrid2, f.StringGrid3, f.StringGrid4, f.StringGrid5},
               {f.ListBoxAktuell, f.ListBoxImagePosAktuell, f.ListBoxFamilyMember, f.TopProdList},
               {},
               f.TopProdWeights,
               f.windowWidth};
    // Only the pixels are copied; two images with equal pixels but different width and height
    // would compare equal.
    for (const auto& image : f.ImageListAktuell)
        s.thumbnails.push_back(image.pixels);
    return s;
}

// A refusal with its one message; for an expected platform error (empty title) only the kind of
// message is compared, since its text names the file.
void expectRefusal(const FamilyOutcome& outcome, const FamilyMessage& expected) {
    EXPECT_FALSE(outcome.ok);
    // ASSERT rather than EXPECT, because the lines below index messages[0] and would read past the
    // end of an empty list.
    ASSERT_EQ(outcome.messages.size(), 1u);
    if (expected.title.empty())
        EXPECT_EQ(outcome.messages[0].title, "") << outcome.messages[0].text;
    else
        EXPECT_EQ(outcome.messages[0], expected);
}

// The user folder has to be the one noTemporaryFolders looks at, and the password the one
// memberContainer packs with, or each generated member would be refused.
FamilyIo testIo(Scratch& scratch) {
    FamilyIo io;
    io.userFolder = scratch.path("user");
    io.password = "QRVm";
    return io;
}

bool noTemporaryFolders(Scratch& scratch) {
    // With an error code the iterator does not throw when the user folder was never created. It is
    // then equal to the end, the loop does not run, and the answer is true.
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(scratch.path("user"), ec)) {
        (void)item;
        return false;
    }
    return true;
}

// A member container packed from a generated member folder after `change` touched the folder.
fs::path memberContainer(Scratch& scratch, size_t number, const FamilyMembersOptions& options,
                         const std::function<void(const fs::path&)>& change = {}) {
    // Both paths depend on the number alone, so a second call with the same number in one Scratch
    // writes to the same folder and container.
    const fs::path folder = scratch.path("member" + std::to_string(number));
    std::string error;
    // EXPECT and not ASSERT: the function returns a value, and a fatal assertion works only in a
    // function returning void.
    EXPECT_TRUE(writeFamilyMemberFolder(folder, number, options, &error)) << error;
    // The change has to come after the folder is written and before it is packed; only then does
    // it end up in the container.
    if (change) change(folder);
    const fs::path container = scratch.path("M" + std::to_string(number) + ".bom");
    EXPECT_TRUE(packContainer(folder, container, "QRVm", {}, &error)) << error;
    return container;
}

// Enough rows and pictures to fill a matrix while tests that build several members per case stay
// quick.
FamilyMembersOptions smallMembers() {
    FamilyMembersOptions options;
    options.rows = 60;
    options.pictures = 6;
    options.password = "QRVm";
    return options;
}

// A family of `count` generated members, started from member 1's folder.
void generatedFamily(FamilyBom& family, Scratch& scratch, size_t count,
                     const FamilyMembersOptions& options = smallMembers()) {
    // Member 1 is read straight from its folder, as a BOM already open would be, and only members
    // 2 to count pass through containers. With count 1 the loop does not run and the family has no
    // total column.
    const fs::path first = scratch.path("first");
    std::string error;
    ASSERT_TRUE(writeFamilyMemberFolder(first, 1, options, &error)) << error;
    FamilyMember one;
    ASSERT_TRUE(FamilyBom::readMemberThumbnails(first, one).ok);
    // The initialisers follow the order of LoadedBom's fields: folder, title, creation date,
    // customer identifier, picture names, thumbnails. The last two point into the local member,
    // which has to outlive the call to start.
    LoadedBom bom{first,          " M1", " 01.12.2026 09:30:00", "taldor", &one.pictureNames,
                  &one.thumbnails};
    ASSERT_TRUE(FamilyBom::checkLoadedBom(first).ok);
    ASSERT_TRUE(family.start(bom).ok);
    for (size_t m = 2; m <= count; ++m) {
        FamilyOutcome added =
            family.addMemberContainer(memberContainer(scratch, m, options), testIo(scratch));
        ASSERT_TRUE(added.ok) << (added.messages.empty() ? "" : added.messages[0].text);
    }
}

}  // namespace

// Each case starts a family with its first member, adds the others in order and compares the whole
// matrix, so a row too many or in the wrong place fails as well. Rows keep the order in which
// their parts first appeared.
TEST(FamilyMatching, MembersMeetByMirrorFlagAndPartNumber) {
    const std::string plate = "4711+A01+Plate+X", bolt = "0815+A02+Bolt+X";
    struct Case {
        const char* what;
        std::vector<Lines> members;  // member 1 first, each without its top line
        std::vector<Row> rows;
    };
    // An expected row holds the image, the name, one quantity per member and the total. A blank
    // means the member lacks the part and adds nothing: quantities 1, 2 and 4 give 7. In the case
    // on mirror flag and part number, simply joining the two would make "X" with "12" and "" with
    // "X12" the same key, which the expected two rows rule out. Products get " (AY)" in the matrix
    // name, and a name without any plus sign also gets one at its end.
    const Case cases[] = {
        {"a shared part: one row, both quantities, the total",
         {{line("p", "2", plate)}, {line("p", "3", plate)}},
         {{"p", plate, "2", "3", "5"}}},
        {"a part only in member 2: a new row, member 1 empty",
         {{line("p", "2", plate)}, {line("b", "4", bolt)}},
         {{"p", plate, "2", "", "2"}, {"b", bolt, "", "4", "4"}}},
        {"mirrored and plain variants apart; member 1's mirrored key with _M",
         {{line("p", "1", plate), line("p", "2", plate, "X")}, {line("p", "5", plate, "X")}},
         {{"p", plate, "1", "", "1"}, {"p_M", plate, "2", "5", "7"}}},
        {"a key doubled in member 1 and single in member 2 fills one row",
         {{line("p", "1", plate), line("q", "2", "4711+A02+Plate+X")}, {line("p", "3", plate)}},
         {{"p", plate, "1", "3", "4"}, {"q", "4711+A02+Plate+X", "2", "", "2"}}},
        {"a key single in member 1 and doubled in member 2: the second line a row of its own",
         {{line("p", "1", plate)}, {line("p", "2", plate), line("q", "3", plate)}},
         {{"p", plate, "1", "2", "3"}, {"q", plate, "", "3", "3"}}},
        {"names without a part number meet only the same name",
         {{line("n", "1", "Norm part A"), line("m", "1", "Norm part B")},
          {line("m", "2", "Norm part B")}},
         {{"n", "Norm part A", "1", "", "1"}, {"m", "Norm part B", "1", "2", "3"}}},
        {"mirror flag and part number do not run into each other",
         {{line("p", "1", "12+A01+Plate+X", "X")}, {line("q", "2", "X12+A01+Plate+X")}},
         {{"p_M", "12+A01+Plate+X", "1", "", "1"}, {"q", "X12+A01+Plate+X", "", "2", "2"}}},
        {"products in matrix form, bold-marked, matched",
         {{line("a", "1", "4712+A01+Frame+X", "", true)},
          {line("a", "2", "4712+A01+Frame+X", "", true)}},
         {{"a", "4712+A01+Frame (AY)+X", "1", "2", "3"}}},
        {"products without a part number meet by their whole names, in any order",
         {{line("a11", "4", "Asm11", "", true), line("a18", "4", "Asm18", "", true),
           line("a19", "3", "Asm19", "", true)},
          {line("a19", "5", "Asm19", "", true), line("a18", "7", "Asm18", "", true)}},
         {{"a11", "Asm11 (AY)+", "4", "", "4"},
          {"a18", "Asm18 (AY)+", "4", "7", "11"},
          {"a19", "Asm19 (AY)+", "3", "5", "8"}}},
        {"totals over three members",
         {{line("p", "1", plate)},
          {line("p", "2", plate)},
          {line("p", "4", plate), line("b", "1", bolt)}},
         {{"p", plate, "1", "2", "4", "7"}, {"b", bolt, "", "", "1", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        FamilyBom family;
        // The member's own product line goes in front. It is kept out of the matrix, so the
        // expected rows do not mention it.
        Lines first{top(1)};
        first.insert(first.end(), c.members[0].begin(), c.members[0].end());
        startFamily(family, scratch, first);
        // m is an index into the case's members, while member numbers count from 1, hence the m +
        // 1 for the top line and the file name.
        for (size_t m = 1; m < c.members.size(); ++m) {
            Lines lines{top(static_cast<int>(m) + 1)};
            lines.insert(lines.end(), c.members[m].begin(), c.members[m].end());
            std::string error;
            ASSERT_TRUE(
                family.addMember(member("M" + std::to_string(m + 1) + ".bom", lines), &error))
                << error;
        }
        EXPECT_EQ(matrix(family), c.rows);
        // The compare lines stay row for row with the matrix.
        ASSERT_EQ(family.ListBoxAktuell.size(), family.StringGrid1.rowCount() + 1);
        for (size_t r = 0; r < family.StringGrid1.rowCount(); ++r)
            EXPECT_EQ(fieldView(family.ListBoxAktuell[r + 1], FieldName),
                      family.StringGrid1.cell(1, r));
    }
}

// Checks what start alone derives from one BOM: the matrix without a total column, the three
// one-line grids for the top product, the member line and the picture list. The doubled "p_M.jpg"
// shows that repeated picture names are taken once, together with one thumbnail.
TEST(FamilyMatching, StartTakesTheLoadedBomAsMemberOne) {
    Scratch scratch;
    FamilyBom family;
    startFamily(family, scratch,
                {top(1), line("p", "2", "4711+A01+Plate+X", "X"),
                 line("a", "1", "4712+A01+Frame+X", "", true)},
                {"p_M.jpg", "top1.jpg", "p_M.jpg"});
    EXPECT_EQ(matrix(family), (std::vector<Row>{{"p_M", "4711+A01+Plate+X", "2"},
                                                {"a", "4712+A01+Frame (AY)+X", "1"}}));
    // Line 0 keeps its plain name; every other product line is in matrix form.
    EXPECT_EQ(fieldView(family.ListBoxAktuell[0], FieldName), "F1-0+A01+Machine+X");
    EXPECT_EQ(family.ListBoxFamilyMember, Lines{"Machine 1 -  01.12.2026 09:30:00"});
    EXPECT_EQ(family.ListBoxImagePosAktuell, (Lines{"p_M.jpg", "top1.jpg"}));
    EXPECT_EQ(family.ImageListAktuell.size(), 2u);
    // The first two cells line up with the image and name columns of the matrix, so member 1's
    // value stands at index 2.
    EXPECT_EQ(family.StringGrid3.rows[0], (Row{"", "", "top1"}));
    EXPECT_EQ(family.StringGrid4.rows[0], (Row{"", "", "F1-0"}));
    EXPECT_EQ(family.StringGrid5.rows[0], (Row{" Amount:", "", "1"}));
    // TopProdList keeps the whole compare line as it was read, not the name in matrix form.
    EXPECT_EQ(family.TopProdList, Lines{top(1)});
    EXPECT_EQ(family.proposedFileName(), "Machine 1");
}

// Member 2 brings two columns, its own and the total, so the width grows by 266, twice 133. Each
// later member brings one column and 133. The other grids have to keep the same columns and width
// as the matrix, or they would no longer line up with it.
TEST(FamilyMatching, WidthsAndTitlesGrowPerMember) {
    Scratch scratch;
    FamilyBom family;
    startFamily(family, scratch, {top(1), line("p", "1", "4711+A01+Plate+X")});
    EXPECT_EQ(family.StringGrid1.columnCount, 3);
    EXPECT_EQ(family.StringGrid2.rows[0], (Row{" Part Image", " Part Number", " Family Member 1"}));
    EXPECT_EQ(family.StringGrid1.width, 607);
    // After start the window is 34 wider than the grid (641 against 607); after addMember it is 35
    // wider, as checked in the loop.
    EXPECT_EQ(family.windowWidth, 641);

    std::string error;
    struct Step {
        int columns, width;
        Row titles;
    };
    const Step steps[] = {
        {5,
         607 + 266,
         {" Part Image", " Part Number", " Family Member 1", " Family Member 2", " Total Amount"}},
        {6,
         607 + 266 + 133,
         {" Part Image", " Part Number", " Family Member 1", " Family Member 2", " Family Member 3",
          " Total Amount"}},
        {7,
         607 + 266 + 133 + 133,
         {" Part Image", " Part Number", " Family Member 1", " Family Member 2", " Family Member 3",
          " Family Member 4", " Total Amount"}},
    };
    // Number of the member about to be added; it starts at 2 because startFamily supplied member
    // 1.
    int number = 2;
    for (const Step& step : steps) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(family.addMember(
            member("M.bom", {top(number), line("p", "1", "4711+A01+Plate+X")}), &error));
        EXPECT_EQ(family.StringGrid1.columnCount, step.columns);
        for (const GridTable* table :
             {&family.StringGrid2, &family.StringGrid3, &family.StringGrid4, &family.StringGrid5}) {
            EXPECT_EQ(table->columnCount, step.columns);
            EXPECT_EQ(table->width, step.width);
        }
        EXPECT_EQ(family.StringGrid1.width, step.width);
        EXPECT_EQ(family.windowWidth, step.width + 35);
        EXPECT_EQ(family.StringGrid2.rows[0], step.titles);
        // The last column is the total, so the newest member stands at columns - 2: with 5
        // columns, member 2 is at index 3.
        EXPECT_EQ(family.StringGrid3.cell(step.columns - 2, 0), "top" + std::to_string(number));
        EXPECT_EQ(family.StringGrid4.cell(step.columns - 2, 0),
                  "F" + std::to_string(number) + "-0");
        EXPECT_EQ(family.StringGrid5.cell(step.columns - 2, 0), "1");
        EXPECT_EQ(family.TopProdList.size(), static_cast<size_t>(number));
        ++number;
    }
    // Four members with one piece each.
    EXPECT_EQ(family.StringGrid1.rows[0].back(), "4");
}

// Member 2 brings "p.jpg" again with a thumbnail of its own, 0xFF000005. Neither the name nor that
// thumbnail may be added, or the name list and the image list would no longer match index by
// index.
TEST(FamilyMatching, PicturesJoinOncePerName) {
    Scratch scratch;
    FamilyBom family;
    startFamily(family, scratch, {top(1), line("p", "1", "4711+A01+Plate+X")}, {"p.jpg"});
    std::string error;
    ASSERT_TRUE(
        family.addMember(member("M2.bom", {top(2)}, {"p.jpg", "q.jpg", "q_M.jpg"}), &error));
    EXPECT_EQ(family.ListBoxImagePosAktuell, (Lines{"p.jpg", "q.jpg", "q_M.jpg"}));
    ASSERT_EQ(family.ImageListAktuell.size(), 3u);
    // The first member's picture stays (grey), the new ones come with their own thumbnails.
    EXPECT_EQ(family.ImageListAktuell[0].pixel(0, 0), 0xFF808080u);
    EXPECT_EQ(family.ImageListAktuell[2].pixel(0, 0), 0xFF000007u);
}

// The marker file decides: "false" lets the BOM in, "true" refuses it and asks for the version
// check, and an empty or absent marker refuses it without that check, since nothing is known about
// conflicts.
TEST(FamilyRefusals, LoadedBomWithVersionConflicts) {
    Scratch scratch;
    struct Case {
        const char* what;
        const char* marker;  // nullptr: no file
        bool ok, versionCheck;
        std::string title;
    };
    const Case cases[] = {
        {"no conflicts", "false", true, false, ""},
        {"conflicts", "true", false, true, "Strukton"},
        {"empty marker", "", false, false, ""},
        {"no marker", nullptr, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case text doubles as the folder name, so each text has to be unique and usable as a
        // folder name.
        const fs::path folder = scratch.path(c.what);
        fs::create_directories(folder);
        if (c.marker) scratch.write(std::string(c.what) + "/versionmissmatch.vzk", c.marker);
        FamilyOutcome outcome = FamilyBom::checkLoadedBom(folder);
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(outcome.runVersionCheck, c.versionCheck);
        if (!c.ok) {
            ASSERT_EQ(outcome.messages.size(), 1u);
            EXPECT_EQ(outcome.messages[0].title, c.title);
        }
    }
    // Uses the folder the loop left behind for the case "conflicts" to compare the complete
    // message and not just its title.
    EXPECT_EQ(FamilyBom::checkLoadedBom(scratch.path("conflicts")).messages[0],
              versionMismatchOfLoadedBom());
}

// Adding a member is all or nothing. Whatever step fails, be it unpacking, the version marker, the
// date or a quantity, the tables, lists and thumbnails stay as before, the temporary folder is
// removed, and the family can still take the next member.
TEST(FamilyRefusals, AMemberThatFailsLeavesTheFamilyAsItWas) {
    const auto options = smallMembers();
    struct Case {
        const char* what;
        std::function<fs::path(Scratch&)> container;
        FamilyMessage message;  // an empty title: only the kind of message is checked
    };
    // The junk file begins with the signature of a zip entry, so looking at the first bytes is not
    // enough to refuse it. The two cases with platformError("") have an empty title, so
    // expectRefusal compares only the kind of message.
    const Case cases[] = {
        {"version conflicts",
         [&](Scratch& s) {
             return memberContainer(s, 3, options, [](const fs::path& folder) {
                 // Opening the stream empties the existing marker first. The temporary stream is
                 // closed at the end of the statement, so the text is on disk before the folder is
                 // packed.
                 std::ofstream(folder / "versionmissmatch.vzk") << "true\r\n";
             });
         },
         versionMismatchOfMember()},
        {"corrupted container",
         [](Scratch& s) { return s.write("junk.bom", "PK\x03\x04 not a container"); },
         memberImportError()},
        {"wrong password",
         [&](Scratch& s) {
             // Packed here and not through memberContainer, which uses the password that testIo
             // expects.
             const fs::path folder = s.path("member3");
             writeFamilyMemberFolder(folder, 3, options, nullptr);
             packContainer(folder, s.path("other.bom"), "other", {}, nullptr);
             return s.path("other.bom");
         },
         memberImportError()},
        {"no date.vzk",
         [&](Scratch& s) {
             return memberContainer(
                 s, 3, options, [](const fs::path& folder) { fs::remove(folder / "date.vzk"); });
         },
         platformError("")},
        {"a quantity that is no whole number",
         [&](Scratch& s) {
             return memberContainer(s, 3, options, [](const fs::path& folder) {
                 // Appended after the sound generated rows, so a member merged row by row would
                 // already have changed the matrix when "1,5" is reached. The snapshot would show
                 // that.
                 std::ofstream(folder / "forcompare.dat", std::ios::app)
                     << "x;;1,5;;9999-1+A01+Odd+X;;;;;;;; ;[ROW-ID99];\r\n";
             });
         },
         platformError("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        FamilyBom family;
        generatedFamily(family, scratch, 2);
        // Taken after two members have joined, so the total column and the top product weights are
        // part of what must stay.
        const Snapshot before = snapshot(family);
        FamilyOutcome outcome = family.addMemberContainer(c.container(scratch), testIo(scratch));
        expectRefusal(outcome, c.message);
        EXPECT_TRUE(snapshot(family) == before);
        EXPECT_TRUE(noTemporaryFolders(scratch));
        // The family still takes a sound member.
        EXPECT_TRUE(
            family.addMemberContainer(memberContainer(scratch, 4, options), testIo(scratch)).ok);
        // The two members from before and member 4; the refused one is not counted.
        EXPECT_EQ(family.memberCount(), 3u);
    }
}

// An empty cache text means the file is removed and not written again; the other text leaves a
// file that is no thumbnail list. In both cases the thumbnails have to be made from the pictures
// in the member's folder.
TEST(FamilyThumbnails, AMissingOrForeignCacheIsMadeFromThePictures) {
    for (const char* cache : {"", "not a thumbnail list"}) {
        SCOPED_TRACE(cache);
        Scratch scratch;
        FamilyBom family;
        startFamily(family, scratch, {top(1)});
        auto options = smallMembers();
        const fs::path container = memberContainer(scratch, 2, options, [&](const fs::path& f) {
            fs::remove(f / "ImageListe.img");
            if (*cache) std::ofstream(f / "ImageListe.img") << cache;
            auto picture = Image::filled(40, 30, 0xFF0000FFu);
            // ASSERT_TRUE is allowed here because the lambda returns void; on failure it leaves
            // the lambda only, and the folder is still packed.
            ASSERT_TRUE(platform::image::writeJpeg(f / "red.jpg", picture));
        });
        FamilyOutcome outcome = family.addMemberContainer(container, testIo(scratch));
        ASSERT_TRUE(outcome.ok) << outcome.messages[0].text;
        // Only the picture written above is listed, so the names come from the files found and not
        // from the cache that was removed.
        EXPECT_EQ(family.ListBoxImagePosAktuell, Lines{"red.jpg"});
        ASSERT_EQ(family.ImageListAktuell.size(), 1u);
        EXPECT_EQ(family.ImageListAktuell[0].width, kThumbWidth);
        // Pixels are ARGB, so the low byte is blue. A threshold is used because JPEG is lossy and
        // scaling may shift the colour a little.
        const uint32_t middle = family.ImageListAktuell[0].pixel(66, 50);
        EXPECT_GT(middle & 0xFF, 0xC0u);  // blue, the picture scaled into the thumbnail
    }
}

// The rows are 0 Bracket, 1 Plate, 2 bracket, 3 Bolt. Searching ignores case, matches part of a
// name, and looks at the rows after the given one, so "BRACKET" from row 0 finds row 2.
TEST(FamilySearch, FindsNamesBelowTheStartRow) {
    Scratch scratch;
    FamilyBom family;
    startFamily(family, scratch,
                {top(1), line("a", "1", "1+A01+Bracket+X"), line("b", "1", "2+A01+Plate+X"),
                 line("c", "1", "3+A01+bracket+LH"), line("d", "1", "4+A01+Bolt+X")});
    EXPECT_EQ(family.search("", 0).result, SearchResult::EmptyText);
    // A new word starts below row 0, so the first row is never found by it.
    FamilySearch found = family.search("BRACKET", 0);
    ASSERT_EQ(found.result, SearchResult::Found);
    EXPECT_EQ(found.row, 2u);
    EXPECT_EQ(family.SuchWort, "BRACKET");
    // The same word again goes on below the current row, without wrapping round.
    EXPECT_EQ(family.search("BRACKET", 2).result, SearchResult::NotFound);
    EXPECT_EQ(family.search("bolt", 2).row, 3u);
    // A word that is not found does not replace the remembered one, so SuchWort is still "bolt"
    // afterwards.
    EXPECT_EQ(family.search("Gear", 0).result, SearchResult::NotFound);
    EXPECT_EQ(family.SuchWort, "bolt");
}

// Saves a family of three, loads it into a fresh object and compares both, then looks into the
// file with an independent tool, and finally adds the same fourth member to both to show that a
// loaded family goes on like the original.
TEST(FamilyContainer, SaveThenLoadRestoresTheState) {
    Scratch scratch;
    FamilyBom family;
    generatedFamily(family, scratch, 3);
    const fs::path file = scratch.path("Family.fom");
    std::vector<double> progress;
    FamilyIo io = testIo(scratch);
    // The callback keeps a reference to progress, so the vector has to live as long as io is used.
    // It is cleared before loading so that the steps of save are not mistaken for those of load.
    io.progress = [&](double percent) { progress.push_back(percent); };
    ASSERT_TRUE(family.save(file, "taldor", io).ok);
    EXPECT_GE(progress.size(), 11u);  // one step per entry at least
    EXPECT_TRUE(noTemporaryFolders(scratch));

    FamilyBom loaded;
    progress.clear();
    FamilyOutcome outcome = loaded.load(file, "velmora", io);
    ASSERT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.messages.empty());
    // The identifier stored in the file wins over the "velmora" passed to load, and the outcome
    // hands it back so that the caller can take it over.
    EXPECT_EQ(outcome.customerId, std::optional<std::string>("taldor"));
    EXPECT_EQ(loaded.customerId, "taldor");
    EXPECT_FALSE(progress.empty());
    EXPECT_TRUE(snapshot(loaded) == snapshot(family));
    EXPECT_EQ(loaded.windowWidth, 607 + 266 + 133 + 35);
    EXPECT_TRUE(loaded.TopProdWeights);
    EXPECT_TRUE(noTemporaryFolders(scratch));

    // Info-ZIP opens it with the password, and it holds the eleven files without folders.
    const fs::path out = scratch.path("unzipped");
    // Needs the unzip program on the machine. The quotes keep paths with blanks in one piece.
    const std::string command =
        "unzip -qq -P QRVm '" + file.string() + "' -d '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(out))
        names.push_back(item.path().filename().string());
    // A directory is listed in no fixed order. Sorting by bytes puts capitals first, which is why
    // customerid.vzk comes last in the expected list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Lines{"ImageListAktuell.dat", "ListBoxAktuell.txt", "ListBoxFamilyMember.txt",
                            "ListBoxImagePosAktuell.txt", "StringGrid1.txt", "StringGrid2.txt",
                            "StringGrid3.txt", "StringGrid4.txt", "StringGrid5.txt",
                            "TopProductList.txt", "customerid.vzk"}));
    // The first line holds columns, rows and width: three members give 2 + 3 + 1 = 6 columns and
    // 607 + 266 + 133 = 1006. The titles follow from the second line on.
    EXPECT_EQ(Scratch::read(out / "StringGrid2.txt").substr(0, 12), "6;1;1006\r\n P");

    // A loaded family takes further members.
    ASSERT_TRUE(loaded.addMemberContainer(memberContainer(scratch, 4, smallMembers()), io).ok);
    family.addMemberContainer(memberContainer(scratch, 4, smallMembers()), io);
    EXPECT_TRUE(snapshot(loaded) == snapshot(family));
}

// Names, materials and member names outside the code page come back from a family container as
// they went in, and a member whose parts bear them still meets its rows.
TEST(FamilyContainer, CharactersOutsideTheCodePageSurviveSaveAndLoad) {
    Scratch scratch;
    const std::string omega = "4711+A01+Bracket \xCE\xA9+X", chinese = "4712+A01+\xE6\xB5\x8B+X";
    std::string shim = line("s", "3", "4713+A01+Shim \xE2\x89\xA5 2+X");
    shim.replace(shim.find(";Steel;"), 7, ";Stal \xC5\x81\xC3\xB3d\xC5\xBA;");
    const Lines lines = {top(1), line("b", "2", omega), line("c", "1", chinese), shim};
    FamilyBom family;
    startFamily(family, scratch, lines);
    // Set directly, since startFamily always uses the same plain title.
    family.ListBoxFamilyMember[0] = "Maschine \xCE\xA9.bom -  01.12.2026 09:30:00";
    const fs::path file = scratch.path("Family.fom");
    FamilyIo io = testIo(scratch);
    ASSERT_TRUE(family.save(file, "taldor", io).ok);
    FamilyBom loaded;
    ASSERT_TRUE(loaded.load(file, "taldor", io).ok);
    // (A family of one member has no top product weights to give.)
    EXPECT_TRUE(snapshot(loaded).tables == snapshot(family).tables);
    EXPECT_EQ(snapshot(loaded).lists, snapshot(family).lists);
    EXPECT_EQ(loaded.StringGrid1.rows[0][1], omega);
    EXPECT_EQ(fieldView(loaded.ListBoxAktuell[3], FieldMaterial), "Stal \xC5\x81\xC3\xB3d\xC5\xBA");

    // A second member with the same parts adds its quantities to their rows, none of its own.
    std::string error;
    ASSERT_TRUE(loaded.addMember(
        member("M2.bom", {top(2), line("b", "5", omega), line("c", "1", chinese)}), &error))
        << error;
    // The shim is missing from member 2 but keeps its row, and the two shared parts open no new
    // ones, so three rows remain. Index 3 in the next check is member 2's column, after image,
    // name and member 1.
    EXPECT_EQ(loaded.StringGrid1.rowCount(), 3u);
    EXPECT_EQ(loaded.StringGrid1.rows[0][3], "5");
}

TEST(FamilyContainer, ProductsWithoutPartNumberStayApartAfterALoad) {
    // The keys of a loaded family come from its matrix names.
    Scratch scratch;
    // After loading, "Asm11 (AY)+" has to lead to the same key as the plain "Asm11" of a new
    // member, and to another key than "Asm18 (AY)+". The totals show it: 4 + 2 = 6 for a11 and 4 +
    // 7 + 1 = 12 for a18.
    FamilyBom family;
    startFamily(family, scratch,
                {top(1), line("a11", "4", "Asm11", "", true), line("a18", "4", "Asm18", "", true)});
    std::string error;
    ASSERT_TRUE(
        family.addMember(member("M2.bom", {top(2), line("a18", "7", "Asm18", "", true)}), &error))
        << error;
    const fs::path file = scratch.path("Family.fom");
    ASSERT_TRUE(family.save(file, "taldor", testIo(scratch)).ok);
    FamilyBom loaded;
    ASSERT_TRUE(loaded.load(file, "", testIo(scratch)).ok);
    ASSERT_TRUE(loaded.addMember(member("M3.bom", {top(3), line("a11", "2", "Asm11", "", true),
                                                   line("a18", "1", "Asm18", "", true)}),
                                 &error))
        << error;
    EXPECT_EQ(matrix(loaded), (std::vector<Row>{{"a11", "Asm11 (AY)+", "4", "", "2", "6"},
                                                {"a18", "Asm18 (AY)+", "4", "7", "1", "12"}}));
}

// These containers still load, and the messages only tell what is lacking. The weights need at
// least two members and the top product list. When both messages apply, the one on the customer
// identifier comes first.
TEST(FamilyContainer, OlderOrPartialContainersLoadWithTheirMessages) {
    struct Case {
        const char* what;
        size_t members;
        std::vector<const char*> removed;
        std::vector<FamilyMessage> messages;
        bool weights;
    };
    const Case cases[] = {
        {"one member", 1, {}, {topWeightsNotAvailable()}, false},
        {"no top product list", 2, {"TopProductList.txt"}, {topWeightsNotAvailable()}, false},
        {"no customer identifier", 2, {"customerid.vzk"}, {missingCustomerId()}, true},
        {"neither",
         3,
         {"customerid.vzk", "TopProductList.txt"},
         {missingCustomerId(), topWeightsNotAvailable()},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        FamilyBom family;
        generatedFamily(family, scratch, c.members);
        const FamilyIo io = testIo(scratch);
        const fs::path file = scratch.path("f.fom");
        ASSERT_TRUE(family.save(file, "zephorn", io).ok);
        if (!c.removed.empty()) {  // an older container: repacked without the files
            const fs::path folder = scratch.path("repack");
            ASSERT_TRUE(openContainer(file, folder, "QRVm", {}, nullptr));
            for (const char* name : c.removed)
                fs::remove(folder / name);
            ASSERT_TRUE(packContainer(folder, file, "QRVm", {}, nullptr));
        }
        FamilyBom loaded;
        FamilyOutcome outcome = loaded.load(file, "velmora", io);
        ASSERT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_EQ(loaded.TopProdWeights, c.weights);
        // Works because no case has an empty message list and the identifier's message always
        // stands first. Without a stored identifier the one passed to load stays and the outcome
        // returns none.
        const bool idKept = c.messages.front() == missingCustomerId();
        EXPECT_EQ(loaded.customerId, idKept ? "velmora" : "zephorn");
        EXPECT_EQ(outcome.customerId.has_value(), !idKept);
        EXPECT_EQ(loaded.StringGrid1.rows, family.StringGrid1.rows);
    }
}

// Takes a sound saved family, swaps, adds or drops one entry and loads the result. Unlike a
// refused member, a refused load does not keep the earlier state but leaves the family empty.
TEST(FamilyContainer, CraftedContainersAreRefusedCleanly) {
    struct Case {
        const char* what;
        std::string entry, content;  // replaces or adds one entry
        FamilyMessage message;
    };
    // Counts in a grid's first line are checked against the lines that follow: "3;5;607" promises
    // five rows and has one, and "200000;1;607" promises far more columns than the three cells
    // present. Empty content, as in the last case, means the entry is left out altogether.
    const Case cases[] = {
        {"huge row count", "StringGrid1.txt", "3;999999999999;607\r\n;;\r\n", familyOpenError()},
        {"more rows than lines", "StringGrid1.txt", "3;5;607\r\na;b;1\r\n", familyOpenError()},
        {"more columns than cells", "StringGrid1.txt", "200000;1;607\r\na;b;1\r\n",
         familyOpenError()},
        {"negative count", "StringGrid3.txt", "-3;1;607\r\n;;\r\n", familyOpenError()},
        {"counts that are no numbers", "StringGrid2.txt", "three;one;wide\r\n", familyOpenError()},
        {"a quantity that is no number", "StringGrid1.txt", "3;1;607\r\na;b;many\r\n",
         familyOpenError()},
        {"matrix and compare lines apart", "ListBoxAktuell.txt", "only the top\r\n",
         familyOpenError()},
        {"thumbnails that are no list", "ImageListAktuell.dat", "garbage", familyOpenError()},
        {"an entry leaving its folder", "../escaped.txt", "x", familyOpenError()},
        {"a missing grid", "StringGrid4.txt", "", platformError("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        FamilyBom family;
        generatedFamily(family, scratch, 2);
        const FamilyIo io = testIo(scratch);
        const fs::path file = scratch.path("f.fom");
        ASSERT_TRUE(family.save(file, "", io).ok);
        const fs::path folder = scratch.path("repack");
        ASSERT_TRUE(openContainer(file, folder, "QRVm", {}, nullptr));
        // The archive is written entry by entry because a name such as "../escaped.txt" could not
        // come from packing a folder.
        std::vector<platform::zip::Entry> entries;
        for (const auto& item : fs::directory_iterator(folder)) {
            const std::string name = item.path().filename().string();
            if (name != c.entry) entries.push_back({name, item.path()});
        }
        if (!c.content.empty()) {
            const fs::path source = scratch.write("crafted", c.content);
            entries.push_back({c.entry, source});
        }
        std::string error;
        ASSERT_TRUE(platform::zip::writeArchive(file, entries, "QRVm", {}, &error)) << error;

        FamilyBom loaded;
        // The family is filled before the load, so that the comparison with a new FamilyBom proves
        // a reset and not merely an untouched object.
        startFamily(loaded, scratch, {top(1), line("p", "1", "4711+A01+Plate+X")});
        FamilyOutcome outcome = loaded.load(file, "", io);
        expectRefusal(outcome, c.message);
        // The state is empty, as after a reset, and no folder stays behind.
        EXPECT_TRUE(snapshot(loaded) == snapshot(FamilyBom()));
        EXPECT_TRUE(noTemporaryFolders(scratch));
        // One level above a temporary folder inside the user folder, which is where
        // "../escaped.txt" would land if its path were followed.
        EXPECT_FALSE(fs::exists(scratch.path("user") / "escaped.txt"));
    }
}

// Covers the text form of a grid: a first line with columns, rows and width, then one line per row
// with cells split by semicolons. Text that is refused must give an error and leave the table
// unchanged.
TEST(FamilyGridFile, RoundTripAndContentChecks) {
    Scratch scratch;
    GridTable table;
    table.setColumnCount(4);
    table.setRowCount(2);
    table.width = 740;
    table.rows = {{"a", "", "Geh\xC3\xA4use", "1"}, {"", "", "", ""}};
    const fs::path file = scratch.path("grid.txt");
    ASSERT_TRUE(SaveGridToFile(table, file, nullptr));
    // Four cells need three semicolons, so the empty row becomes ";;;". The two UTF-8 bytes of the
    // umlaut are written as the single byte E4 and have to be turned back on loading.
    EXPECT_EQ(Scratch::read(file), "4;2;740\r\na;;Geh\xE4use;1\r\n;;;\r\n");
    GridTable loaded;
    ASSERT_TRUE(LoadGridFromFile(loaded, file, nullptr));
    EXPECT_EQ(loaded, table);

    // Short lines give empty cells; bad counts leave the table as it was.
    ASSERT_TRUE(loadGridFromText(loaded, "3;2;10\r\nx\r\ny;z;w;extra\r\n", nullptr));
    EXPECT_EQ(loaded.rows, (std::vector<Row>{{"x", "", ""}, {"y", "z", "w"}}));
    // In order: no first line, too few numbers, too many, a plus sign, a leading blank, a negative
    // width, a width that is too large, more columns than cells, more rows than lines.
    for (const char* bad :
         {"", "3;2\r\n", "3;1;10;4\r\n;;", "+3;1;10\r\n;;", " 3;1;10\r\n;;", "3;1;-1\r\n;;",
          "3;1;99999999999\r\n;;", "4;1;10\r\n;;", "3;2;10\r\n;;"}) {
        SCOPED_TRACE(bad);
        GridTable kept = loaded;
        std::string error;
        EXPECT_FALSE(loadGridFromText(kept, bad, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(kept, loaded);
    }
    // One wide line and many short ones would have every row allocate all columns.
    std::string wide = "20000;20000;10\r\n" + std::string(19999, ';') + "\r\n";
    // Starts at 1 because the wide line is already row 0.
    for (int r = 1; r < 20000; ++r)
        wide += "x\r\n";
    GridTable kept = loaded;
    std::string error;
    EXPECT_FALSE(loadGridFromText(kept, wide, &error));
    // Looks for a word of the message to make sure this check refused the text and not one of the
    // others.
    EXPECT_NE(error.find("holds"), std::string::npos) << error;
    // Here the counts fit the single line, and only the width, 2^24 + 1, is out of range. The last
    // comparison covers both refusals, as neither may touch the table.
    EXPECT_FALSE(loadGridFromText(kept, "3;1;16777217\r\n;;", &error));
    EXPECT_EQ(kept, loaded);
}
