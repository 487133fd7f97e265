// bom_generate FOLDER RECORDS [PICTURES] [CUSTOMERID] [SEED]: writes a synthetic export folder.
#include <cstdio>
#include <string>

#include "bom/generator.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bom_generate FOLDER RECORDS [PICTURES] [CUSTOMERID] [SEED]\n");
        return 2;
    }
    bom::GeneratorOptions options;
    try {
        options.records = std::stoul(argv[2]);
        if (argc > 3) options.pictures = std::stoul(argv[3]);
        if (argc > 4) options.customerId = argv[4];
        if (argc > 5) options.seed = static_cast<unsigned>(std::stoul(argv[5]));
    } catch (const std::exception&) {
        std::fprintf(stderr, "bom_generate: RECORDS, PICTURES and SEED must be numbers\n");
        return 2;
    }
    std::string error;
    if (!bom::generateExportFolder(argv[1], options, &error)) {
        std::fprintf(stderr, "bom_generate: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
