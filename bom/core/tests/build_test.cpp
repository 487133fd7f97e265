#include "bom/build.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "bom_test_util.h"
#include "myfunctions/fields.h"

using namespace bom;
using namespace bom::test;
using testing_support::Scratch;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = BOM_FIXTURES;

// Copies the fixture export folder into the scratch folder, with the edition's marker.
fs::path fixtureFolder(const Scratch& scratch, const std::string& customerId) {
    fs::path folder = scratch.path("bom");
    fs::create_directories(folder);
    fs::copy(kFixtures / "export", folder,
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    if (!customerId.empty()) scratch.write("bom/customerid.vzk", customerId);
    return folder;
}

}  // namespace

// The fixture folder gives byte-exact forcompare.dat files in both views for each edition.
// BOM_UPDATE_GOLDEN=1 rewrites the expected files (look at the difference before committing).
TEST(Build, GoldenForCompareFiles) {
    for (std::string edition : {"", "velmora", "zephorn"}) {
        for (View view : {View::SingleLevel, View::MultiLevel}) {
            Scratch scratch;
            BomSession session;
            session.folder = fixtureFolder(scratch, edition);
            session.view = view;
            std::string error;
            ASSERT_TRUE(session.loadRecords(&error)) << error;
            std::vector<std::string> before = session.records.lines.strings();
            BuildEnvironment environment;
            environment.userName = "nobody";
            BuildOutcome outcome = build(session, environment);
            ASSERT_TRUE(outcome.ok) << outcome.error;

            std::string name = (edition.empty() ? "taldor" : edition) +
                               (view == View::SingleLevel ? "-single" : "-multi") + ".dat";
            std::string produced = Scratch::read(session.folder / files::kForCompare);
            fs::path expected = kFixtures / "expected" / name;
            if (std::getenv("BOM_UPDATE_GOLDEN")) {
                fs::create_directories(expected.parent_path());
                std::ofstream(expected, std::ios::binary) << produced;
            }
            EXPECT_EQ(produced, Scratch::read(expected)) << name;

            if (view == View::SingleLevel) {
                EXPECT_EQ(
                    session.conflicts.names,
                    (std::vector<std::string>{"12-345+2/1+Cover", "12-345+2/2+Cover",
                                              "1234567890+01+Plate+X", "1234567890+02+Plate+X"}));
                EXPECT_TRUE(outcome.versionMismatch);
            }
            // Header fields and the record list as the build leaves them.
            EXPECT_EQ(session.header.title, " Gearbox 12345678+4+Assy");
            EXPECT_EQ(session.header.creationDate, " 03.11.2026 08:15:00\r\n");
            EXPECT_EQ(session.header.creator, " designer\r\n");
            EXPECT_FALSE(session.header.locked);
            EXPECT_EQ(session.header.customerId, edition.empty() ? "taldor" : edition);
            ASSERT_EQ(session.records.lines.size(), before.size());
            for (size_t i = 0; i < before.size(); ++i) {
                std::string expectedLine = before[i];
                // Lasting changes: Taldor's mirror fix-up, the empty product's hint.
                if (edition.empty() && contains(expectedLine, "A123456"))
                    expectedLine = MyFunctions::SetField(expectedLine, FieldMirror, "");
                if (contains(expectedLine, "[ROW-ID18]"))
                    expectedLine =
                        MyFunctions::SetField(expectedLine, FieldHint, "#0> None volume part");
                EXPECT_EQ(session.records.lines[i], expectedLine) << name;
            }
            // The index, left empty by the load, is made by the build over the changed list.
            EXPECT_TRUE(session.index.indexes(session.records.lines)) << name;
            RecordIndex fresh(session.records.lines);
            for (const char* key : {"[ROW-ID1]", "[ROW-ID18]", "[ROW-ID99999]"})
                EXPECT_EQ(session.index.lineOfRowKey(key), fresh.lineOfRowKey(key)) << key;
            EXPECT_NE(session.index.lineOfRowKey("[ROW-ID18]"), 0u);
            // The saved export file keeps its "," weights and its code page.
            ASSERT_TRUE(writeExportFile(session.exportFile(), session.records, &error));
            std::string saved = Scratch::read(session.exportFile());
            EXPECT_NE(saved.find("1250,5"), std::string::npos);
            EXPECT_NE(saved.find("Geh\xE4use"), std::string::npos);
        }
    }
}

