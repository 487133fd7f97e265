/*
 * Produces an export folder with a nested record list, small side files and JPEG pictures. A pool
 * of part types is made first; then assemblies are written below one top product until the
 * requested count is reached, their types being invented on demand and reused. A child names its
 * parent by carrying the parent's full own name after "*IP". Row ids come from the current length
 * of the line list, so a record has to be appended as soon as it is built. The finished list then
 * decides which image keys get pictures.
 */
#include "bom/generator.h"

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "bom/text_file.h"
#include "platform/image.h"

namespace bom {
namespace {

// Shared by all uses of a part, so its rows repeat the same name, weight and hint. The weight is
// text because it may be "n/a" or use a decimal comma.
struct PartType {
    std::string name;   // own name
    std::string image;  // image key
    std::string weight;
    std::string hint = " ";
    bool mirrored = false;
};

// Describes the contents only; instance() writes them out again for each use, with a new ZID.
struct AssemblyType {
    std::string name;
    std::string image;
    std::vector<int> parts;       // indexes of part types, repeats allowed
    std::vector<int> assemblies;  // indexes of sub-assembly types
};

class Generator {
public:
    explicit Generator(const GeneratorOptions& options)
        : options_(options), random_(options.seed) {}

    std::vector<std::string> run() {
        // One part type for six records, so parts recur: 4000 records draw on 666 types. The
        // minimum of 8 keeps short lists varied.
        size_t partPool = std::max<size_t>(8, options_.records / 6);
        for (size_t i = 0; i < partPool; ++i)
            parts_.push_back(makePart(i));
        lines_.push_back("Generated BOM " + std::to_string(options_.records));
        std::string top = "Top.1[ZID1]";
        // Nothing follows "*IP" here, as the top product has no parent.
        lines_.push_back(record("top", 0, "", top + "*IP", "0", "", " ", true));
        // Sub-assemblies under the top until the record count is reached.
        while (lines_.size() <= options_.records)
            instance(pickAssembly(1), 1, top);
        // `repeat` is the total number of occurrences, so 700 adds 699 copies after the original.
        // The copies keep its row id.
        if (options_.repeat > 1 && options_.repeatLine < lines_.size()) {
            auto at = lines_.begin() + static_cast<long>(options_.repeatLine);
            lines_.insert(at + 1, options_.repeat - 1, *at);
        }
        // The last assembly may overshoot the count, and repeated lines push others back; cutting
        // here gives exactly `records` records.
        lines_.resize(options_.records + 1);
        return lines_;
    }

private:
    int uniform(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }

    // The customer id selects the number format: index 3 can give "1000000021+02" for velmora,
    // index 100 "03-100+2/1" for zephorn, and index 1234 "4001-234+A02" otherwise. The version is
    // drawn here, once for each part type, so all uses of a part agree on it.
    std::string partNumber(size_t i) {
        char buffer[64];
        if (options_.customerId == "velmora") {
            std::snprintf(buffer, sizeof buffer, "%010zu+%02d", 1000000000 + i * 7, uniform(1, 3));
        } else if (options_.customerId == "zephorn") {
            std::snprintf(buffer, sizeof buffer, "%02zu-%03zu+%d/%d", i % 97, i, uniform(1, 3),
                          uniform(0, 2));
        } else if (i % 23 == 5) {
            std::snprintf(buffer, sizeof buffer, "A%06zu+A01", i);  // no left/right variant
        } else {
            std::snprintf(buffer, sizeof buffer, "%04zu-%03zu+A%02d", 4000 + i / 1000, i % 1000,
                          uniform(1, 3));
        }
        return buffer;
    }

