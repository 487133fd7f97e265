/*
 * Turns a body's material text into the field texts of the naming dialogs and joins the edited
 * parts back into one name. It works on plain strings and holds no state. The key functions judge
 * single characters while the user types; the density and weight checks judge the finished text on
 * Apply.
 */
#include "material_name.h"

#include "myfunctions/key_rules.h"
#include "substro_numbers.h"

namespace substro {

std::vector<std::string> signChoices() {
    // The order matters: the dialogs go back to index 0, so "±" is the sign they start with.
    return {kPlusMinus, "+", "-"};
}

std::vector<std::string> toleranceChoices() {
    return {"0", "0.01", "0.015", "0.02", "0.025", "0.05", "0.1", "0.15", "0.2", "0.25"};
}

std::string collapseBlanks(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c == ' ' && !result.empty() && result.back() == ' ') continue;
        result += c;
    }
    return result;
}

std::string composeMaterialName(const std::string& designation, const std::string& sign,
                                const std::string& tolerance, const std::string& treatment) {
    std::string name = designation;
    // The test is on the text "0", which drops sign and tolerance together. "Steel", "±", "0.1",
    // "hardened" gives "Steel ±0.1 - hardened"; with "0" it gives "Steel - hardened".
    if (tolerance != "0") name += " " + sign + tolerance;
    if (!treatment.empty()) name += " - " + treatment;
    return collapseBlanks(name);
}

bool designationMissing(const std::string& designation) {
    return designation.find_first_not_of(' ') == std::string::npos;
}

CustomMaterialStart customMaterialStart(const std::string& material) {
    CustomMaterialStart start;
    start.designation = material.substr(0, material.find(';'));
    const size_t sign = start.designation.find(kPlusMinus);
    if (sign != std::string::npos) {
        // The sign can take more than one byte, so the cut uses its length. "Steel ±0.1;x" gives
        // "Steel " and "0.1"; the blank left behind merges with the one composeMaterialName adds.
        start.tolerance = start.designation.substr(sign + std::string(kPlusMinus).size());
        start.designation.erase(sign);
    }
    return start;
}

std::string fixedWeightStart(const std::string& material) {
    const std::string designation = material.substr(0, material.find(';'));
    return designation == "None" ? "Material combination" : designation;
}

CheckedDensity checkCustomDensity(const std::string& text) {
    CheckedDensity result;
    // The text is filled in for refused input too, so a caller has to look at check before using
    // it.
    result.text = commaToPoint(text);
    const std::optional<double> value = readNumber(result.text);
    if (!value)
        result.check = DensityCheck::Invalid;
    else if (*value == 0)
        result.check = DensityCheck::Zero;
    else
        result.check = DensityCheck::Valid;
    return result;
}

std::optional<double> readFixedWeight(const std::string& text) {
    const std::optional<double> value = readNumber(text);
    // Written as a negated "greater than" so that a NaN, which fails every comparison, is refused
    // along with zero and negative numbers.
    if (!value || !(*value > 0)) return std::nullopt;
    return value;
}

namespace {

bool isDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string itself(char32_t c) {
    return std::string(1, char(c));
}

}  // namespace

std::string pointNumberKey(char32_t typed) {
    if (typed == ',') return ".";
    if (isDigit(typed) || typed == '.') return itself(typed);
    return {};
}

std::string decimalNumberKey(char32_t typed) {
    if (isDigit(typed) || typed == '.' || typed == ',') return itself(typed);
    return {};
}

std::string listTextKey(char32_t typed) {
    if (isLetter(typed) || isDigit(typed) || typed == ' ' || typed == '+' || typed == '-')
        return itself(typed);
    return {};
}

std::string materialTextKey(char32_t typed) {
    return MyFunctions::RefusesSeparator(';')(typed);
}

}  // namespace substro