// Blank lines hold no record, whatever ends the lines: the export builds into the same rows as
// written with CR LF alone.
TEST(Build, BlankLinesAndMixedLineEndsAddNoRows) {
    const std::string exported = Scratch::read(kFixtures / "export" / files::kExport);
    std::vector<std::string> lines;
    for (size_t at = 0; at < exported.size();) {
        const size_t end = exported.find("\r\n", at);
        lines.push_back(exported.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 21u);
    auto joined = [&](auto ending) {
        std::string text;
        for (size_t i = 0; i < lines.size(); ++i)
            text += lines[i] + ending(i);
        return text;
    };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"three blank lines at the end", exported + "\r\n\r\n\r\n"},
        {"lines of blanks in between",
         joined([](size_t i) { return i == 4 ? "\r\n \r\n\t\r\n" : "\r\n"; })},
        {"LF CR ends", joined([](size_t) { return "\n\r"; })},
        {"CR, LF and CR LF by turns, CR CR LF", joined([](size_t i) {
             return i % 4 == 0 ? "\r" : i % 4 == 1 ? "\n" : i % 4 == 2 ? "\r\n" : "\r\r\n";
         })},
    };
    for (const auto& c : cases) {
        for (View view : {View::SingleLevel, View::MultiLevel}) {
            SCOPED_TRACE(std::string(c.what) +
                         (view == View::SingleLevel ? ", single" : ", multi"));
            Scratch scratch;
            BomSession session;
            session.folder = fixtureFolder(scratch, "");
            session.view = view;
            scratch.write("bom/Strukton.dat", c.text);
            std::string error;
            ASSERT_TRUE(session.loadRecords(&error)) << error;
            EXPECT_EQ(session.records.lines.size(), lines.size());
            TextLines asStrings;
            ASSERT_TRUE(readExportFile(session.exportFile(), asStrings, &error)) << error;
            EXPECT_EQ(asStrings.lines.size(), lines.size());
            BuildOutcome outcome = build(session, {});
            ASSERT_TRUE(outcome.ok) << outcome.error;
            const std::string expected = Scratch::read(
                kFixtures / "expected" /
                (view == View::SingleLevel ? "taldor-single.dat" : "taldor-multi.dat"));
            EXPECT_EQ(Scratch::read(session.folder / files::kForCompare), expected);
        }
    }
}

TEST(Build, MissingMarkersAreWrittenAndLockFollowsTheMarker) {
    Scratch scratch;
    BomSession session;
    session.folder = scratch.path("bom");
    fs::create_directories(session.folder);
    session.records.lines = {"Only", product("top", 0, "Top.1[ZID1]*IP", "1")};
    BuildEnvironment environment;
    environment.userName = "anna";
    environment.now = [] { return std::chrono::system_clock::from_time_t(0); };
    BuildOutcome outcome = build(session, environment);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(Scratch::read(session.folder / files::kCreator), " anna\r\n");
    EXPECT_EQ(session.header.creator, " anna");
    EXPECT_EQ(Scratch::read(session.folder / files::kDate), creationStamp({}) + "\r\n");
    EXPECT_FALSE(fs::exists(session.folder / files::kCustomerId));
    EXPECT_TRUE(session.header.locked);
    EXPECT_EQ(session.grid.rowCount(), 1u);
    EXPECT_EQ(session.header.totalWeight, "0 g");
    EXPECT_EQ(Scratch::read(session.folder / files::kForCompare),
              "top;;;;Top.1[ZID1];0;;;;;;;#0> None volume part;[*P][ROW-ID1];\r\n");
}

