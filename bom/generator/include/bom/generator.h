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
