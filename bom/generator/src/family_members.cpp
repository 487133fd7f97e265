/*
 * Writes packed member files whose part lists overlap by a configurable fraction. Each member is
 * first laid out as a folder with its list, date, image names and thumbnails, then packed into a
 * container, after which the folder is removed. Shared parts are computed from their index alone,
 * so members agree on them without passing any data around; the remaining parts carry the member's
 * number. Only the quantities are random, with a seed of their own for each member.
 */
#include "bom/family_members.h"

#include <cstdio>
#include <random>
#include <vector>

#include "bom/container.h"
#include "bom/text_file.h"
#include "bom/thumbnails.h"

namespace bom {
namespace fs = std::filesystem;
namespace {

struct Part {
    std::string image, mirror, name;
    bool product = false;
};

// Part `i` of the shared pool (member 0) or of one member's own parts. Every twentieth
// is a product, every fiftieth has no part number.
Part makePart(size_t member, size_t i) {
    static const char* kTitles[] = {"Bracket", "Bolt", "Plate",  "Cover",  "Gehäuse",
                                    "Shaft",   "Clip", "Spacer", "Washer", "Rib"};
    Part part;
    char number[48];
    // Member 0 stands for the shared pool, which is why real members count from 1. Pool part 12 is
    // "4012-00012", and part 12 of member 3 is "M03-00012".
    if (member == 0)
        std::snprintf(number, sizeof number, "%04zu-%05zu", 4000 + i % 97, i);
    else
        std::snprintf(number, sizeof number, "M%02zu-%05zu", member, i);
    // The prefixes keep image keys apart: "s12" in the pool, "m3_12" for member 3.
    part.image = (member == 0 ? "s" : "m" + std::to_string(member) + "_") + std::to_string(i);
    part.product = i % 20 == 7;
    // The product test cannot hold here as well: these indexes end in 3 and those of products in
    // 7.
    if (i % 50 == 13)
        part.name = std::string("Norm part ") + number;
    else if (part.product)
        part.name = std::string(number) + "+A01+Assembly " + std::to_string(i) + "+X";
    else
        part.name =
            std::string(number) + "+A0" + std::to_string(1 + i % 3) + "+" + kTitles[i % 10] + "+X";
    return part;
}

// Weights and material are the same for all parts, so a part found in two members differs there
// only in row id and quantity.
std::string compareLine(const Part& part, size_t rowId, int quantity) {
    const std::string tail =
        (part.product ? "[*P]" : "") + std::string("[ROW-ID") + std::to_string(rowId) + "]";
    return part.image + ";;" + std::to_string(quantity) + ";" + part.mirror + ";" + part.name +
           ";" + (part.product ? "1250.5" : "") + ";" + (part.product ? "" : "12.5") + ";" +
           (part.product ? "" : "Steel") + ";" + (part.product ? "" : "0.00785") + ";;X;; ;" +
           tail + ";";
}

}  // namespace

bool writeFamilyMemberFolder(const fs::path& folder, size_t member,
                             const FamilyMembersOptions& options, std::string* error) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        if (error) *error = "Cannot create \"" + folder.string() + "\": " + ec.message();
        return false;
    }
    // Adding the member gives each its own sequence, so one member can be regenerated alone with
    // the same quantities.
    std::mt19937 random(options.seed * 7919u + static_cast<unsigned>(member));
    auto quantity = [&] { return std::uniform_int_distribution<int>(1, 4)(random); };
    // The top product takes one row. The test keeps 0 rows from wrapping around to a huge unsigned
    // count.
    const size_t parts = options.rows > 1 ? options.rows - 1 : 0;
    // The fraction is cut off: 100 rows leave 99 parts, and a share of 0.5 makes 49 of them shared
    // and 50 the member's own.
    const size_t shared = static_cast<size_t>(static_cast<double>(parts) * options.shared);

    std::vector<Part> chosen;
    chosen.reserve(parts);
    for (size_t i = 0; i < shared; ++i) {
        // The part after every tenth, and the one after each product, is the mirrored variant
        // of the one before it: same number and name.
        if (i % 10 == 1 || i % 20 == 8) {
            // The variant takes the place of pool part `i`: at i = 8 the list gets product 7
            // again, mirrored, and pool part 8 appears in no member.
            Part mirrored = makePart(0, i - 1);
            mirrored.mirror = "X";
            chosen.push_back(mirrored);
        } else {
            chosen.push_back(makePart(0, i));
        }
    }
    // Own parts count from 0 again and fill the list to exactly `parts`; none of them is mirrored.
    for (size_t i = 0; chosen.size() < parts; ++i)
        chosen.push_back(makePart(member, i));

    std::vector<std::string> lines;
    lines.reserve(parts + 1);
    Part top;
    top.image = "top" + std::to_string(member);
    top.name = "F" + std::to_string(member) + "-00000+A01+Machine " + std::to_string(member) + "+X";
    top.product = true;
    // The top product has row id 1, so the parts below start at 2.
    lines.push_back(compareLine(top, 1, 1));
    for (size_t i = 0; i < chosen.size(); ++i)
        lines.push_back(compareLine(chosen[i], i + 2, quantity()));

    // Thumbnails of the first parts (most of them shared) and of the top product.
    std::vector<std::string> names{top.image + ".jpg"};
    std::vector<platform::image::Image> thumbnails{
        platform::image::Image::filled(kThumbWidth, kThumbHeight, 0xFF204080u)};
    // `names` already holds the top product, which counts towards `pictures` and is written even
    // when that is 0. Names and thumbnails must be appended together, as they correspond by
    // position.
    for (size_t i = 0; names.size() < options.pictures && i < chosen.size(); ++i) {
        const Part& part = chosen[i];
        std::string name = part.image + (part.mirror == "X" ? "_M.jpg" : ".jpg");
        names.push_back(name);
        // Hashing the name gives a shared part the same colour in each member. The OR sets the top
        // byte, making the pixels opaque.
        uint32_t colour = 0xFF000000u | static_cast<uint32_t>(std::hash<std::string>()(name));
        thumbnails.push_back(platform::image::Image::filled(kThumbWidth, kThumbHeight, colour));
    }
    char date[32];
    // The day stays between 1 and 28, valid in any month: member 3 gives 04, member 28 gives 01.
    std::snprintf(date, sizeof date, " %02zu.12.2026 09:30:00", 1 + member % 28);
    // Stops at the first failure and leaves the files written so far.
    if (!writeTextLines(folder / files::kForCompare, lines, error) ||
        !writeTextLines(folder / files::kDate, {date}, error) ||
        !writeTextLines(folder / files::kVersionMismatch, {"false"}, error) ||
        !writeTextLines(folder / files::kImageNames, names, error) ||
        !writeThumbnailCache(folder / files::kImageCache, thumbnails, error))
        return false;
    // Without a customer id no such file is written, and that counts as success.
    return options.customerId.empty() ||
           writeFileAtomically(folder / files::kCustomerId, options.customerId, error);
}

bool writeFamilyMembers(const fs::path& folder, const FamilyMembersOptions& options,
                        std::string* error) {
    const std::string password = options.password.empty() ? containerPassword() : options.password;
    for (size_t member = 1; member <= options.members; ++member) {
        const fs::path unpacked = folder / ("member" + std::to_string(member));
        // A failure ends the run with this member's folder still in place and earlier containers
        // kept.
        if (!writeFamilyMemberFolder(unpacked, member, options, error) ||
            !packContainer(unpacked, folder / ("M" + std::to_string(member) + ".bom"), password, {},
                           error))
            return false;
        std::error_code ec;
        // The outcome of the cleanup is ignored, since the container is already written.
        fs::remove_all(unpacked, ec);
    }
    return true;
}

}  // namespace bom
