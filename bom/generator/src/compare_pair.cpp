/*
 * Builds a reproducible pair of row lists, old and new, that differ in controlled ways. One seeded
 * random generator drives all of it: a product row is followed by made-up parts, some rows get a
 * twin in another version, and the new list comes from walking the old one while dropping,
 * altering or adding rows. Rows turn into semicolon-separated text only at the end, when their
 * final positions give the row ids. Each draw advances the shared random state, so reordering
 * calls changes the result for a given seed. Writing the pair to disk is a separate step.
 */
#include "bom/compare_pair.h"

#include <algorithm>
#include <random>

#include "bom/text_file.h"

namespace bom {
namespace {

// The defaults matter mainly for the top row, which run() fills by hand; makeRow() overwrites most
// of them but leaves flags3D at "X".
struct Row {
    std::string image, quantity = "1", mirror, number, version = "A01", title = "Part",
                       material = "Steel 1.0037", weight = "12.5", compValue, flags2D,
                       flags3D = "X", comment;
    bool product = false;
    bool plain = false;  // the name has no part number

    // Row 1 can give "4001-00001+A02+Bolt+X", while a plain row 11 gives "Bolt 4011-00011", which
    // has no "+" to split at.
    std::string name() const {
        return plain ? title + " " + number : number + "+" + version + "+" + title + "+X";
    }
    // With `commas` set, only material and compValue are converted; the weight keeps its point.
    // The lambda works on a copy, so the row itself stays unchanged.
    std::string line(size_t rowId, bool commas) const {
        auto withCommas = [&](std::string text) {
            if (commas) std::replace(text.begin(), text.end(), '.', ',');
            return text;
        };
        // compValue contains semicolons of its own and so spreads over several fields. It has to
        // stay last, or the fields after it would shift.
        std::string tail = (product ? "[*P]" : "") + std::string("[ROW-ID") +
                           std::to_string(rowId) + "]" +
                           (compValue.empty() ? "" : withCommas(compValue));
        // A product has its weight in the sixth field and a part in the seventh. The unused one is
        // written empty to keep later columns in place.
        return image + ";1;" + quantity + ";" + mirror + ";" + name() + ";" +
               (product ? weight : "") + ";" + (product ? "" : weight) + ";" +
               withCommas(material) + ";" + (product ? "" : "0.00785") + ";" + flags2D + ";" +
               flags3D + ";" + comment + ";" + " " + ";" + tail + ";";
    }
};

// Meant for one run() per object: a second call would go on from the used random state and
// nextNumber_ and give another pair.
class PairMaker {
public:
    explicit PairMaker(const ComparePairOptions& options)
        : options_(options), random_(options.seed) {}

