/*
 * Keeps the table of bodies and turns each change of material into a line for the hand-back file.
 * A change first updates the row and then passes its line to putLine, so table and output agree.
 * Rows hold densities with a point; the chosen decimal separator is applied only to the output
 * line.
 */
#include "bodies.h"

#include "substro_numbers.h"

namespace substro {

// Density 7.85 and volume 12 give "94.2". A density that cannot be read gives an empty weight, not
// zero.
std::string weightOf(const std::string& density, double volume) {
    const std::optional<double> value = readNumber(density);
    if (!value) return {};
    return formatGeneral(roundToDecimals(*value * volume, 1));
}

BodyTable::BodyTable(const HandBack& handBack, int mode, bool superOrAdvancedUser,
                     char decimalSeparator)
    : partName_(handBack.partName),
      partBody_(handBack.partBody),
      mode_(mode),
      superOrAdvancedUser_(superOrAdvancedUser),
      decimalSeparator_(decimalSeparator) {
    for (const HandBackBody& body : handBack.bodies)
        rows_.push_back({body.name, body.material, body.density,
                         weightOf(body.density, body.volume), body.volume});
}

// Adds the rounded weights as shown in the rows, so the total matches what the user can add up.
// Empty weights count as 0.
std::string BodyTable::totalWeight() const {
    double sum = 0;
    for (const BodyRow& row : rows_)
        sum += readNumber(row.weight).value_or(0);
    return formatGeneral(sum) + " g";
}

std::optional<BodyActions> BodyTable::actions(std::optional<size_t> row) const {
    if (mode_ < 1) return std::nullopt;
    if (!row || *row >= rows_.size()) return BodyActions{};
    const std::string& material = rows_[*row].material;
    const bool removable = !material.empty() && material != "None" && material != "Remove";
    if (mode_ == 1) return BodyActions{true, removable, false};
    // row holds a value here, so without a known PartBody this comparison refuses every row.
    if (row != partBody_) return BodyActions{};
    return BodyActions{true, removable, material != "Remove" && superOrAdvancedUser_};
}

void BodyTable::putLine(size_t row, const std::string& line) {
    output_.setPartName(partName_);
    output_.put(rows_.at(row).name, line);
}

bool BodyTable::assignMaterial(size_t row, const std::string& material, const std::string& density,
                               const std::string& extraValues) {
    // Leaves before the row is touched, so a refusal changes neither table nor output.
    if (density.empty()) return false;
    BodyRow& body = rows_.at(row);
    body.material = material;
    body.density = density;
    body.weight = weightOf(density, body.volume);
    putLine(row, body.name + ";" + material + ";" +
                     withDecimalSeparator(density, decimalSeparator_) + ";" + extraValues);
    return true;
}

bool BodyTable::fixWeight(size_t row, const std::string& designation, double weight) {
    if (!canFixWeight(row)) return false;
    BodyRow& body = rows_.at(row);
    // The weight shown is recalculated from the rounded density and can miss the requested one:
    // 1000 g on 300 ccm gives 3.333, and so 999.9 g.
    const double density = roundToDecimals(weight / body.volume, 3);
    body.material = designation;
    body.density = formatGeneral(density);
    body.weight = formatGeneral(roundToDecimals(density * body.volume, 1));
    putLine(row, body.name + ";" + designation + ";" +
                     withDecimalSeparator(body.density, decimalSeparator_));
    return true;
}

void BodyTable::removeMaterial(size_t row, bool withParameters) {
    BodyRow& body = rows_.at(row);
    body.material = withParameters ? "Remove" : "None";
    body.density = withParameters ? "0" : "1";
    // Set directly, because weightOf with the density "1" would give the volume as a weight.
    body.weight = "0";
    putLine(row, body.name + ";" + body.material + ";" + body.density);
}

}  // namespace substro