    PartType makePart(size_t i) {
        static const char* kNames[] = {"Bracket", "Bolt",   "Plate", "Cover",  "Gehäuse",
                                       "Shaft",   "Washer", "Clip",  "Spacer", "Rib"};
        PartType part;
        part.image = "p" + std::to_string(i);
        part.name = partNumber(i) + "+" + kNames[i % 10] + (i % 4 == 0 ? "+LH" : "+X");
        int grams = uniform(1, 250000);
        part.weight =
            std::to_string(grams / 100) + (chance(0.2) ? "," : ".") + std::to_string(grams % 100);
        if (chance(0.01)) part.weight = "n/a";
        // These draws are independent and later ones win: "n/a" can still become "0", and the
        // material hint can replace the missing parameter one.
        if (chance(0.02)) {
            part.weight = "0";
            if (chance(0.5)) part.hint = "#5> Missing Parameter";
        }
        if (chance(0.01)) part.hint = "#2> Material missing";
        part.mirrored = chance(0.1);
        return part;
    }

    // The reference into the map stays valid while the recursion adds pools for greater depths,
    // because std::map does not move its elements.
    int pickAssembly(int depth) {
        // A handful of assembly types per depth, each used many times.
        auto& pool = assemblyByDepth_[depth];
        // The first four requests at a depth each make a new type. After that about one in ten
        // does, and the others reuse one from the pool.
        if (pool.size() < 4 || chance(0.1)) {
            AssemblyType type;
            int id = static_cast<int>(assemblies_.size());
            type.name = "Asm" + std::to_string(id);
            type.image = "a" + std::to_string(id);
            int count = uniform(3, 12);
            for (int k = 0; k < count; ++k)
                type.parts.push_back(uniform(0, static_cast<int>(parts_.size()) - 1));
            // This limit ends the recursion; types made at maxDepth contain parts only.
            if (depth < options_.maxDepth) {
                int subs = uniform(0, 3);
                for (int k = 0; k < subs; ++k)
                    type.assemblies.push_back(pickAssembly(depth + 1));
            }
            assemblies_.push_back(type);
            pool.push_back(id);
            return id;
        }
        return pool[uniform(0, static_cast<int>(pool.size()) - 1)];
    }

    void instance(int typeIndex, int level, const std::string& parent) {
        // Checked once on entry, so an assembly that has started still writes all its parts. It
        // also lets the pending recursion run out quickly once the list is full.
        if (lines_.size() > options_.records) return;
        const AssemblyType type = assemblies_[typeIndex];
        int number = ++instanceCount_[typeIndex];
        // The first instance is "Asm0.1[ZID2]". The ZID is what makes an own name unique, so
        // children can refer to exactly this instance.
        std::string own =
            type.name + "." + std::to_string(number) + "[ZID" + std::to_string(++nextId_) + "]";
        lines_.push_back(record(type.image, level, "", own + "*IP" + parent, "0", "", " ", true));
        for (int p : type.parts) {
            const PartType& part = parts_[p];
            // Of several uses of a mirrorable part every second one is mirrored: four uses give
            // plain, mirrored, plain, mirrored. A single use stays plain.
            int uses = chance(0.3) ? uniform(2, 4) : 1;
            for (int u = 0; u < uses; ++u)
                lines_.push_back(record(part.image, level + 1, part.mirrored && u % 2 ? "X" : "",
                                        part.name + "*IP" + own, "", part.weight, part.hint,
                                        false));
        }
        // Depth first, after the assembly's own parts, so a parent's record comes before those of
        // its children.
        for (int sub : type.assemblies)
            instance(sub, level + 1, own);
    }

