#pragma once
// Strandveil's options in its tool key: the kinds of auxiliary geometry its macro hides, and the
// finer options of the More form.

#include <array>
#include <string>

#include "tooldialog/parameters.h"

namespace strandveil {

// The ten element types, in the order of the main form.
enum Type { Point, Line, Plane, Surface, Sketch, Output2D, Constraint, Text, WireFeatures, Axis };
inline constexpr int kTypeCount = 10;

struct TypeInfo {
    const char* name;     // value and check box name
    const char* caption;  // check box caption
    bool byDefault;
};
inline constexpr std::array<TypeInfo, kTypeCount> kTypes = {{
    {"CBPoint", "Point", true},
    {"CBLine", "Line, Curve, Spline, Helix...", true},
    {"CBPlane", "Plane", true},
    {"CBSurface", "Surface + Plane", false},
    {"CBSketch", "Sketch", true},
    {"CB2DOutput", "2D-Output (Sketch)", true},
    {"CBConstraint", "Constraint", true},
    {"CBText", "Text + Annotation + Tolerance (3D)", true},
    {"CBWireFeatures", "Wireframe features (Pelnor-COG)", true},
    {"CBAxis", "Axis", true},
}};

struct Options {
    std::array<bool, kTypeCount> types{};
    bool except = false;       // spare one geometrical set
    std::string exceptGeoSet;  // its name (LabelExceptGeo)
    bool inWork = false;       // PartBody in work afterwards

    Options() {
        for (int i = 0; i < kTypeCount; ++i)
            types[i] = kTypes[i].byDefault;
    }
    bool anyTypeTicked() const;
};

// Surfaces are hidden together with planes: with "Surface + Plane" ticked, "Plane" is ticked too
// and cannot be changed.
inline bool planeLocked(const Options& o) {
    return o.types[Surface];
}

inline constexpr const char* kNoTypeChosen = "Please check at least one feature type.";
inline constexpr const char* kExceptWithoutName =
    "Please enter a search string or uncheck the \"except\" option.";

tooldialog::ToolParameters parameters();

Options readOptions(const std::string& toolKey);
// Writes CBLine, CBPoint, CBPlane, CBText, CBWireFeatures, CBSketch, CBAxis, CBSurface,
// CBConstraint, CB2DOutput, CBExcept, CBInWork, LabelExceptGeo in this order (InstantStart is the
// base's).
void writeOptions(const std::string& toolKey, const Options& options);

}  // namespace strandveil
