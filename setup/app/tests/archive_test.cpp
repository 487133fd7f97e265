// The archive TessaSetup carries holds the staged install as it is, programs runnable.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/zip.h"

namespace fs = std::filesystem;

// Reduces both sides to maps from name to executable flag, so entry order is irrelevant, while a
// missing, extra or differently flagged file fails.
TEST(CarriedArchive, HoldsTheStagedInstall) {
    const fs::path stage = SETUP_STAGE;
    std::map<std::string, bool> staged;  // name -> executable
    // Names are taken relative to the stage with forward slashes, such as "Tools/Eraseafter", to
    // match the archive's entries.
    for (const auto& entry : fs::recursive_directory_iterator(stage))
        if (entry.is_regular_file())
            staged[fs::relative(entry.path(), stage).generic_string()] =
                (fs::status(entry.path()).permissions() & fs::perms::owner_exec) != fs::perms::none;
    std::vector<platform::zip::ListedEntry> listed;
    std::string error;
    ASSERT_TRUE(platform::zip::listArchive(SETUP_ARCHIVE, listed, &error)) << error;
    std::map<std::string, bool> carried;
    for (const auto& entry : listed)
        carried[entry.name] = entry.executable;
    EXPECT_EQ(carried, staged);
    // Two empty maps would compare equal; these named files rule that out.
    EXPECT_TRUE(carried.count("icon.ico"));
    // A missing name yields false here, so absence fails too; the lookup may insert, hence after
    // the comparison.
    EXPECT_TRUE(carried["Tools/Eraseafter"]);
}
