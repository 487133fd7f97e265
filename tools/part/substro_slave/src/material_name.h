#pragma once
// The material name a body receives, composed by the designation, custom material and fixed
// weight dialogs: designation, tolerance and treatment, with one blank between words.

#include <optional>
#include <string>
#include <vector>

namespace substro {

inline constexpr const char* kPlusMinus = "\u00B1";  // ±

// The sign choices, and the tolerance choices offered (the box also takes typed values).
std::vector<std::string> signChoices();
std::vector<std::string> toleranceChoices();

// Every run of blanks reduced to one blank.
std::string collapseBlanks(const std::string& text);

// designation, then " " sign tolerance when the tolerance is not "0", then " - " treatment when
// one is given; runs of blanks reduced to one.
std::string composeMaterialName(const std::string& designation, const std::string& sign,
                                const std::string& tolerance, const std::string& treatment);

// True when the designation holds nothing but blanks: the dialogs refuse it.
bool designationMissing(const std::string& designation);

// The fields the custom material dialog starts with for a body's material: the text up to its
// first ";", split at its first "±" into designation and tolerance ("0" without one).
struct CustomMaterialStart {
    std::string designation;
    std::string tolerance = "0";
    bool operator==(const CustomMaterialStart&) const = default;
};
CustomMaterialStart customMaterialStart(const std::string& material);

// The designation the fixed weight dialog proposes: the material up to its first ";", or
// "Material combination" for "None".
std::string fixedWeightStart(const std::string& material);

// A custom density: "." and "," taken as decimal point. The text with "." when it is a number
// other than 0.
enum class DensityCheck { Valid, Invalid, Zero };
struct CheckedDensity {
    DensityCheck check = DensityCheck::Invalid;
    std::string text;
};
CheckedDensity checkCustomDensity(const std::string& text);

// A fixed weight in g: a number above zero, else nullopt.
std::optional<double> readFixedWeight(const std::string& text);

// The key rules of the dialogs' fields (MyFunctions::KeyRule): the text the field takes for a
// character the user enters, empty when it refuses it.
// Tolerances and list densities: digits and "."; a "," becomes ".".
std::string pointNumberKey(char32_t typed);
// Fixed weights and custom densities: digits, "," and ".".
std::string decimalNumberKey(char32_t typed);
// Group, designation and remark of a list line: letters A-Z and a-z, digits, blank, "+", "-".
std::string listTextKey(char32_t typed);
// Designations and treatments, which end up in a field of the hand-back file: anything but ";".
std::string materialTextKey(char32_t typed);

}  // namespace substro
