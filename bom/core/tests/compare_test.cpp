// The comparison of two compare files: the indexed pairing against a plain transcription of the
// nested scans, a table of pairing cases, the date rule, the marks on screen and the details.
#include "bom/compare.h"

#include <gtest/gtest.h>

#include "bom/compare_pair.h"
#include "bom/record.h"
#include "testing/scratch.h"

using namespace bom;
using testing_support::Scratch;

namespace {

// ---- the comparison as nested scans over entry texts, written out step by step ----

struct Plain {
    // Parallel columns: index r is the same row in each vector. The first three are filled and
    // reversed together; quantities and materials are appended at the very end, once the marks are
    // final.
    std::vector<std::string> names, status, rowIds, quantities, materials;
};

// Returns what stands between start and the next ']', so "[Anzahl2]" with start "[Anzahl" gives
// "2". A missing start gives an empty text.
std::string between(const std::string& text, const std::string& start) {
    size_t from = text.find(start);
    if (from == std::string::npos) return {};
    from += start.size();
    return text.substr(from, text.find(']', from) - from);
}

// Unlike between, keeps the start and the closing bracket, so an empty result means the tag is
// absent.
std::string tagOf(const std::string& text, const std::string& start) {
    size_t from = text.find(start);
    if (from == std::string::npos) return {};
    return text.substr(from, text.find(']', from) - from + 1);
}

// Works on a copy, so the entry texts keep their commas and each comparison chooses which side to
// normalise.
std::string points(std::string text) {
    for (char& c : text)
        if (c == ',') c = '.';
    return text;
}

// Builds the expected result in quadratic time. New rows are paired with old ones from the end,
// unpaired rows follow as added and deleted, variants spread over related rows, and only then are
// the quantity and material texts filled from the raw lines. The later steps read marks that the
// earlier ones settle, so their order matters.
Plain plainCompare(const Lines& oldFile, const Lines& newFile, const PartNumberRules& rules) {
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find("[Anzahl")); };
    auto pn = [&](const std::string& name) { return rules.GetPartNumber(name); };
    std::vector<std::string> oldList, newList;
    for (const auto& line : oldFile) {
        Cells c = splitRecord(line);
        // Packs a record into one text such as "4711+A01+Bracket+X[Anzahl2][MatNameS235]". The
        // name comes first so that nameOf can cut at "[Anzahl"; cells 2, 4, 7 and 13 are quantity,
        // name, material and tail.
        oldList.push_back(c[4] + "[Anzahl" + c[2] + "][MatName" + c[7] + "]" +
                          tagOf(c[13], "[CompValue"));
    }
    for (size_t r = 0; r < newFile.size(); ++r) {
        Cells c = splitRecord(newFile[r]);
        bool variant = false;
        // Only a later repeat is flagged here: with 4711+A01 followed by 4711+A02, the second row
        // becomes a variant. The first one is reached by the spreading step further down.
        for (size_t earlier = 0; earlier < r; ++earlier)
            if (pn(splitRecord(newFile[earlier])[4]) == pn(c[4])) variant = true;
        newList.push_back(c[4] + "[Anzahl" + c[2] + "][MatName" + c[7] + "]" +
                          tagOf(c[13], "[CompValue") + GetRowIdTag(c[13]) +
                          (variant ? "[variant]" : ""));
    }
    auto tail = [&](const std::string& name) {
        std::string t = points(rules.GetPartTail(name));
        // Drops "_S" and the character after it, so a difference in that character is no name
        // change. The min keeps substr from throwing when the tail is only "_S".
        if (t.rfind("_S", 0) == 0) t = t.substr(std::min<size_t>(3, t.size()));
        return t;
    };
    Plain out;
    // Walks backwards so that erasing entry c leaves the indexes still to be visited unchanged.
    for (size_t c = newList.size(); c-- > 0;) {
        // remembered is the old entry this new row pairs with, row its place in the output; -1
        // means no match so far.
        int remembered = -1, row = -1;
        for (size_t i = oldList.size(); i-- > 0;) {
            if (pn(nameOf(oldList[i])) != pn(nameOf(newList[c]))) continue;
            // The old list is also scanned from its end, so the last entry with the same part
            // number is the partner and the only one whose values are compared.
            if (remembered < 0) {
                remembered = static_cast<int>(i);
                const std::string &n = newList[c], &o = oldList[i];
                std::string mark;
                if (between(n, "[Anzahl") != between(o, "[Anzahl")) mark += "[quantity]";
                // Only the old text is normalised. Old "AlMg 0,5" equals new "AlMg 0.5", but the
                // other way round it counts as a material change.
                if (between(n, "[MatName") != points(between(o, "[MatName"))) mark += "[material]";
                // An old entry without compare values is not judged. If only the new entry lacks
                // them, its empty tag differs and the row is marked as changed.
                if (!tagOf(o, "[CompValue").empty() &&
                    points(tagOf(o, "[CompValue")) != tagOf(n, "[CompValue"))
                    mark += "[changed]";
                if (tail(nameOf(n)) != tail(nameOf(o))) mark += "[name]";
                out.names.push_back(nameOf(n));
                out.status.push_back(mark);
                // substr throws if the tag is absent, so each paired or added new line must carry
                // a "[ROW-ID".
                out.rowIds.push_back(GetRowIdTag(n.substr(n.find("[ROW-ID"))));
                row = static_cast<int>(out.status.size()) - 1;
            } else {
                // A second old entry with the same number replaces the whole mark instead of
                // adding to it, so differences found for the partner are dropped.
                out.status[row] = "[variant]";
            }
            // Reached only after a match, because of the continue above, so row is a valid index
            // here.
            if (newList[c].find("[variant]") != std::string::npos) out.status[row] = "[variant]";
        }
        if (remembered >= 0) {
            // Only the partner leaves the old list. Further old entries with that number stay
            // available for earlier new rows, or end up among the deleted ones.
            oldList.erase(oldList.begin() + remembered);
            newList.erase(newList.begin() + static_cast<long>(c));
        }
    }
    // Pairs were collected from last to first; reversing restores the order of the new file. This
    // has to happen before the unpaired rows are appended, which are already in file order.
    std::reverse(out.names.begin(), out.names.end());
    std::reverse(out.status.begin(), out.status.end());
    std::reverse(out.rowIds.begin(), out.rowIds.end());
    for (const auto& entry : newList) {
        out.names.push_back(nameOf(entry));
        out.status.push_back("[added]");
        out.rowIds.push_back(GetRowIdTag(entry.substr(entry.find("[ROW-ID"))));
    }
    for (const auto& entry : oldList) {
        out.names.push_back(nameOf(entry));
        out.status.push_back("[deleted]");
        // A deleted part has no row in the new file, so a dash takes the place of the row tag.
        out.rowIds.push_back("-");
    }
    // Spreads a variant mark to each row whose part number contains the marked one, added and
    // deleted rows included. Marks change during the walk, so a row marked further down spreads in
    // turn.
    for (size_t r = 0; r < out.status.size(); ++r) {
        if (out.status[r].find("[variant]") == std::string::npos) continue;
        std::string number = pn(out.names[r]);
        for (size_t q = 0; q < out.status.size(); ++q)
            if (pn(out.names[q]).find(number) != std::string::npos) out.status[q] = "[variant]";
    }
    // Takes the first line whose name begins with the part number, so a different version of the
    // same part is still found.
    auto raw = [&](const Lines& lines, const std::string& name) -> std::string {
        std::string number = pn(name);
        for (const auto& line : lines)
            if (splitRecord(line)[4].rfind(number, 0) == 0) return line;
        return ";;0;";
    };
    // Texts are written new/old and only for marks that call for them. As variants have already
    // replaced other marks, their rows get neither text.
    for (size_t r = 0; r < out.status.size(); ++r) {
        const std::string& s = out.status[r];
        std::string quantity, material;
        if (s.find("[material]") != std::string::npos)
            material = std::string(fieldView(raw(newFile, out.names[r]), 7)) + "/" +
                       std::string(fieldView(raw(oldFile, out.names[r]), 7));
        if (s.find("[quantity]") != std::string::npos || s.find("[deleted]") != std::string::npos ||
            s.find("[added]") != std::string::npos)
            quantity = std::string(fieldView(raw(newFile, out.names[r]), 2)) + "/" +
                       std::string(fieldView(raw(oldFile, out.names[r]), 2));
        out.quantities.push_back(quantity);
        out.materials.push_back(material);
    }
    return out;
}

