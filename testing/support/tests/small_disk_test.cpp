// The small file system fills as a disk does: a write beyond its room fails with ENOSPC, also in a
// program the test starts.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/scratch.h"
#include "testing/small_disk.h"

using testing_support::Scratch;
using testing_support::SmallDisk;

TEST(SmallDisk, AWriteBeyondItsRoomFailsAsOnAFullDisk) {
    Scratch scratch;
    SmallDisk disk(scratch.path("disk"), 64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();

    disk.fill(1024);
    FILE* file = std::fopen((disk.folder() / "big").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string block(8192, 'x');
    const size_t written = std::fwrite(block.data(), 1, block.size(), file);
    const int flushed = std::fflush(file);
    const int error = errno;
    std::fclose(file);
    EXPECT_TRUE(written < block.size() || flushed != 0);
    EXPECT_EQ(error, ENOSPC);

    // A child process sees the same mount.
    const std::string command =
        "head -c 8192 /dev/zero > '" + (disk.folder() / "child").string() + "' 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
}
