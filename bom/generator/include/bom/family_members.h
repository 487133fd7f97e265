#pragma once
// Saved BOM containers that belong to one product family, for the family BOM's tests and
// benchmark: single-level compare files that share most of their parts (with other quantities),
// each with parts of its own, mirrored and plain variants of one part number, products, parts
// without a part number, and a thumbnail cache.

#include <filesystem>
#include <string>

namespace bom {

struct FamilyMembersOptions {
    size_t members = 10;
    size_t rows = 5000;      // compare lines of each member, the top product included
    double shared = 0.7;     // share of a member's parts that every member has
    size_t pictures = 100;   // thumbnails in each member's cache
    std::string customerId;  // written to customerid.vzk when not empty
    std::string password;    // of the containers; empty: the container password setting
    unsigned seed = 1;
};

// The unpacked BOM folder of member `member` (from 1): forcompare.dat, date.vzk,
// versionmissmatch.vzk ("false"), ImageListe.txt and ImageListe.img.
bool writeFamilyMemberFolder(const std::filesystem::path& folder, size_t member,
                             const FamilyMembersOptions& options, std::string* error);

// "M1.bom" .. "M<members>.bom" in `folder`, each packed from its member folder.
bool writeFamilyMembers(const std::filesystem::path& folder, const FamilyMembersOptions& options,
                        std::string* error);

}  // namespace bom