// ---- small hand-made compare lines ----

struct L {
    // Tests fill this by position, so the member order is part of how they read. flags spans three
    // record fields and needs exactly two semicolons, or the columns after it shift.
    std::string name, quantity = "1", material = "Steel", tail = "", image = "img", mirror = "";
    std::string weight = "10.5", flags = ";X;";  // 2D;3D;comment
};
// Field positions count from 0: image 0, quantity 2, mirror 3, name 4, weight 6, material 7, the
// three flags 9 to 11, and the tail with the row tag 13.
std::string line(const L& l, int rowId) {
    return l.image + ";1;" + l.quantity + ";" + l.mirror + ";" + l.name + ";;" + l.weight + ";" +
           l.material + ";0.00785;" + l.flags + "; ;" + l.tail + "[ROW-ID" + std::to_string(rowId) +
           "];";
}
// Row tags count from 1 in list order, so the third row carries "[ROW-ID3]".
Lines lines(const std::vector<L>& rows) {
    Lines out;
    for (size_t i = 0; i < rows.size(); ++i)
        out.push_back(line(rows[i], static_cast<int>(i) + 1));
    return out;
}
// Placed first on both sides in most cases. As a matching top pair it is hidden, which keeps it
// out of the expected rows.
const L kTop{"0001+A01+Machine+X", "1", ""};

