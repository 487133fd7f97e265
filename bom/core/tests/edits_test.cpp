// Edits of the open BOM: every use of the intended part changes and nothing else; removing,
// hiding, merging and the value editor.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "bom/edits.h"
#include "bom_test_util.h"
#include "myfunctions/fields.h"

using namespace bom;
using bom::test::Built;
using bom::test::part;
using bom::test::product;

namespace {

// These strings serve twice: as the name of a product and, behind "*IP", as the parent its
// children refer to. A child whose text after "*IP" differs from its product's name by one
// character would no longer name that product.
const std::string kTop = "Box.1[ZID1]";
const std::string kA = "Frame.1[ZID2]";
const std::string kB = "Rack.1[ZID3]";

// Parts whose names collide by substring or part-number prefix, each under two parents, one use
// mirrored: M8 and Bolt M8, 4711 and 47110, and two names without "+".
std::vector<std::string> collisionRecords() {
    return {
        "Collision",
        product("top", 0, kTop + "*IP", "1"),
        product("a", 1, kA + "*IP" + kTop, "2"),
        part("m8", 2, "M8*IP" + kA, "1", "10"),
        part("boltm8", 2, "Bolt M8*IP" + kA, "2", "11"),
        part("shaft", 2, "4711+A01+Shaft*IP" + kA, "3", "12"),
        part("shaft0", 2, "47110+A01+Shaft*IP" + kA, "4", "13"),
        part("washer", 2, "Washer*IP" + kA, "5", "14"),
        part("nut", 2, "Nut*IP" + kA, "6", "15"),
        product("b", 1, kB + "*IP" + kTop, "3"),
        part("m8", 2, "M8*IP" + kB, "1", "20", "X"),
        part("boltm8", 2, "Bolt M8*IP" + kB, "2", "21"),
        part("shaft", 2, "4711+A01+Shaft*IP" + kB, "3", "22", "X"),
        part("shaft0", 2, "47110+A01+Shaft*IP" + kB, "4", "23"),
        part("washer", 2, "Washer*IP" + kB, "5", "24", "X"),
        part("nut", 2, "Nut*IP" + kB, "6", "25"),
    };
}

size_t rowOf(const BomSession& session, const std::string& id) {
    // The key is compared whole, brackets included, so id "1" does not match "[ROW-ID10]".
    for (size_t row = 0; row < session.grid.rowCount(); ++row)
        if (session.grid.rowKey(row) == "[ROW-ID" + id + "]") return row;
    // A missing id fails the test but does not stop it: the caller goes on with row 0, so later
    // failures in the same test may only follow from this one.
    ADD_FAILURE() << "no row " << id;
    return 0;
}

// The row of any of the ids: instances of one entry in one parent share a Multi Level row.
size_t rowOfAny(const BomSession& session, std::initializer_list<const char*> ids) {
    // Which of the ids the shared row carries as its key is left open; a test that named just one
    // of them would depend on how the build picks it.
    for (size_t row = 0; row < session.grid.rowCount(); ++row)
        for (const char* id : ids)
            if (session.grid.rowKey(row) == std::string("[ROW-ID") + id + "]") return row;
    ADD_FAILURE() << "no row of " << *ids.begin();
    return 0;
}

// Row id -> record text; row id -> grid row cells.
std::map<std::string, std::string> recordsById(const BomSession& session) {
    std::map<std::string, std::string> map;
    for (size_t line = 1; line < session.records.lines.size(); ++line)
        map[GetRowIdTag(session.records.lines[line])] = session.records.lines[line];
    return map;
}
std::map<std::string, Cells> rowsById(const BomSession& session) {
    std::map<std::string, Cells> map;
    // Whole rows are copied, so a map taken before an edit keeps the old cells and can be compared
    // with one taken after it.
    for (size_t row = 0; row < session.grid.rowCount(); ++row)
        map[session.grid.rowKey(row)] = session.grid.row(row);
    return map;
}

std::set<std::string> keys(std::initializer_list<const char*> ids) {
    std::set<std::string> set;
    // Builds the tags in the form the records and rows carry, so the sets compare directly with
    // the map keys. An empty list gives an empty set, which the table below uses for "nothing
    // changes".
    for (const char* id : ids)
        set.insert(std::string("[ROW-ID") + id + "]");
    return set;
}

}  // namespace

TEST(Edits, RowKeyFindsTheLastRecordHoldingIt) {
    const std::vector<std::string> records = {"name", "a;[ROW-ID1]", "b;[ROW-ID12]", "c;[ROW-ID1]"};
    EXPECT_EQ(recordLineOfRowKey(records, "[ROW-ID1]"), 3u);
    EXPECT_EQ(recordLineOfRowKey(records, "[ROW-ID12]"), 2u);
    EXPECT_EQ(recordLineOfRowKey(records, "[ROW-ID2]"), 0u);
    // A key that is no row-id tag names no record.
    EXPECT_EQ(recordLineOfRowKey(records, "[*P]"), 0u);
    EXPECT_EQ(recordLineOfRowKey(records, ""), 0u);
    // The index must agree with the plain scan, also about the last of several holders; the edits
    // rely on either giving the same line.
    RecordIndex index(records);
    EXPECT_EQ(index.lineOfRowKey("[ROW-ID1]"), 3u);
}

