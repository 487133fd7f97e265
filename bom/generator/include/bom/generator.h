#pragma once
// Synthetic export folders for tests and benchmarks: a multi-level product structure with
// sub-assemblies used several times, parts repeated across assemblies, mirrored parts, hints,
// "n/a" and "," weights, the markers of the export and small pictures.

#include <filesystem>
#include <string>

namespace bom {

struct GeneratorOptions {
    size_t records = 1000;  // records of the export file (the BOM name line not counted)
    size_t pictures = 0;    // JPEG pictures written for the first image keys
    int pictureWidth = 320;
    int pictureHeight = 240;
    std::string customerId;  // "velmora", "zephorn", "taldor"; empty: no customerid.vzk
    unsigned seed = 1;
    int maxDepth = 5;
    // Record line `repeatLine` (from 1 on) written `repeat` times in a row, as an export does
    // that lists one instance again and again; the record count stays `records`.
    size_t repeat = 1;
    size_t repeatLine = 2;
};

// Writes Strukton.dat, date.vzk, creator.vzk, customerid.vzk (when given), BOMNotLocked.vzk and
// the pictures into `folder` (created when missing). False with the reason in *error.
bool generateExportFolder(const std::filesystem::path& folder, const GeneratorOptions& options,
                          std::string* error);

}  // namespace bom

#include <map>
#include <set>

namespace bom {

// A second version of a generated export folder (default part-number rules): the same product
// with chosen changes to some of its parts, each part changed in every record of it. Parts with
// mirrored instances are left as they are.
struct SecondVersionOptions {
    size_t quantity = 0;   // parts with one more instance
    size_t material = 0;   // parts in another material
    size_t compValue = 0;  // parts with other compare values (only parts that have them)
    size_t version = 0;    // parts in another version (the name behind the part number)
    size_t added = 0;      // new parts
    size_t removed = 0;    // parts left out
    size_t doubled = 0;    // parts with a second version beside the first (the number doubled)
    bool decimalCommas = false;  // weights and densities written with decimal commas
    unsigned seed = 2;
    std::string date = " 02.12.2026 09:30:00";
};

// What the second version changed, by part number.
struct SecondVersionChanges {
    std::map<std::string, std::string> marks;  // the marks the part's compare row must show
    std::set<std::string> added, removed, doubled;
};

// Writes the second version of the export folder `from` into `to` (the other files copied).
bool generateSecondVersion(const std::filesystem::path& from, const std::filesystem::path& to,
                           const SecondVersionOptions& options, SecondVersionChanges* changes,
                           std::string* error);

}  // namespace bom