struct Expect {
    std::string name, mark, quantities, materials;
};
// Starts at firstListedRow because result.rows still contains the hidden top pair.
std::vector<Expect> listed(const CompareResult& result) {
    std::vector<Expect> out;
    for (size_t r = result.firstListedRow(); r < result.rows.size(); ++r)
        out.push_back({result.rows[r].name, result.rows[r].mark, result.rows[r].quantities,
                       result.rows[r].materials});
    return out;
}
// EXPECT_EQ on vectors of Expect needs this comparison, and uses PrintTo below to show readable
// rows when they differ.
bool operator==(const Expect& a, const Expect& b) {
    return a.name == b.name && a.mark == b.mark && a.quantities == b.quantities &&
           a.materials == b.materials;
}
void PrintTo(const Expect& e, std::ostream* os) {
    *os << "{" << e.name << " | " << e.mark << " | " << e.quantities << " | " << e.materials << "}";
}

}  // namespace

TEST(Compare, IndexedEqualsNestedScansOnGeneratedPairs) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        ComparePairOptions options;
        options.rows = 500;
        options.seed = seed;
        options.changed = 0.2;
        options.addedRemoved = 0.05;
        // Over seeds 1 to 6 the doubled counts run 1, 2, 0, 1, 2, 0 for the old side and 2, 0, 1,
        // 2, 0, 1 for the new, while decimal commas alternate. Each side is thus also tested
        // without doubles.
        options.doubledOld = seed % 3;
        options.doubledNew = (seed + 1) % 3;
        options.decimalCommas = seed % 2 == 0;
        ComparePair pair = generateComparePair(options);
        PartNumberRules rules;
        Plain expected = plainCompare(pair.oldLines, pair.newLines, rules);
        CompareResult result = compareBoms(pair.oldLines, pair.newLines, rules);
        // Must stop the test on a mismatch, since the loop below uses the same index for both
        // results.
        ASSERT_EQ(result.rows.size(), expected.names.size()) << "seed " << seed;
        EXPECT_TRUE(result.topPairHidden);
        size_t marked = 0;
        for (size_t r = 0; r < result.rows.size(); ++r) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " row " + std::to_string(r));
            EXPECT_EQ(result.rows[r].name, expected.names[r]);
            EXPECT_EQ(result.rows[r].mark, expected.status[r]);
            EXPECT_EQ(result.rows[r].rowKey, expected.rowIds[r]);
            EXPECT_EQ(result.rows[r].quantities, expected.quantities[r]);
            EXPECT_EQ(result.rows[r].materials, expected.materials[r]);
            marked += !result.rows[r].mark.empty();
        }
        EXPECT_GT(marked, 50u);  // the generated changes were seen at all
    }
}