TEST(Edits, CollisionTableChangesEveryUseOfThePartAndNothingElse) {
    using Op = std::function<EditResult(BomSession&, size_t)>;
    // Each case starts from one row and lists the records that may differ afterwards. Edits of the
    // part reach both parents: renaming from row 10 changes 10 and 20, but not 11 and 21, whose
    // name merely contains "M8". Removing and hiding stay with the parent of the chosen row:
    // "remove all Washer in A" deletes 14 and leaves 24. Clearing the drawing flag of M8 finds the
    // part but changes no text, so no record and no row may differ.
    struct Case {
        const char* what;
        const char* rowId;
        // Gives every edit the same shape, session and row. Edits that need a value are wrapped in
        // a lambda; removeRecordOfRow, removeAllOfName and toggleHidden fit as they are.
        Op op;
        std::set<std::string> changed;  // records changed (or deleted)
        bool deletes;
    } cases[] = {
        {"rename M8", "10", [](BomSession& s, size_t r) { return renamePart(s, r, "M10"); },
         keys({"10", "20"}), false},
        {"material 4711", "12",
         [](BomSession& s, size_t r) { return setPartMaterial(s, r, "Brass"); }, keys({"12", "22"}),
         false},
        {"weight Washer", "24",
         [](BomSession& s, size_t r) { return setPartWeightDensity(s, r, "9", "2.7"); },
         keys({"14", "24"}), false},
        {"mirror Nut", "15", [](BomSession& s, size_t r) { return setPartMirrorFlag(s, r, "X"); },
         keys({"15", "25"}), false},
        {"drawing Bolt M8", "11",
         [](BomSession& s, size_t r) { return setPartFileFlag(s, r, Field2D, "X"); },
         keys({"11", "21"}), false},
        {"remove drawing M8", "20",
         [](BomSession& s, size_t r) { return setPartFileFlag(s, r, Field2D, ""); }, keys({}),
         false},
        {"3D data 47110", "13",
         [](BomSession& s, size_t r) { return setPartFileFlag(s, r, Field3D, "X"); },
         keys({"13", "23"}), false},
        {"comment Nut", "25",
         [](BomSession& s, size_t r) { return setPartFileFlag(s, r, FieldComment, "X"); },
         keys({"15", "25"}), false},
        {"remove one 4711", "22", removeRecordOfRow, keys({"22"}), true},
        {"remove all Washer in A", "14", removeAllOfName, keys({"14"}), true},
        {"hide M8", "10", toggleHidden, keys({"10"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for every case, since the edits change records and grid in place and a later
        // case would otherwise compare against an already edited BOM.
        Built built;
        test::buildFolder(built, collisionRecords(), View::MultiLevel, "");
        ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
        BomSession& session = built.session;
        // Both states are kept by row id and not by line or row number: a deleted record moves the
        // lines behind it, and a comparison by position would report all of those as changed.
        const auto recordsBefore = recordsById(session);
        const auto rowsBefore = rowsById(session);

        const EditResult result = c.op(session, rowOf(session, c.rowId));
        EXPECT_TRUE(result.found);

        const auto recordsAfter = recordsById(session);
        std::set<std::string> changed;
        for (const auto& [key, record] : recordsBefore) {
            auto after = recordsAfter.find(key);
            // A record that is gone counts as changed, but is accepted only in the cases that
            // delete. This way a rename that dropped a record would fail even though its key is in
            // the expected set.
            if (after == recordsAfter.end()) {
                EXPECT_TRUE(c.deletes) << key << " deleted";
                changed.insert(key);
            } else if (after->second != record) {
                changed.insert(key);
            }
        }
        // The sets must be equal, so a use left out fails as well as a foreign part touched.
        EXPECT_EQ(changed, c.changed);
        // The grid rows of exactly those records are marked.
        std::set<std::string> marked;
        // A deleted record's row is expected to stay in the grid under its key with changed cells,
        // so it shows up here too. A key that did not exist before the edit makes at() throw and
        // fails the test.
        for (const auto& [key, cells] : rowsById(session))
            if (cells != rowsBefore.at(key)) marked.insert(key);
        EXPECT_EQ(marked, c.changed);
    }
}

TEST(Edits, RenameKeepsEachParentAndMarksTheRows) {
    Built built;
    test::buildFolder(built, collisionRecords(), View::MultiLevel, "");
    BomSession& session = built.session;
    // The typed text is put into record form first: ";" separates the fields of a record, so it
    // becomes "_", and the middle "5" is expected back as "4". The result is what the rename then
    // has to store unchanged.
    const std::string typed = partNameText("4711+5+Shaft;long");
    EXPECT_EQ(typed, "4711+4+Shaft_long");
    // The edit starts from the use in Frame, while most checks below look at id 22 in Rack, the
    // use the user did not click.
    renamePart(session, rowOf(session, "12"), typed);
    const auto records = recordsById(session);
    // Only the text before "*IP" is replaced. Writing the whole name field of one use into the
    // other would hang the Rack's shaft below the Frame.
    EXPECT_EQ(fieldView(records.at("[ROW-ID12]"), FieldName), typed + "*IP" + kA);
    EXPECT_EQ(fieldView(records.at("[ROW-ID22]"), FieldName), typed + "*IP" + kB);
    EXPECT_EQ(fieldView(records.at("[ROW-ID22]"), FieldHint), kModifiedHint);
    const Cells& row = session.grid.row(rowOf(session, "22"));
    // The grid cell holds the bare name, unlike the record, whose name field also carries the
    // parent.
    EXPECT_EQ(row[FieldName], typed);
    EXPECT_EQ(row[FieldHint], kModifiedHint);
    EXPECT_TRUE(contains(row[kTagTailCell], kNeedRefreshTag));
    // The index follows the edit.
    EXPECT_EQ(session.index.lineOfRowKey("[ROW-ID22]"),
              recordLineOfRowKey(session.records.lines, "[ROW-ID22]"));
}

// Quantity cells come in two forms. In Multi Level "2/4" the number before the slash decides: 2
// means the user is asked, while "1/3" is changed at once although 3 uses exist in all. In Single
// Level the cell is one number, and anything but one use is refused in these cases. The new flag
// is the opposite of the present one, also when the step is Ask or Refuse.
TEST(Edits, MirrorToggleAsksRefusesOrChanges) {
    struct Case {
        const char* quantity;
        const char* flag;
        View view;
        MirrorPlan::Step step;
        const char* count;
        const char* newFlag;
    } cases[] = {
        {"2/4", "", View::MultiLevel, MirrorPlan::Ask, "2", "X"},
        {"1/3", "X", View::MultiLevel, MirrorPlan::Change, "1", ""},
        {"3", "", View::SingleLevel, MirrorPlan::Refuse, "3", "X"},
        {"1", "", View::SingleLevel, MirrorPlan::Change, "1", "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity);
        // The plan needs just the grid row and the view, so one hand-made row is enough and no BOM
        // is built.
        BomGrid grid;
        Cells cells{};
        cells[FieldQuantity] = c.quantity;
        cells[FieldMirror] = c.flag;
        grid.appendRow(cells);
        const MirrorPlan plan = planMirrorToggle(grid, 0, c.view);
        EXPECT_EQ(plan.step, c.step);
        EXPECT_EQ(plan.count, c.count);
        EXPECT_EQ(plan.newFlag, c.newFlag);
    }
}

// The volume is weight divided by density: 785 / 7.85 = 100. Of "1200 (600)" the number in
// brackets is used, giving 600 / 7.85 = 76.4331210191083. "n/a" is kept as text with the volume 0
// and the noWeight mark. A density of 0 cannot divide and a weight such as "abc" cannot be read;
// both set all three values to "0", so the readable half of the pair is dropped too.
TEST(Edits, WeightDialogArithmetic) {
    struct Case {
        const char* weightCell;
        const char* densityCell;
        const char* weight;
        const char* density;
        const char* volume;
        bool noWeight;
    } cases[] = {
        {"1200 (600)", "7.85", "600", "7.85", "76.4331210191083", false},
        {"785", "7.85", "785", "7.85", "100", false},
        {"n/a", "2.7", "n/a", "2.7", "0", true},
        {"12", "0", "0", "0", "0", false},
        {"abc", "7.85", "0", "0", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weightCell);
        const WeightDialogValues v = weightDialogStart(c.weightCell, c.densityCell);
        EXPECT_EQ(v.weight, c.weight);
        EXPECT_EQ(v.density, c.density);
        EXPECT_EQ(v.volume, c.volume);
        EXPECT_EQ(v.noWeight, c.noWeight);
    }
    // The way back multiplies and rounds to two decimals: 7.85 * 3.3333 = 26.166405 gives "26.17".
    // An empty input or a division by 0 gives no value at all and not "0", so a caller can tell
    // the two apart.
    EXPECT_EQ(weightFor("2.7", "100"), "270");
    EXPECT_EQ(weightFor("7.85", "3.3333"), "26.17");
    EXPECT_EQ(weightFor("", "100"), std::nullopt);
    EXPECT_EQ(volumeFor("10", "0"), std::nullopt);
    // "n/a" is accepted for the weight but not for the density.
    EXPECT_TRUE(weightDensityValid("n/a", "2.7"));
    EXPECT_TRUE(weightDensityValid("12.5", "7"));
    EXPECT_FALSE(weightDensityValid("", "7"));
    EXPECT_FALSE(weightDensityValid("1.2.3", "7"));
    EXPECT_FALSE(weightDensityValid("5", "n/a"));
}

TEST(Edits, WeightIsStoredAsTyped) {
    Built built;
    test::buildFolder(built, collisionRecords(), View::MultiLevel, "");
    BomSession& session = built.session;
    // The trailing zeros are the point: a value that passed through a number on its way would come
    // back as "12.5" and "2.7". The edit goes in at id 14 and is read at 24, so the other use must
    // get the same text.
    setPartWeightDensity(session, rowOf(session, "14"), "12.50", "2.70");
    const auto records = recordsById(session);
    EXPECT_EQ(fieldView(records.at("[ROW-ID24]"), FieldPartWeight), "12.50");
    EXPECT_EQ(fieldView(records.at("[ROW-ID24]"), FieldDensity), "2.70");
}

// A value the build cannot read as the number it must be never goes into the records: the
// weight dialog's, the merge's and the value editor's values are checked as the build reads them.
TEST(Edits, ValuesTheBuildCannotReadAreRefused) {
    Built built;
    test::buildFolder(built, collisionRecords(), View::MultiLevel, "");
    ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
    BomSession& session = built.session;
    // A copy of all lines, compared after the loop: a refused call may not leave even a part of
    // its change behind.
    const auto before = session.records.lines.strings();
    const size_t washer = rowOf(session, "14");
    // In each pair one half is unreadable and the other fine, so a check of only the weight or
    // only the density would let some of them through. " " is in the list because a blank is not
    // the same as empty text.
    for (const auto& [weight, density] : std::vector<std::pair<std::string, std::string>>{
             {"41.7.5", "7.85"}, {"12", "2..7"}, {"", "7.85"}, {"12", "n/a"}, {" ", "1"}}) {
        SCOPED_TRACE(weight + " / " + density);
        EXPECT_FALSE(setPartWeightDensity(session, washer, weight, density).found);
        EXPECT_FALSE(mergeValuesValid({"Frame", "Mix", weight, density}));
        // The merge is also given a child to delete, M8 with id 10. It has to check the values
        // before it touches the records, or that child would be gone although the merge was
        // refused; the comparison after the loop would show it.
        EXPECT_FALSE(applyMerge(session, rowOf(session, "2"), {"Frame", "Mix", weight, density},
                                {"[ROW-ID10]"})
                         .found);
    }
    EXPECT_EQ(session.records.lines.strings(), before);
    EXPECT_TRUE(mergeValuesValid({"Frame", "Mix", "n/a", "3.85"}));

    // The value editor: the level a whole number, weights and density numbers, "n/a" or empty.
    const ValueList read = readValues(session, washer);
    // Empty text is read differently by field: the level needs a whole number and refuses it, the
    // density takes it as not given. A decimal comma is a number ("41,7"), two of them are not
    // ("41,7,5"). The quantity is not checked at all.
    struct Case {
        int field;
        const char* text;
        const char* refusal;  // empty: written
    };
    // The refused cases stand before the written ones for a reason: after a refusal the record is
    // compared with the values read at the start, which holds only while no earlier case has
    // written another value to that field.
    const Case cases[] = {
        {FieldLevel, "2.5", "\"2.5\" in \"Level\" is no whole number."},
        {FieldLevel, "", "\"\" in \"Level\" is no whole number."},
        {FieldPartWeight, "41.7.5", "\"41.7.5\" in \"Wt. Part\" is no number."},
        {FieldPartWeight, "41,7,5", "\"41,7,5\" in \"Wt. Part\" is no number."},
        {FieldProductWeight, " ", "\" \" in \"Wt. Product\" is no number."},
        {FieldDensity, "7.8x", "\"7.8x\" in \"Density\" is no number."},
        {FieldPartWeight, "41,7", ""},
        {FieldPartWeight, "n/a", ""},
        {FieldDensity, "", ""},
        {FieldQuantity, "any text", ""},  // the build counts for itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from the values first read, so only one field differs per case, and a case that
        // writes also puts back what the case before it had changed.
        ValueList values = read;
        values.fields[c.field] = c.text;
        std::string refused;
        // Return value and message must agree: a write succeeds exactly when the expected refusal
        // is empty, and then the message stays empty as well.
        EXPECT_EQ(writeValues(session, values, &refused), *c.refusal == '\0');
        EXPECT_EQ(refused, c.refusal);
        // Looked up by the line remembered at reading, which stays right because writing values
        // replaces a line and neither adds nor removes one.
        EXPECT_EQ(fieldView(session.records.lines[read.listPos], c.field),
                  *c.refusal ? read.fields[c.field] : c.text);
    }
}

// A record holding a weight that is no number (written by an earlier version or by hand) is named
// at open; the weight dialog corrects it, a part's product weight that is no number with it.
TEST(Edits, UnreadableWeightsAreNamedAndCorrected) {
    Built built;
    std::vector<std::string> records = collisionRecords();
    records[3] = MyFunctions::SetField(records[3], FieldPartWeight, "41.7.5");  // M8 in A
    records[10] = MyFunctions::SetField(records[10], FieldProductWeight, " ");  // M8 in B
    records[5] = MyFunctions::SetField(records[5], FieldPartWeight, "4,5,1");   // Shaft in A
    records[2] = MyFunctions::SetField(records[2], FieldProductWeight, "x");  // a product: its sum
    test::buildFolder(built, records, View::MultiLevel, "");
    ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
    BomSession& session = built.session;

    const auto found = unreadableValues(session.records.lines);
    // The findings come in line order: 3, 5, 10. So found[0] is M8 in Frame, the Shaft lies
    // between, and found[2] is M8 in Rack with the blank product weight.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].line, 3u);
    EXPECT_EQ(found[0].rowKey, "[ROW-ID10]");
    EXPECT_EQ(found[0].name, "M8");
    EXPECT_EQ(found[0].field, FieldPartWeight);
    EXPECT_EQ(found[0].value, "41.7.5");
    EXPECT_EQ(found[2].field, FieldProductWeight);
    EXPECT_EQ(found[2].value, " ");
    EXPECT_EQ(unreadableValuesMessage(found),
              "This BOM holds weights that are no number:\n\n"
              "M8 [ROW-ID10]: part weight \"41.7.5\"\n"
              "4711+A01+Shaft [ROW-ID12]: part weight \"4,5,1\"\n"
              "M8 [ROW-ID20]: product weight \" \"\n\n"
              "They are taken as missing (hint \"#5> Missing Parameter\") until they are corrected "
              "with \"Modify Values\".");

    // The M8's rows show the hint; its weight set through the dialog mends both of its records.
    const size_t m8 = rowOf(session, "10");
    // The hint quotes the text from the record while the weight cell shows "n/a", so the user sees
    // what is wrong although the build does not count the value.
    EXPECT_EQ(session.grid.cell(m8, FieldHint), "#5> Missing Parameter: '41.7.5' is no number");
    EXPECT_EQ(session.grid.cell(m8, FieldPartWeight), "n/a");
    // Entered at the Frame's M8, the weight also reaches the one in Rack. There the part weight
    // was readable, and the blank product weight is emptied along with the edit; without that, id
    // 20 would still be reported. Only the Shaft, a different part, remains.
    ASSERT_TRUE(setPartWeightDensity(session, m8, "41.7", "7.85").found);
    const auto mended = unreadableValues(session.records.lines);
    ASSERT_EQ(mended.size(), 1u);
    EXPECT_EQ(mended[0].rowKey, "[ROW-ID12]");
    const auto byId = recordsById(session);
    EXPECT_EQ(fieldView(byId.at("[ROW-ID20]"), FieldProductWeight), "");
    EXPECT_EQ(fieldView(byId.at("[ROW-ID20]"), FieldPartWeight), "41.7");
}

TEST(Edits, RemovePlanFollowsTheCountAndTheView) {
    Built built;
    std::vector<std::string> records = collisionRecords();
    // A second Nut in Rack, so that one row stands for two records there: ids 25 and 26, next to
    // id 15 in Frame.
    records.push_back(part("nut", 2, "Nut*IP" + kB, "6", "26"));
    test::buildFolder(built, records, View::MultiLevel, "");
    BomSession& session = built.session;
    // M8 is used once in each parent, so the row stands for a single record and a plain question
    // is enough.
    RemovePlan plan = planRemovePart(session, rowOf(session, "10"));
    EXPECT_EQ(plan.step, RemovePlan::AskOne);
    EXPECT_EQ(plan.shortName, "M8");
    // Nut is used twice in B and once in A.
    const size_t nutRow = rowOfAny(session, {"25", "26"});
    plan = planRemovePart(session, nutRow);
    EXPECT_EQ(plan.step, RemovePlan::ChooseOneOrAll);
    // The count offered covers the whole BOM, 2 in Rack and 1 in Frame. Removing all then deletes
    // the two records below the row's own parent, and id 15 in Frame stays.
    EXPECT_EQ(plan.count, "3");
    EditResult result = removeAllOfName(session, nutRow);
    const auto left = recordsById(session);
    EXPECT_TRUE(left.count("[ROW-ID15]"));
    EXPECT_FALSE(left.count("[ROW-ID25]"));
    EXPECT_FALSE(left.count("[ROW-ID26]"));
    // The row itself is not taken out of the grid but tagged, so row numbers held by the caller
    // stay right after the edit.
    EXPECT_TRUE(contains(session.grid.cell(nutRow, kTagTailCell), kRemovedTag));

    // Only the view setting changes here; the grid is not built again. The following cells are set
    // by hand to reach each answer: quantity "2" is refused in Single Level, where the row does
    // not say which use is meant.
    session.view = View::SingleLevel;
    EXPECT_EQ(planRemovePart(session, rowOf(session, "10")).step, RemovePlan::AskOne);
    session.grid.setCell(rowOf(session, "10"), FieldQuantity, "2");
    EXPECT_EQ(planRemovePart(session, rowOf(session, "10")).step, RemovePlan::RefuseSingleLevel);
    // The row's key is read from its tail cell, so replacing the tail gives the row an id that no
    // record holds. The plan must then answer NotFound instead of acting on some other line.
    session.grid.setCell(rowOf(session, "10"), kTagTailCell, "[ROW-ID99]");
    EXPECT_EQ(planRemovePart(session, rowOf(session, "99")).step, RemovePlan::NotFound);
}

// The toggle looks for the exact spelling "[~Hidden]". A tail with "[~HIDDEN]" therefore counts as
// visible and gets a second tag; the next toggle removes both spellings, which is why that case
// does not return to its starting text. The third case has ";" inside the tail, so the tail must
// be taken as all that follows field 12 and not as one more field.
TEST(Edits, HideTwiceRestoresTheTailAndCapitalsAreRemovedButNotDetected) {
    struct Case {
        const char* tail;
        const char* once;
        const char* twice;
    } cases[] = {
        {"[ROW-ID10]", "[ROW-ID10][~Hidden]", "[ROW-ID10]"},
        {"[ROW-ID10][~HIDDEN]", "[ROW-ID10][~HIDDEN][~Hidden]", "[ROW-ID10]"},
        {"[ROW-ID10][PosMatx1;2;3]", "[ROW-ID10][PosMatx1;2;3][~Hidden]",
         "[ROW-ID10][PosMatx1;2;3]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        BomSession session;
        const std::string head = "m8;2;1;;M8*IPA;;1;Steel;7.85;;;; ;";
        session.records.lines = {"name", head + c.tail};
        // The lines were assigned directly, past the edits that keep the index in step, so it has
        // to be rebuilt before an edit looks up a row.
        session.index.rebuild(session.records.lines);
        Cells cells{};
        cells[kTagTailCell] = c.tail;
        session.grid.appendRow(cells);
        toggleHidden(session, 0);
        // Record and grid cell must carry the same tail after each toggle, since the grid's tail
        // is where the next edit reads the row's key.
        EXPECT_EQ(session.records.lines[1], head + c.once);
        EXPECT_EQ(session.grid.cell(0, kTagTailCell), c.once);
        toggleHidden(session, 0);
        EXPECT_EQ(session.records.lines[1], head + c.twice);
    }
}

TEST(Edits, NoneVolumeEntries) {
    // Two ways lead into the list: the hint for a part without volume, whatever the weight
    // ("Hinted" weighs 12), or the weight "0". A "0" with another hint is left out, as with Sheet
    // and Glue, and "0.0" is not taken for "0", so Heavy is left out too.
    const std::vector<std::string> records = {
        "name",
        product("s", 1, "Support.2[ZID7]*IPTop", "1", "0"),
        part("z", 1, "Zero*IPTop", "0", "2"),
        part("z2", 1, "Sheet*IPTop", "0", "3", "", "#5> Missing Parameter"),
        part("z3", 1, "Glue*IPTop", "0", "4", "", "#2> Volume"),
        part("h", 1, "Hinted*IPTop", "12", "5", "", "#0> None volume part"),
        part("w", 1, "Heavy*IPTop", "0.0", "6"),
    };
    std::vector<std::string> withHint = records;
    // The hint of the product is written into its record separately, with the same constant the
    // code under test uses.
    withHint[1] = MyFunctions::SetFieldSep(withHint[1], ';', FieldHint, kNoneVolumeHint);
    const auto entries = noneVolumeEntries(withHint);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& e : entries)
        got.emplace_back(e.name, e.rowKey);
    // The names come without parent, instance number and id: "Support.2[ZID7]*IPTop" is listed as
    // "Support". The order is that of the records.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Support", "[ROW-ID1]"}, {"Zero", "[ROW-ID2]"}, {"Hinted", "[ROW-ID5]"}};
    EXPECT_EQ(got, expected);
}

TEST(Edits, DeleteNoneVolumesDeletesTheRecordsAndMarksTheirRows) {
    Built built;
    test::buildFolder(built, collisionRecords(), View::MultiLevel, "");
    BomSession& session = built.session;
    deleteRecordsWithKeys(session, {"[ROW-ID14]", "[ROW-ID24]"});
    const auto left = recordsById(session);
    EXPECT_FALSE(left.count("[ROW-ID14]"));
    EXPECT_FALSE(left.count("[ROW-ID24]"));
    // Three less than the list has lines: the list name, which recordsById skips, and the two
    // deleted Washers. 16 lines leave 13 records.
    EXPECT_EQ(left.size(), collisionRecords().size() - 3);
    // The deleted Washer is still found by its key, since its row stays and is only tagged. The
    // Nut beside it must not be tagged.
    EXPECT_TRUE(contains(session.grid.cell(rowOf(session, "14"), kTagTailCell), kRemovedTag));
    EXPECT_FALSE(contains(session.grid.cell(rowOf(session, "15"), kTagTailCell), kRemovedTag));
}

TEST(Edits, ValueEditorReadsAndWritesTheLastLine) {
    BomSession session;
    session.records.lines = {"name", "a;1;1;;A*IPT;;1;Steel;7,85;;;; ;[ROW-ID1][PosMatx1;2]",
                             "b;1;1;;B*IPT;;2;Alu;2.7;;;; ;",
                             "c;1;1;;C*IPT;;2;Alu;2.7;;;; ;[ROW-ID1]"};
    session.index.rebuild(session.records.lines);
    Cells row{};
    row[kTagTailCell] = "[ROW-ID1]";
    session.grid.appendRow(row);
    ValueList values = readValues(session, 0);
    EXPECT_EQ(values.listPos, 3);
    EXPECT_EQ(values.fields[FieldName], "C*IPT");
    const std::string before(session.records.lines[3]);
    // Values read and written back without a change must give the same line character for
    // character; otherwise merely confirming the editor would alter the record.
    ASSERT_TRUE(writeValues(session, values));
    EXPECT_EQ(session.records.lines[3], before);

    // An empty tail: the line ends with the ";" after field 12.
    session.grid.setCell(0, kTagTailCell, "");
    // The position is set by hand because a line without a tail cannot be found by key. The ";"
    // typed into the name becomes "_", or every field behind it would move by one.
    values.listPos = 2;
    values.fields = {"b", "1", "1", "", "B;x*IPT", "", "2", "Alu", "2.7", "", "", "", " "};
    values.tail = "";
    ASSERT_TRUE(writeValues(session, values));
    EXPECT_EQ(session.records.lines[2], "b;1;1;;B_x*IPT;;2;Alu;2.7;;;; ;");

    // A tail with ";" is written as it stands.
    values = ValueList{};
    values.gridPos = 0;
    values.listPos = 1;
    // The density keeps its decimal comma: the editor writes the text it is given and does not
    // turn it into a number.
    values.fields = {"a", "1", "1", "", "A*IPT", "", "1", "Steel", "7,85", "", "", "", " "};
    values.tail = "[ROW-ID1][PosMatx1;2]";
    ASSERT_TRUE(writeValues(session, values));
    EXPECT_EQ(session.records.lines[1], "a;1;1;;A*IPT;;1;Steel;7,85;;;; ;[ROW-ID1][PosMatx1;2]");

    session.grid.setCell(0, kTagTailCell, "[ROW-ID7]");
    // Here -1 stands for "no record", unlike the 0 of recordLineOfRowKey. Writing checks the
    // position as well, and a default ValueList names no record and is refused.
    EXPECT_EQ(readValues(session, 0).listPos, -1);
    EXPECT_FALSE(writeValues(session, ValueList{}));
}

TEST(Edits, MergeProposesAndMergesAProduct) {
    Built built;
    // Rail occurs twice in the product, so two records (5 and 6) share one row, and once more
    // below the top product (7). The last one has the same name but another parent and must
    // survive the merge.
    std::vector<std::string> records = {
        "Merge",
        product("top", 0, kTop + "*IP", "1"),
        product("a", 1, "Frame.Left.1[ZID2]*IP" + kTop, "2"),
        part("p1", 2, "Plate*IPFrame.Left.1[ZID2]", "10", "3", "", " ", "7.85"),
        part("p2", 2, "Foam*IPFrame.Left.1[ZID2]", "n/a", "4", "", " ", "n/a"),
        part("p3", 2, "Rail*IPFrame.Left.1[ZID2]", "5", "5", "", " ", "2,7"),
        part("p3", 2, "Rail*IPFrame.Left.1[ZID2]", "5", "6", "", " ", "2,7"),
        part("other", 1, "Rail*IP" + kTop, "5", "7"),
    };
    // The product's tail holds its row key before "[*P]".
    records[2] = "a;1;1;;Frame.Left.1[ZID2]*IP" + kTop + ";0;;;;;;; ;[ROW-ID2][*P]";
    test::buildFolder(built, records, View::MultiLevel, "");
    ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
    BomSession& session = built.session;
    const size_t row = rowOf(session, "2");
    const MergePlan plan = planMerge(session, row);
    ASSERT_EQ(plan.step, MergePlan::Offer);
    // Names are listed once each, whereas the keys below cover every record: three names, four
    // keys. A merge that used the names to delete would also hit the Rail outside the product.
    EXPECT_EQ(plan.names, (std::vector<std::string>{"Plate", "Foam", "Rail"}));
    EXPECT_EQ(plan.rowKeys.size(), 4u);
    // (7.85 + 1 + 2.7 + 2.7) / 4 = 3.5625
    EXPECT_EQ(plan.newDensity, "3.56");
    EXPECT_EQ(plan.newMaterial, "Material Combination");
    // The proposal drops what follows the last dot, so "Frame.Left" becomes "Frame". A dot in a
    // folder name does not count: in "C:\x.y\Frame" it stands before the last backslash, and the
    // text stays whole.
    EXPECT_EQ(plan.newName, withoutExtension(plan.productName));
    EXPECT_EQ(withoutExtension("Frame.Left"), "Frame");
    EXPECT_EQ(withoutExtension("C:\\x.y\\Frame"), "C:\\x.y\\Frame");

    // The order of the values is name, material, weight, density. The keys from the plan are the
    // records to delete, so the plan has to be made before the merge and on the same records.
    applyMerge(session, row, {"Frame;1", "Mix", "12.5", "3.56"}, plan.rowKeys);
    const auto left = recordsById(session);
    EXPECT_EQ(left.size(), 3u);  // top, the merged product, the other Rail
    // The product becomes a part: "[*P]" is gone from the tail, the product weight is empty and
    // the part weight filled. Its parent and row id stay, so its row is still found. Numbers go
    // into the record with a decimal comma, while the grid cell further down shows "12.5";
    // setPartWeightDensity, in contrast, stores the text as typed.
    EXPECT_EQ(left.at("[ROW-ID2]"),
              "a;1;1;;Frame_1*IP" + kTop + ";;12,5;Mix;3,56;;;;#10> Modified;[ROW-ID2]");
    EXPECT_TRUE(left.count("[ROW-ID7]"));
    for (size_t child : {rowOf(session, "3"), rowOf(session, "4"), rowOfAny(session, {"5", "6"})})
        EXPECT_TRUE(contains(session.grid.cell(child, kTagTailCell), kRemovedTag)) << child;
    EXPECT_FALSE(contains(session.grid.cell(rowOf(session, "7"), kTagTailCell), kRemovedTag));
    const Cells& merged = session.grid.row(row);
    EXPECT_EQ(merged[FieldName], "Frame_1");
    EXPECT_EQ(merged[FieldPartWeight], "12.5");
    EXPECT_EQ(merged[kTagTailCell], "[ROW-ID2]");
}

TEST(Edits, MergeDensitiesAndRefusals) {
    Built built;
    std::vector<std::string> records = {
        "Merge",
        product("top", 0, kTop + "*IP", "1"),
        product("a", 1, kA + "*IP" + kTop, "2"),
        part("p1", 2, "Plate*IP" + kA, "10", "3", "", " ", "7.85"),
        part("p2", 2, "Foam*IP" + kA, "n/a", "4", "", " ", "n/a"),
        part("p3", 2, "Rail*IP" + kA, "5", "5", "", " ", "2.7"),
        product("b", 1, kB + "*IP" + kTop, "6"),
        product("c", 2, "Sub.1[ZID7]*IP" + kB, "7"),
        product("d", 1, "Empty.1[ZID8]*IP" + kTop, "8"),
    };
    test::buildFolder(built, records, View::MultiLevel, "");
    ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
    BomSession& session = built.session;
    // The mean is taken over the records without regard to their weight, and "n/a" counts as 1:
    // (7.85 + 1 + 2.7) / 3 = 3.85.
    EXPECT_EQ(planMerge(session, rowOf(session, "2")).newDensity, "3.85");
    // Rack holds a product itself, and a merge takes parts only, so no values are proposed for it.
    EXPECT_EQ(planMerge(session, rowOf(session, "6")).step, MergePlan::SubProduct);
    const MergePlan empty = planMerge(session, rowOf(session, "8"));
    EXPECT_EQ(empty.step, MergePlan::Offer);
    // A product without children can still be merged. There is nothing to average, and the density
    // falls back to 1.
    EXPECT_EQ(empty.newDensity, "1");
    // Sets a product used twice by hand. The merge of such a row is not offered directly; the user
    // is first asked to switch the view.
    session.grid.setCell(rowOf(session, "2"), FieldQuantity, "2/2");
    EXPECT_EQ(planMerge(session, rowOf(session, "2")).step, MergePlan::AskViewSwitch);
}

TEST(Edits, MergeProposesTheDensityTheGridShows) {
    // Records hold densities per cubic millimetre with decimal commas, as the export writes
    // them; the grid shows them per cubic centimetre.
    struct Case {
        // "0,00785" is shown as 7.85, a thousand times the stored number, and the mean must be
        // taken after that step. In the last case both forms are mixed: "7.85" already counts as
        // it stands, so (7.85 + 2.7 + 2.7) / 3 = 4.4167 gives "4.42".
        std::vector<std::string> densities;
        const char* proposed;
    } cases[] = {
        {{"0,00785", "n/a", "0,0027"}, "3.85"},  // shown 7.85, n/a (counted as 1), 2.7
        {{"0,0027", "0,0027"}, "2.7"},
        {{"7.85", "0,0027", "0,0027"}, "4.42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        Built built;
        std::vector<std::string> records = {"Merge", product("top", 0, kTop + "*IP", "1"),
                                            product("a", 1, kA + "*IP" + kTop, "2")};
        // Ids start at 3 because 1 and 2 belong to the top and the product. Every part gets its
        // own name, so that equal densities, as in the second case, still make separate entries.
        for (size_t i = 0; i < c.densities.size(); ++i)
            records.push_back(part("p" + std::to_string(i), 2,
                                   "Part" + std::to_string(i) + "*IP" + kA, "10",
                                   std::to_string(i + 3), "", " ", c.densities[i]));
        test::buildFolder(built, records, View::MultiLevel, "");
        ASSERT_TRUE(built.outcome.ok) << built.outcome.error;
        BomSession& session = built.session;
        const MergePlan plan = planMerge(session, rowOf(session, "2"));
        EXPECT_EQ(plan.newDensity, c.proposed);

        // Merged with the proposal and built again, the part shows the density proposed.
        applyMerge(session, rowOf(session, "2"), {"Frame", "Mix", "30", plan.newDensity},
                   plan.rowKeys);
        // The first build showed the children's densities; this one reads the merged record. It
        // would fail if the proposal were stored in a form the build scales once more.
        ASSERT_TRUE(build(session, {}).ok);
        EXPECT_EQ(session.grid.cell(rowOf(session, "2"), FieldDensity), c.proposed);
    }
}

TEST(Edits, PartFilesStayInTheFolder) {
    testing_support::Scratch scratch;
    const auto folder = scratch.path("bom");
    std::filesystem::create_directories(folder);
    EXPECT_EQ(partFile(folder, "a", ".pdf"), folder / "a.pdf");
    // A name that leads out of the folder, or an empty one, gives an empty path. Callers have to
    // test for it before they use the result.
    EXPECT_TRUE(partFile(folder, "../a", ".pdf").empty());
    EXPECT_TRUE(partFile(folder, "", ".pdf").empty());
    const auto source = scratch.write("drawing.pdf", "%PDF");
    std::string error;
    ASSERT_TRUE(replacePartFile(folder, "a", ".pdf", source, &error)) << error;
    EXPECT_EQ(testing_support::Scratch::read(folder / "a.pdf"), "%PDF");
    // A source that does not exist is reported through the return value and the error text.
    EXPECT_FALSE(replacePartFile(folder, "a", ".pdf", scratch.path("gone.pdf"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(deletePartFile(folder, "a", ".pdf", &error));
    EXPECT_FALSE(std::filesystem::exists(folder / "a.pdf"));
    EXPECT_TRUE(deletePartFile(folder, "a", ".pdf", &error));  // already gone
    // A folder with content of that name cannot be deleted: reported.
    scratch.write("bom/b.txt/inner", "x");
    EXPECT_FALSE(deletePartFile(folder, "b", ".txt", &error));
    EXPECT_FALSE(error.empty());
}

TEST(Edits, ThreeDDispatch) {
    testing_support::Scratch scratch;
    const auto folder = scratch.path("bom");
    std::filesystem::create_directories(folder);
    const ViewerPaths viewers = viewerPaths(folder);
    // Part weight and product weight differ on purpose, 12.5 and 99, so the arguments of the
    // viewer show which of the two was passed on.
    ValueList values;
    values.fields[FieldName] = "Bolt*IPTop";
    values.fields[FieldMaterial] = "Steel";
    values.fields[FieldPartWeight] = "12.5";
    values.fields[FieldProductWeight] = "99";
    Cells part{};
    part[FieldImage] = "bolt";
    part[kTagTailCell] = "[ROW-ID1]";
    // The two rows differ only in the "[*P]" tag, which is what makes the plan treat one as a
    // product.
    Cells productRow = part;
    productRow[kTagTailCell] = "[*P][ROW-ID1]";

    // Turns each start into one line that can be compared. Folders are cut off because the scratch
    // folder differs from run to run, and only the first line of a message is kept.
    auto describe = [&](const std::vector<ViewerStart>& starts) {
        std::vector<std::string> lines;
        for (const auto& s : starts) {
            std::string line;
            if (s.kind == ViewerStart::Program) {
                line = s.target.filename().string();
                for (const auto& a : s.arguments)
                    line += " [" +
                            (a.find('/') != std::string::npos
                                 ? std::filesystem::path(a).filename().string()
                                 : a) +
                            "]";
            } else if (s.kind == ViewerStart::Open) {
                line = "open " + s.target.filename().string();
            } else {
                line = s.title + ": " + s.text.substr(0, s.text.find('\n'));
            }
            lines.push_back(line);
        }
        return lines;
    };
    // The order of the expected lines is the order of the starts. Meshes go to the viewer program
    // whether or not file types are associated, and the plain and the mirrored one are both shown;
    // of two STL files only the mirrored one is opened. A 3dxml or CATPart file without
    // association gives its message and ends the plan, so the STL behind it is neither opened nor
    // mentioned. A product row passes its product weight and looks for a CATProduct.
    struct Case {
        const char* what;
        std::vector<const char*> files;
        bool associated;
        bool product;
        std::vector<std::string> expected;
    } cases[] = {
        {"nothing", {}, true, false, {"Sorry :-/: There is no 3D data to display."}},
        {"meshes and stl",
         {".vzk3d", "_M.vzk3d", ".stl"},
         true,
         false,
         {"Solidscope.exe [bolt.vzk3d] [Bolt] [Steel] [12.5]",
          "Solidscope.exe [bolt_M.vzk3d] [Bolt] [Steel] [12.5]", "open bolt.stl"}},
        {"mirrored stl wins", {".stl", "_M.stl"}, true, false, {"open bolt_M.stl"}},
        {"stl without association",
         {".stl"},
         false,
         false,
         {"Strukton: STL files are not associated with a suitably viewer."}},
        {"3dxml without association ends the command",
         {".3dxml", ".CATPart", ".stl"},
         false,
         false,
         {"Strukton: 3dxml files are not associated with a suitably viewer."}},
        {"catpart without association ends",
         {".vzk3d", ".CATPart", ".stl"},
         false,
         false,
         {"Solidscope.exe [bolt.vzk3d] [Bolt] [Steel] [12.5]",
          "Strukton: CATPart files are not associated with a suitably viewer."}},
        {"all associated",
         {".3dxml", ".CATPart", ".stl"},
         true,
         false,
         {"open bolt.3dxml", "open bolt.CATPart", "open bolt.stl"}},
        {"product mesh",
         {".vzk3d", ".CATProduct"},
         true,
         true,
         {"Solidscope.exe [bolt.vzk3d] [Bolt] [Steel] [99]", "open bolt.CATProduct"}},
        {"product without association",
         {".CATProduct"},
         false,
         true,
         {"Strukton: CATProduct files are not associated with a suitably viewer."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for every case, since the plan depends on which files exist and leftovers of the
        // case before would add starts.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const char* suffix : c.files)
            scratch.write(std::string("bom/bolt") + suffix, "x");
        // The association is asked through a callback, so the result does not depend on the
        // programs installed where the test runs. The plan only returns what to start; no viewer
        // opens.
        const auto starts = plan3DView(folder, viewers, c.product ? productRow : part, values,
                                       [&](std::string_view) { return c.associated; });
        EXPECT_EQ(describe(starts), c.expected);
    }
}
