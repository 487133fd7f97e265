// bom_generate [--repeat N[@LINE]] FOLDER RECORDS [PICTURES] [CUSTOMERID] [SEED]: writes a
// synthetic export folder; with --repeat, record line LINE (default 2) stands N times in a row.
// bom_generate --compare-pair FOLDER ROWS [SEED]: writes FOLDER/old/forcompare.dat and
// FOLDER/new/forcompare.dat, two versions of one BOM (5% of the parts changed, 1% added and 1%
// removed).
// bom_generate --family FOLDER MEMBERS ROWS [PICTURES] [SEED]: writes FOLDER/M1.bom ..
// FOLDER/M<MEMBERS>.bom, saved BOMs of one product family (70% of the parts shared).
#include <cstdio>
#include <cstring>
#include <string>

#include "bom/compare_pair.h"
#include "bom/family_members.h"
#include "bom/generator.h"

namespace {

int comparePair(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bom_generate --compare-pair FOLDER ROWS [SEED]\n");
        return 2;
    }
    bom::ComparePairOptions options;
    try {
        options.rows = std::stoul(argv[3]);
        if (argc > 4) options.seed = static_cast<unsigned>(std::stoul(argv[4]));
    } catch (const std::exception&) {
        std::fprintf(stderr, "bom_generate: ROWS and SEED must be numbers\n");
        return 2;
    }
    std::string error;
    if (!bom::writeComparePair(argv[2], bom::generateComparePair(options), &error)) {
        std::fprintf(stderr, "bom_generate: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int family(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: bom_generate --family FOLDER MEMBERS ROWS [PICTURES] [SEED]\n");
        return 2;
    }
    bom::FamilyMembersOptions options;
    try {
        options.members = std::stoul(argv[3]);
        options.rows = std::stoul(argv[4]);
        if (argc > 5) options.pictures = std::stoul(argv[5]);
        if (argc > 6) options.seed = static_cast<unsigned>(std::stoul(argv[6]));
    } catch (const std::exception&) {
        std::fprintf(stderr, "bom_generate: MEMBERS, ROWS, PICTURES and SEED must be numbers\n");
        return 2;
    }
    std::string error;
    if (!bom::writeFamilyMembers(argv[2], options, &error)) {
        std::fprintf(stderr, "bom_generate: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--compare-pair") return comparePair(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--family") return family(argc, argv);
    bom::GeneratorOptions options;
    const char* repeat = nullptr;
    if (argc > 2 && std::strcmp(argv[1], "--repeat") == 0) {
        repeat = argv[2];
        argc -= 2;
        argv += 2;
    }
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: bom_generate [--repeat N[@LINE]] FOLDER RECORDS [PICTURES] "
                     "[CUSTOMERID] [SEED]\n");
        return 2;
    }
    try {
        if (repeat) {
            std::string text = repeat;
            size_t at = text.find('@');
            options.repeat = std::stoul(text.substr(0, at));
            if (at != std::string::npos) options.repeatLine = std::stoul(text.substr(at + 1));
        }
        options.records = std::stoul(argv[2]);
        if (argc > 3) options.pictures = std::stoul(argv[3]);
        if (argc > 4) options.customerId = argv[4];
        if (argc > 5) options.seed = static_cast<unsigned>(std::stoul(argv[5]));
    } catch (const std::exception&) {
        std::fprintf(stderr, "bom_generate: N, LINE, RECORDS, PICTURES and SEED must be numbers\n");
        return 2;
    }
    std::string error;
    if (!bom::generateExportFolder(argv[1], options, &error)) {
        std::fprintf(stderr, "bom_generate: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