TEST(Compare, SelfCompareHasNoMarks) {
    // Decimal commas are off because only the old side is normalised: a material "0,5" compared
    // with itself would become "0.5" against "0,5" and be marked.
    ComparePair pair = generateComparePair({.rows = 300, .decimalCommas = false});
    CompareResult result = compareBoms(pair.newLines, pair.newLines, PartNumberRules());
    EXPECT_TRUE(result.topPairHidden);
    EXPECT_EQ(result.rows.size(), pair.newLines.size());
    for (const auto& row : result.rows)
        EXPECT_EQ(row.mark, "") << row.name;
}

TEST(Compare, PairingTable) {
    const L part{"4711+A01+Bracket+X", "2", "S235"};
    struct Case {
        const char* what;
        std::vector<L> before, now;
        std::vector<Expect> expected;  // the listed rows
        PartNumberRules rules = PartNumberRules();
    };
    // Takes the part by value, so each case changes its own copy and the shared one keeps its
    // values.
    auto with = [](L l, auto change) {
        change(l);
        return l;
    };
    // Worked example, a number doubled in the old side: new 4711+A01 meets old 4711+A02 first and
    // pairs with it, then meets old 4711+A01 and becomes a variant. Old 4711+A01 is left over as
    // deleted, and the spreading step turns it into a variant too. Both rows therefore show no
    // quantities, and the leftover stands last, after the plate.
    const std::vector<Case> cases = {
        {"quantity and material",
         {kTop, part},
         {kTop, with(part, [](L& l) { l.quantity = "3", l.material = "AlMg3"; })},
         {{part.name, "[quantity][material]", "3/2", "AlMg3/S235"}}},
        {"added and deleted",
         {kTop, part},
         {kTop, {"4712+A01+Plate+X", "5"}},
         {{"4712+A01+Plate+X", "[added]", "5/0", ""}, {part.name, "[deleted]", "0/2", ""}}},
        {"decimal comma in the old material only is no change",
         {kTop, with(part, [](L& l) { l.material = "AlMg 0,5"; })},
         {kTop, with(part, [](L& l) { l.material = "AlMg 0.5"; })},
         {{part.name, "", "", ""}}},
        {"decimal comma in the new material only is a change",
         {kTop, with(part, [](L& l) { l.material = "AlMg 0.5"; })},
         {kTop, with(part, [](L& l) { l.material = "AlMg 0,5"; })},
         {{part.name, "[material]", "", "AlMg 0,5/AlMg 0.5"}}},
        {"compare values missing in the old side",
         {kTop, part},
         {kTop, with(part, [](L& l) { l.tail = "[CompValue1.5;2]"; })},
         {{part.name, "", "", ""}}},
        {"compare values missing in the new side",
         {kTop, with(part, [](L& l) { l.tail = "[CompValue1,5;2]"; })},
         {kTop, part},
         {{part.name, "[changed]", "", ""}}},
        {"compare values with a comma in the old side",
         {kTop, with(part, [](L& l) { l.tail = "[CompValue1,5;2]"; })},
         {kTop, with(part, [](L& l) { l.tail = "[CompValue1.5;2]"; })},
         {{part.name, "", "", ""}}},
        {"version change",
         {kTop, part},
         {kTop, with(part, [](L& l) { l.name = "4711+B02+Bracket+X"; })},
         {{"4711+B02+Bracket+X", "[name]", "", ""}}},
        {"an _S tail is no name change",
         {{"0000000001+01+Top"}, {"1234567890_S+01+Bracket"}},
         {{"0000000001+01+Top"}, {"1234567890_S-01+Bracket"}},
         {{"1234567890_S-01+Bracket", "", "", ""}},
         PartNumberRules(Edition::Velmora)},
        {"a number doubled in the old side",
         {kTop,
          part,
          with(part, [](L& l) { l.name = "4711+A02+Bracket+X"; }),
          {"4712+A01+Plate+X"}},
         {kTop, part, {"4712+A01+Plate+X"}},
         {{part.name, "[variant]", "", ""},
          {"4712+A01+Plate+X", "", "", ""},
          {"4711+A01+Bracket+X", "[variant]", "", ""}}},
        {"a number doubled in the new side",
         {kTop, part},
         {kTop, part, with(part, [](L& l) { l.name = "4711+A02+Bracket+X"; })},
         {{"4711+A02+Bracket+X", "[variant]", "", ""}, {part.name, "[variant]", "", ""}}},
        {"a number that begins another one",
         {kTop, part, {"47111+A01+Rib+X", "4"}},
         {kTop, with(part, [](L& l) { l.quantity = "7"; }), {"47111+A01+Rib+X", "9"}},
         {{part.name, "[quantity]", "7/2", ""}, {"47111+A01+Rib+X", "[quantity]", "9/4", ""}}},
        {"names without a part number pair by the whole name",
         {kTop, {"Bolt M6", "4"}, {"Bolt M8", "2"}},
         {kTop, {"Bolt M6", "5"}, {"Bolt M10", "1"}},
         {{"Bolt M6", "[quantity]", "5/4", ""},
          {"Bolt M10", "[added]", "1/0", ""},
          {"Bolt M8", "[deleted]", "0/2", ""}}},
        {"differing top products hide nothing",
         {kTop, part},
         {{"0002+A01+Other+X"}, with(part, [](L& l) { l.quantity = "4"; })},
         {{part.name, "[quantity]", "4/2", ""},
          {"0002+A01+Other+X", "[added]", "1/0", ""},
          {kTop.name, "[deleted]", "0/1", ""}}},
        {"the top products alone list nothing", {kTop}, {kTop}, {}},
    };
    for (const auto& c : cases) {
        CompareResult result = compareBoms(lines(c.before), lines(c.now), c.rules);
        EXPECT_EQ(listed(result), c.expected) << c.what;
    }
}

