/*
 * Picks the folder for test output from environment variables, an empty one counting as unset, and
 * creates it.
 */
#include "testing/artefacts.h"

#include <cstdlib>

namespace testing_support {

std::filesystem::path artefactFolder() {
    std::filesystem::path folder;
    if (const char* chosen = std::getenv("TESSA_ARTEFACTS"); chosen && *chosen)
        folder = chosen;
    else if (const char* build = std::getenv("TESSA_TEST_BINARY_DIR"); build && *build)
        folder = std::filesystem::path(build) / "artefacts";
    else
        folder = std::filesystem::current_path() / "artefacts";
    if (const char* sub = std::getenv("TESSA_ARTEFACTS_SUBFOLDER"); sub && *sub) folder /= sub;
    // Values a and b give folder/a/b; an absolute value would replace the whole path built so far.
    if (const char* setup = std::getenv("TESSA_SCREEN_SETUP"); setup && *setup) folder /= setup;
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace testing_support