TEST(Build, BrokenRecordsStopTheBuildAndKeepTheList) {
    struct Case {
        std::vector<std::string> lines;
        View view;
        const char* message;
    } cases[] = {
        {{}, View::SingleLevel, "no line"},
        {{"B", "t;zero;1;;T.1[ZID1]*IP;0;;;;;;; ;[*P][ROW-ID1]"},
         View::SingleLevel,
         "'zero' is not a valid integer value"},
        {{"B", product("t", 0, "T.1[ZID1]*IP", "1"), "x;one;1;;P*IPT.1[ZID1];;5;;;;;; ;[ROW-ID2]"},
         View::MultiLevel,
         "'one' is not a valid integer value"},
        // A level no product structure reaches: its dots would take 100 GB. Refused in either
        // view, naming its line.
        {{"B", product("t", 0, "T.1[ZID1]*IP", "1"),
          "x;99999999999;1;;P*IPT.1[ZID1];;5;;;;;; ;[ROW-ID2]"},
         View::MultiLevel,
         "Line 3 of the export ([ROW-ID2]) holds level 99999999999, deeper than the 256 levels a "
         "product structure can have."},
        {{"B", product("t", 0, "T.1[ZID1]*IP", "1"),
          "x;99999999999999999999;1;;P*IPT.1[ZID1];;5;;;;;; ;[ROW-ID7]"},
         View::SingleLevel,
         "Line 3 of the export ([ROW-ID7]) holds level 99999999999999999999, deeper"},
        {{"B", product("t", 0, "T.1[ZID1]*IP", "1"), "x; +257;1;;P*IPT.1[ZID1];;5;;;;;; ;"},
         View::SingleLevel,
         "Line 3 of the export holds level  +257, deeper than the 256 levels"},
        {{"B", product("t", 0, "T.1[ZID1]*IP", "1"), "x;4;1;;P*IPT.1[ZID1];;5;;;;;; ;[ROW-ID2]"},
         View::MultiLevel,
         "The export holds level 4, deeper than its 3 lines can reach."},
    };
    for (const auto& c : cases) {
        Built built;
        buildFolder(built, c.lines, c.view, "velmora");
        EXPECT_FALSE(built.outcome.ok);
        EXPECT_NE(built.outcome.error.find(c.message), std::string::npos) << built.outcome.error;
        EXPECT_EQ(built.session.records.lines, c.lines);
        EXPECT_FALSE(built.session.building);
        // A save asks the last build's outcome.
        EXPECT_EQ(built.session.buildFailure, built.outcome.error);
    }
}

// A weight that is no number (stored by an earlier version or by hand) is taken as missing: the
// BOM builds, the row shows "n/a" with a hint that names the value, the products above it have no
// weight, and the record list keeps the text for the user to correct.
TEST(Build, WeightsThatAreNoNumberAreTakenAsMissing) {
    const std::vector<std::string> lines = {
        "B",
        product("t", 0, "T.1[ZID1]*IP", "1"),
        part("a", 1, "A+1*IPT.1[ZID1]", "41.7.5", "2"),
        part("b", 1, "B+1*IPT.1[ZID1]", "2,5", "3"),
        // A blank in the product weight of a part, a comma number beside it.
        "c;1;1;; C+1*IPT.1[ZID1]; ;4,5,1;Steel;7.85;;;; ;[ROW-ID4]",
        part("d", 1, "D+1*IPT.1[ZID1]", "1.2e", "5"),
    };
    for (View view : {View::SingleLevel, View::MultiLevel}) {
        Built built;
        buildFolder(built, lines, view, "velmora");
        ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
        EXPECT_TRUE(built.session.buildFailure.empty());
        EXPECT_EQ(built.session.records.lines, lines);
        const auto weights = built.column(FieldPartWeight);
        const auto hints = built.column(FieldHint);
        EXPECT_EQ(weights, (std::vector<std::string>{"", "n/a", "2.5", "n/a", "n/a"}));
        EXPECT_EQ(hints[1], "#5> Missing Parameter: '41.7.5' is no number");
        EXPECT_EQ(hints[2], " ");
        EXPECT_EQ(hints[3], "#5> Missing Parameter: '4,5,1' is no number");
        EXPECT_EQ(hints[4], "#5> Missing Parameter: '1.2e' is no number");
        EXPECT_EQ(built.session.header.totalWeight, "n/a");
        EXPECT_EQ(built.session.header.hintCount, 3);
    }
}

TEST(Build, LevelsUpToTheExportsLineCountShowTheirDots) {
    Built built;
    buildFolder(
        built,
        {"B", product("t", 0, "T.1[ZID1]*IP", "1"), "x;3;1;;P*IPT.1[ZID1];;5;;;;;; ;[ROW-ID2]"},
        View::MultiLevel, "velmora");
    ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
    ASSERT_EQ(built.session.grid.rowCount(), 2u);
    EXPECT_EQ(built.session.grid.cell(1, FieldLevel), "...3");
}