TEST(Compare, RowKeysAndRawLinesBySide) {
    const L bracket{"4711+A01+Bracket+X", "2"};
    CompareResult result =
        compareBoms(lines({kTop, bracket, {"4799+A01+Gone+X"}}),
                    lines({kTop, {"4712+A01+New+X"}, bracket}), PartNumberRules());
    // Four rows: the hidden top pair, the bracket pair, one added and one deleted. The checks
    // below index into them, hence the assertion.
    ASSERT_EQ(result.rows.size(), 4u);
    EXPECT_EQ(result.rows[1].rowKey, "[ROW-ID3]");  // the pair in the new BOM's order
    EXPECT_EQ(result.rows[2].rowKey, "[ROW-ID2]");  // added
    EXPECT_EQ(result.rows[3].rowKey, "-");          // deleted
    EXPECT_EQ(result.newLine("4799+A01+Gone+X"), nullptr);
    // Version B07 is in neither list; the lookup goes by number 4711 and so returns the A01 line.
    ASSERT_NE(result.oldLine("4711+B07+Bracket+X"), nullptr);  // by part number
    EXPECT_EQ(fieldView(*result.oldLine("4711+B07+Bracket+X"), FieldName), bracket.name);
    EXPECT_EQ(result.oldLine("47+A01+Prefix+X"), nullptr);  // never a name that begins with it
}

