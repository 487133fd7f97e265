#pragma once
// The bodies of the part as the dialog shows them (name, material, density, weight) and what the
// user did to them, kept as the output lines of the hand-back file.

#include <optional>
#include <string>
#include <vector>

#include "handback.h"

namespace substro {

struct BodyRow {
    std::string name;
    std::string material;
    std::string density;  // g/ccm with "." as separator; may be empty
    std::string weight;   // g, general form; empty when the density is unknown
    double volume = 0;    // ccm
    bool operator==(const BodyRow&) const = default;
};

// Which actions a row allows. "assign" stands for "Material List", "Custom Material" and
// "Fixed Weight".
struct BodyActions {
    bool assign = false;
    bool removeMaterial = false;
    bool removeMaterialAndParameters = false;
    bool operator==(const BodyActions&) const = default;
};

// Mode 1: CATIA materials go onto any body; 2 or more: material parameters onto the PartBody only.
class BodyTable {
public:
    BodyTable() = default;
    BodyTable(const HandBack& handBack, int mode, bool superOrAdvancedUser, char decimalSeparator);

    const std::string& partName() const { return partName_; }
    const std::vector<BodyRow>& rows() const { return rows_; }
    std::optional<size_t> partBody() const { return partBody_; }
    int mode() const { return mode_; }

    // The sum of the weights, "<number> g".
    std::string totalWeight() const;

    // The actions of the row (none: no row is current). nullopt for a Mode other than 1 or 2 and
    // more: the actions then stay as they are.
    std::optional<BodyActions> actions(std::optional<size_t> row) const;

    // A material from a list or a custom one. A material without a density is not applied (false):
    // the weight and the hand-back line could not follow it.
    bool assignMaterial(size_t row, const std::string& material, const std::string& density,
                        const std::string& extraValues);
    // A fixed weight needs a volume above zero.
    bool canFixWeight(size_t row) const { return rows_.at(row).volume > 0; }
    // The density that gives the weight (rounded to 3 places), and the weight of that density.
    // False, and nothing changes, without a volume.
    bool fixWeight(size_t row, const std::string& designation, double weight);
    // "None", "1", "0"; with its parameters "Remove", "0", "0".
    void removeMaterial(size_t row, bool withParameters);

    const HandBackOutput& output() const { return output_; }
    void clearOutput() { output_.clear(); }

private:
    void putLine(size_t row, const std::string& line);

    std::string partName_;
    std::vector<BodyRow> rows_;
    std::optional<size_t> partBody_;
    int mode_ = 2;
    bool superOrAdvancedUser_ = true;
    char decimalSeparator_ = '.';
    HandBackOutput output_;
};

// density x volume rounded to one place, in general form; empty when the density is unknown.
std::string weightOf(const std::string& density, double volume);

}  // namespace substro