    ComparePair run() {
        std::vector<Row> old;
        Row top;
        top.image = "top";
        top.number = "0000-00000";
        top.title = "Machine";
        top.product = true;
        top.material.clear();
        top.flags3D.clear();
        old.push_back(top);
        // `rows` includes the top row, so 100 gives parts 1 to 99. At least one part is made even
        // for 0 or 1.
        for (size_t i = 1; i < std::max<size_t>(options_.rows, 2); ++i)
            old.push_back(makeRow(i));
        // Twins come on top of `rows`. They are inserted before the new list is derived, so they
        // are carried over like other rows.
        for (size_t d = 0; d < options_.doubledOld && old.size() > 2; ++d)
            insertDouble(old);

        std::vector<Row> now;
        now.reserve(old.size());
        now.push_back(old[0]);
        for (size_t i = 1; i < old.size(); ++i) {
            if (chance(options_.addedRemoved)) continue;  // removed
            // The change goes into a copy, as the old list is still to be written unchanged.
            Row row = old[i];
            if (chance(options_.changed)) change(row);
            now.push_back(row);
            if (chance(options_.addedRemoved)) now.push_back(makeRow(nextNumber_++));
        }
        for (size_t d = 0; d < options_.doubledNew && now.size() > 2; ++d)
            insertDouble(now);

        ComparePair pair;
        // Ids follow the position in each list. After an inserted or dropped row the same part has
        // different ids in the two lists, so ids cannot pair them.
        for (size_t i = 0; i < old.size(); ++i)
            pair.oldLines.push_back(old[i].line(i + 1, options_.decimalCommas));
        for (size_t i = 0; i < now.size(); ++i)
            pair.newLines.push_back(now[i].line(i + 1, false));
        return pair;
    }

private:
    int uniform(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    // The index fixes number, image, title, material and the product mark; the random generator
    // supplies the rest, such as version, quantity and weight.
    Row makeRow(size_t i) {
        static const char* kTitles[] = {"Bracket", "Bolt", "Plate",  "Cover",  "Gehäuse",
                                        "Shaft",   "Clip", "Spacer", "Washer", "Rib"};
        static const char* kMaterials[] = {"Steel 1.0037", "AlMg3 0.5", "PA6.6 GF30",
                                           "Brass CuZn39"};
        Row row;
        char number[32];
        std::snprintf(number, sizeof number, "%04zu-%05zu", 4000 + i % 97, i);
        row.number = number;
        if (options_.prefixNumbers && i % 50 == 7) row.number += "9";  // "<n>9" begins with <n>
        row.plain = options_.emptyNumbers && i % 40 == 11;
        row.image = "p" + std::to_string(i);
        row.title = kTitles[i % 10];
        row.version = "A0" + std::to_string(uniform(1, 3));
        row.quantity = std::to_string(uniform(1, 12));
        row.mirror = chance(0.1) ? "X" : "";
        row.material = kMaterials[i % 4];
        row.weight = std::to_string(uniform(1, 900)) + "." + std::to_string(uniform(0, 9));
        row.product = i % 25 == 3;
        // Products skip the compValue draw, so changing which rows are products also shifts the
        // random values of all later rows.
        if (row.product) {
            row.material.clear();
        } else if (chance(0.6)) {
            row.compValue = "[CompValue" + std::to_string(uniform(1, 999)) + ".25;" +
                            std::to_string(uniform(1, 99)) + ";3]";
        }
        row.flags2D = chance(0.3) ? "X" : "";
        row.comment = chance(0.1) ? "X" : "";
        return row;
    }

    // Each case writes something the row did not hold: makeRow() gives versions A01 to A03 and
    // values ending in ".25", for example, never B01 or 7.75.
    void change(Row& row) {
        switch (uniform(0, 4)) {
            case 0:
                row.quantity = std::to_string(std::stoi(row.quantity) + 1);
                break;
            case 1:
                row.material = "Stainless 1.4301";
                break;
            case 2:
                row.compValue = "[CompValue7.75;1;2]";
                break;
            case 3:
                row.version = "B01";
                break;
            default:  // several at once
                row.quantity = std::to_string(std::stoi(row.quantity) + 2);
                row.material = "AlSi10Mg 3.2381";
                row.version = "C02";
                break;
        }
    }

    // A second row of an existing part number, in another version, further down.
    void insertDouble(std::vector<Row>& rows) {
        // Needs at least two rows, since index 0, the top product, is never picked.
        size_t source = static_cast<size_t>(uniform(1, static_cast<int>(rows.size()) - 1));
        Row twin = rows[source];
        // A twin of a plain row shows its part number, otherwise the two would not be recognizable
        // as versions of one number.
        twin.plain = false;
        twin.version = "Z09";
        twin.image += "z";
        // The position is drawn independently of the source, so the twin can also land ahead of
        // it, but not before the top row.
        size_t at = static_cast<size_t>(uniform(1, static_cast<int>(rows.size())));
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), twin);
    }

    ComparePairOptions options_;
    std::mt19937 random_;
    // Starts far above the usual row indexes so that added rows get numbers and images of their
    // own, the first being "p1000000".
    size_t nextNumber_ = 1000000;
};

}  // namespace

ComparePair generateComparePair(const ComparePairOptions& options) {
    return PairMaker(options).run();
}

bool writeComparePair(const std::filesystem::path& folder, const ComparePair& pair,
                      std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder / "old", ec);
    std::filesystem::create_directories(folder / "new", ec);
    if (ec) {
        if (error)
            *error = "Cannot create folders under \"" + folder.string() + "\": " + ec.message();
        return false;
    }
    // The new list is not attempted when the old one fails; `error` may be null for the folder
    // check above.
    return writeTextLines(folder / "old" / "forcompare.dat", pair.oldLines, error) &&
           writeTextLines(folder / "new" / "forcompare.dat", pair.newLines, error);
}

}  // namespace bom