TEST(Compare, DateRule) {
    struct Case {
        std::string text;
        std::optional<DateTime> expected;
    };
    // A leading blank and a trailing line break are accepted, missing seconds count as 0 and a
    // missing time as midnight. 29.02. passes for 2024 but not for 2025, a leap year being
    // required; hour 24, another date order and trailing text are refused.
    const std::vector<Case> forms = {
        {" 01.12.2026 09:30:00\r\n", DateTime{2026, 12, 1, 9, 30, 0}},
        {" 01.12.2026 09:30:00", DateTime{2026, 12, 1, 9, 30, 0}},
        {"1.2.2026 9:05", DateTime{2026, 2, 1, 9, 5, 0}},
        {" 29.02.2024\n", DateTime{2024, 2, 29, 0, 0, 0}},
        {" 29.02.2025 10:00:00", std::nullopt},
        {" 01.12.2026 24:00:00", std::nullopt},
        {"2026-12-01 09:30:00", std::nullopt},
        {"", std::nullopt},
        {" 01.12.2026 09:30:00 x", std::nullopt},
    };
    for (const auto& form : forms)
        EXPECT_EQ(parseDateTime(form.text), form.expected) << "'" << form.text << "'";

    // The old file's date is the first argument. Only a strictly later one is reported; equal
    // dates pass.
    EXPECT_EQ(checkCompareDates(" 02.12.2026 09:30:00\r\n", " 01.12.2026 09:30:00").check,
              DateCheck::OldIsNewer);
    EXPECT_EQ(checkCompareDates(" 01.12.2026 09:30:00\r\n", " 01.12.2026 09:30:00\r\n").check,
              DateCheck::Ok);
    // Later in the day but a year earlier, so the full date has to decide, not the clock time.
    EXPECT_EQ(checkCompareDates(" 01.12.2025 23:59:59", " 01.12.2026 09:30:00").check,
              DateCheck::Ok);
    auto bad = checkCompareDates("garbage\r\n", " 01.12.2026 09:30:00");
    EXPECT_EQ(bad.check, DateCheck::Unreadable);
    // The message quotes the text without its line break.
    EXPECT_EQ(bad.message, "'garbage' is not a valid date and time");
    // Only the line break is dropped; the leading blank stays.
    EXPECT_EQ(dateText(" 01.12.2026 09:30:00\r\n"), " 01.12.2026 09:30:00");
}

TEST(Compare, MarksOnScreen) {
    // An icon name is the marks joined in order without brackets. No mark gives "io", and a
    // variant mark overrides whatever stands beside it.
    const std::vector<std::pair<std::string, std::string>> icons = {
        {"", "io"},
        {"[quantity][material][name]", "quantitymaterialname"},
        {"[quantity][material][changed][name]", "quantitymaterialchangedname"},
        {"[changed]", "changed"},
        {"[added]", "added"},
        {"[deleted]", "deleted"},
        {"[variant]", "variant"},
        {"[quantity][variant]", "variant"},
    };
    for (const auto& [mark, icon] : icons)
        EXPECT_EQ(markIcon(mark), icon) << mark;
    using Lit = std::array<bool, 8>;  // io changed quantity deleted material added name variant
    EXPECT_EQ(litMarks(""), (Lit{true, false, false, false, false, false, false, false}));
    // Several lamps can be lit together: positions 1, 2 and 6 are changed, quantity and name. The
    // first one, io, goes out as soon as there is a mark.
    EXPECT_EQ(litMarks("[quantity][changed][name]"),
              (Lit{false, true, true, false, false, false, true, false}));
    EXPECT_EQ(litMarks("[added]"), (Lit{false, false, false, false, false, true, false, false}));
}