    std::string record(const std::string& image, int level, const std::string& mirror,
                       const std::string& name, const std::string& productWeight,
                       const std::string& partWeight, const std::string& hint, bool product) {
        // The id equals the index the record is about to take, which holds only if nothing else is
        // appended in between.
        std::string id = std::to_string(lines_.size());
        std::string tail = (product ? "[*P]" : "") + std::string("[ROW-ID") + id + "]";
        // Both optional tags contain semicolons, so the tail can span several fields and must come
        // last.
        if (chance(0.3)) tail += "[PosMatx1;0;0;0;1;0;0;0;1;" + id + ";0;0]";
        if (!product && chance(0.5)) tail += "[CompValue1.5;2;3;4]";
        return image + ";" + std::to_string(level) + ";1;" + mirror + ";" + name + ";" +
               (product ? productWeight : "") + ";" + (product ? "" : partWeight) + ";" +
               (product ? "" : "Steel") + ";" + (product ? "" : "0,00785") + ";" +
               (chance(0.3) ? "X" : "") + ";X;;" + hint + ";" + tail;
    }

    GeneratorOptions options_;
    std::mt19937 random_;
    std::vector<PartType> parts_;
    std::vector<AssemblyType> assemblies_;
    std::map<int, std::vector<int>> assemblyByDepth_;
    std::map<int, int> instanceCount_;
    // The top product uses ZID1 as fixed text; instances increment first and so begin at 2.
    int nextId_ = 1;
    std::vector<std::string> lines_;
};

}  // namespace

bool generateExportFolder(const std::filesystem::path& folder, const GeneratorOptions& options,
                          std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error) *error = "Cannot create \"" + folder.string() + "\": " + ec.message();
        return false;
    }
    Generator generator(options);
    std::vector<std::string> lines = generator.run();
    // The first failed write ends the chain, and files already written remain.
    if (!writeTextLines(folder / "Strukton.dat", lines, error) ||
        !writeTextLines(folder / "date.vzk", {" 01.12.2026 09:30:00"}, error) ||
        !writeTextLines(folder / "creator.vzk", {" generator"}, error) ||
        !writeFileAtomically(folder / "BOMNotLocked.vzk", "", error))
        return false;
    if (!options.customerId.empty() &&
        !writeFileAtomically(folder / "customerid.vzk", options.customerId, error))
        return false;
    // Pictures for the first image keys of the records, some of them mirrored variants
    // (then for further part keys when the records have too few).
    std::vector<std::string> order;
    // The set only detects duplicates; `order` keeps the keys as they first appear in the records.
    std::set<std::string> keys;
    // Starts at 1 because the heading has no image key.
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string key = lines[i].substr(0, lines[i].find(';'));
        if (keys.insert(key).second) order.push_back(key);
    }
    // Keys already present are skipped, and the growing index yields new ones until there are
    // enough.
    for (size_t i = 0; order.size() < options.pictures; ++i)
        if (keys.insert("p" + std::to_string(i)).second) order.push_back("p" + std::to_string(i));
    for (size_t written = 0; written < options.pictures; ++written) {
        const std::string& key = order[written];
        // The fourth key, then every seventh after it, gets its mirrored picture instead of the
        // plain one, not in addition.
        std::string name = key + (written % 7 == 3 ? "_M.jpg" : ".jpg");
        uint32_t color = 0xFF000000u | static_cast<uint32_t>((written * 2654435761u) & 0xFFFFFF);
        auto picture =
            platform::image::Image::filled(options.pictureWidth, options.pictureHeight, color);
        // A shaded part in the middle third, like a rendering, with some grain.
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width / 3; ++x) {
                // The shift leaves four bits, so the grain adds 0 to 15 and is the same on each
                // run.
                uint32_t grain =
                    (static_cast<uint32_t>(x * 7919 + y * 104729 + written) * 2654435761u) >> 28;
                // Capped at 255 because the value is shifted into single colour bytes below: x =
                // 120 and y = 60 already give 270 before the grain.
                uint32_t shade =
                    std::min<uint32_t>(255, static_cast<uint32_t>(x * 2 + y / 2) + grain);
                picture.pixel(x + picture.width / 3, y) =
                    0xFF000000u | (shade << 16) | (shade << 8) | (255 - shade);
            }
        if (!platform::image::writeJpeg(folder / name, picture, 85, error)) return false;
    }
    return true;
}

}  // namespace bom