// A chain of products each inside the one before, as deep as the export allows, and one deeper.
TEST(Build, TheDeepestLevelShowsItsDotsAndOneDeeperIsRefused) {
    auto chain = [](int deepest) {
        std::vector<std::string> lines{"Deep"};
        std::string parent;
        for (int level = 0; level <= deepest; ++level) {
            const std::string own =
                "N" + std::to_string(level) + ".1[ZID" + std::to_string(level + 1) + "]";
            lines.push_back(product("n", level, own + "*IP" + parent, std::to_string(level + 1)));
            parent = own;
        }
        return lines;
    };
    Built deepest;
    buildFolder(deepest, chain(256), View::MultiLevel, "velmora");
    ASSERT_TRUE(deepest.outcome.ok) << deepest.outcome.error;
    ASSERT_EQ(deepest.grid().rowCount(), 257u);
    EXPECT_EQ(deepest.grid().cell(256, FieldLevel), std::string(256, '.') + "256");

    for (View view : {View::SingleLevel, View::MultiLevel}) {
        Built deeper;
        buildFolder(deeper, chain(257), view, "velmora");
        EXPECT_FALSE(deeper.outcome.ok);
        EXPECT_EQ(
            deeper.outcome.error,
            "Line 259 of the export ([ROW-ID258]) holds level 257, deeper than the 256 levels "
            "a product structure can have.");
        EXPECT_FALSE(fs::exists(deeper.session.folder / files::kForCompare));
    }
}

TEST(Build, CannotBeReenteredWhileItRuns) {
    Built built;
    struct Reenter : BuildProgress {
        BomSession* session = nullptr;
        std::string nested;
        void show(const std::string&, int) override {
            nested = build(*session, BuildEnvironment{}).error;
        }
    } progress;
    progress.session = &built.session;
    built.session.folder = built.scratch.path("bom");
    fs::create_directories(built.session.folder);
    built.session.records.lines = {"B", product("t", 0, "T.1[ZID1]*IP", "1")};
    BuildEnvironment environment;
    environment.progress = &progress;
    EXPECT_TRUE(build(built.session, environment).ok);
    EXPECT_EQ(progress.nested, "The BOM is being built already.");
}

TEST(Build, ContainerNameBecomesTheTitle) {
    Built built;
    built.session.container = "/somewhere/My BOM.bom";
    buildFolder(built, {"Name", product("t", 0, "T.1[ZID1]*IP", "1")}, View::SingleLevel, "");
    ASSERT_TRUE(built.outcome.ok);
    EXPECT_EQ(built.session.header.title, " My BOM.bom");
}

// The build's lasting changes reach the record index, whether the index was made of these
// records (it is told of the changed lines) or the list was changed past it (it is made again):
// the Taldor fix-up makes a hidden mirrored record and a shown plain one records of one part, and
// a zero-weight product gets its hint.
TEST(Build, IndexAnswersAsOneMadeAfresh) {
    const std::vector<std::string> lines = {
        "BOM",
        product("top", 0, "Top.1[ZID1]*IP", "1"),
        part("a", 1, "A123456+01+X*IPTop.1[ZID1]", "1", "2", "X") + "[~Hidden]",
        part("a", 1, "A123456+01+X*IPTop.1[ZID1]", "1", "3"),
        product("e", 1, "Empty.1[ZID4]*IPTop.1[ZID1]", "4"),
        part("z", 2, "Z+01*IPEmpty.1[ZID4]", "0", "5"),
        part("b", 1, "B+01*IPTop.1[ZID1]", "1", "6", "", " ", "7.85") + "[~Hidden]"};
    for (bool changedPastTheIndex : {false, true}) {
        SCOPED_TRACE(changedPastTheIndex ? "list changed past the index" : "index current");
        Scratch scratch;
        BomSession session;
        session.folder = scratch.path("bom");
        fs::create_directories(session.folder);
        session.records.lines = lines;
        session.index.rebuild(lines);
        if (changedPastTheIndex)
            session.records.lines[6] = part("b", 1, "B+01*IPTop.1[ZID1]", "1", "7");
        BuildEnvironment environment;
        environment.userName = "nobody";
        BuildOutcome outcome = build(session, environment);
        ASSERT_TRUE(outcome.ok) << outcome.error;
        ASSERT_TRUE(contains(session.records.lines[4], "#0> None volume part"));
        RecordIndex fresh(session.records.lines);
        for (const std::string id : {"1", "2", "3", "4", "5", "6", "7"}) {
            std::string key = "[ROW-ID" + id + "]";
            EXPECT_EQ(session.index.lineOfRowKey(key), fresh.lineOfRowKey(key)) << key;
            EXPECT_EQ(session.index.showsHiddenMark(key + "[~Hidden]"),
                      fresh.showsHiddenMark(key + "[~Hidden]"))
                << key;
        }
        EXPECT_FALSE(session.index.showsHiddenMark("[ROW-ID2][~Hidden]"));
        EXPECT_TRUE(session.index.indexes(session.records.lines));
    }
}