TEST(Compare, DetailsSides) {
    Scratch scratch;
    const auto folder = scratch.path("bom");
    scratch.write("bom/plain.jpg", "j");
    scratch.write("bom/mirrored_M.jpg", "j");
    scratch.write("bom/only_M.jpg", "j");
    scratch.write("bom/mirrorless.jpg", "j");
    struct Case {
        std::string image, mirror, expected;
    };
    // The mirror field only sets which picture is preferred; the other one is the fallback, and
    // with neither the path stays empty.
    const std::vector<Case> pictures = {
        {"plain", "", "plain.jpg"},
        {"mirrored", "X", "mirrored_M.jpg"},
        {"only", "", "only_M.jpg"},             // no plain picture: the mirrored one
        {"mirrorless", "X", "mirrorless.jpg"},  // no mirrored picture: the plain one
        {"none", "", ""},
    };
    for (const auto& c : pictures) {
        std::string text = line({"4711+A01+Bracket+X", "2", "S235", "", c.image, c.mirror}, 1);
        DetailsSide side = detailsSide(&text, folder);
        // Needs the explicit empty path: folder / "" would give the folder with a trailing
        // separator instead.
        EXPECT_EQ(side.picture, c.expected.empty() ? std::filesystem::path() : folder / c.expected)
            << c.image;
    }

    // The weight holds a second value in brackets, and that one is shown: "120.5 (40.25)" becomes
    // " 40.25". The flags "X;;X" set drawing and comment but leave 3D data off.
    std::string text =
        line({"4711+A01+Bracket+X", "2", "S235", "", "plain", "", "120.5 (40.25)", "X;;X"}, 1);
    DetailsSide side = detailsSide(&text, folder);
    EXPECT_TRUE(side.present);
    EXPECT_EQ(side.name, " 4711+A01+Bracket+X");
    EXPECT_EQ(side.quantity, " 2");
    EXPECT_EQ(side.material, " S235");
    EXPECT_EQ(side.weight, " 40.25");
    EXPECT_EQ(side.stem, folder / "plain");
    EXPECT_TRUE(side.drawing);
    EXPECT_FALSE(side.data3D);
    EXPECT_TRUE(side.comment);
    // A null line stands for a part that this side does not have, as oldLine and newLine return
    // for an unknown number.
    EXPECT_FALSE(detailsSide(nullptr, folder).present);

    text = line({"4711+A01+Bracket+X", "2", "S235", "", "plain", "", "12.5"}, 1);
    // Without brackets the whole weight is shown, preceded by two blanks instead of one.
    EXPECT_EQ(detailsSide(&text, folder).weight, "  12.5");
}

// Files are added from lowest to highest rank, so each write must change the answer: nothing,
// mirrored mesh, plain mesh, STL. In another order the lower ranks would never show.
TEST(Compare, ThreeDFiles) {
    Scratch scratch;
    const auto stem = scratch.path("p1");
    EXPECT_EQ(files3D(stem).kind, Viewer3D::None);
    scratch.write("p1_M.vzk3d", "m");
    EXPECT_EQ(files3D(stem).file, scratch.path("p1_M.vzk3d"));
    scratch.write("p1.vzk3d", "m");
    EXPECT_EQ(files3D(stem).file, scratch.path("p1.vzk3d"));
    EXPECT_EQ(files3D(stem).kind, Viewer3D::Mesh);
    scratch.write("p1.stl", "s");  // STL wins over the mesh
    EXPECT_EQ(files3D(stem).kind, Viewer3D::Stl);
    EXPECT_EQ(files3D(stem).file, scratch.path("p1.stl"));
}
