/*
 * Tests reading and opening of regular files against real folders, FIFOs, devices, sockets and
 * oversized files in a scratch folder. Reads go through readWithDeadline, so a reader that blocks
 * is reported as a failure. The remaining tests cover opening for writing and the wording of
 * sizes.
 */
#include "platform/regular_file.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>

#include "platform/socket_path.h"
#include "testing/scratch.h"

namespace fs = std::filesystem;
using testing_support::Scratch;

namespace {

// 1 MiB, which the expected reasons below spell out.
constexpr uint64_t kBound = 1 << 20;

// Reads the file with a deadline: a read that waits for a FIFO's writer is released by opening
// the writing end, so the test fails instead of hanging.
struct Outcome {
    bool read = false;
    std::string bytes;
    std::string reason;
    // The errno value after a failed read, 0 after a successful one.
    int error = 0;
};
Outcome readWithDeadline(const fs::path& file, uint64_t bound) {
    // std::launch::async forces a thread of its own. A deferred call would not start before get(),
    // and wait_for could not time it.
    auto pending = std::async(std::launch::async, [file, bound] {
        Outcome outcome;
        outcome.read = platform::readRegularFile(file, bound, outcome.bytes, &outcome.reason);
        // errno belongs to the thread, so it has to be picked up here, not after get().
        outcome.error = outcome.read ? 0 : errno;
        return outcome;
    });
    if (pending.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << file << " held the reader up";
        ::close(::open(file.c_str(), O_WRONLY | O_NONBLOCK));
    }
    // get() waits without limit, which is why a blocked reader must be released first.
    return pending.get();
}

}  // namespace

TEST(RegularFile, ReadsARegularFileUpToItsBound) {
    Scratch scratch;
    const std::string atBound(kBound, 'x');
    // The length 6 keeps the trailing NUL in the string. The line ends and the byte FF must come
    // back unchanged, and a file of exactly kBound bytes is still accepted.
    for (const std::string& content : {std::string(), std::string("a\r\nb\xFF\x00", 6), atBound}) {
        const fs::path file = scratch.write("list.dat", content);
        const Outcome outcome = readWithDeadline(file, kBound);
        EXPECT_TRUE(outcome.read) << outcome.reason;
        EXPECT_EQ(outcome.bytes, content);
    }
    // Through a link, too: the link's target is what is read.
    fs::create_symlink(scratch.path("list.dat"), scratch.path("link.dat"));
    // list.dat was rewritten in each turn of the loop, so it now holds the last content, atBound.
    EXPECT_EQ(readWithDeadline(scratch.path("link.dat"), kBound).bytes, atBound);
}

TEST(RegularFile, RefusesWhatIsNoFileOfItsKindWithoutWaiting) {
    Scratch scratch;
    fs::create_directories(scratch.path("folder"));
    ASSERT_EQ(::mkfifo(scratch.path("fifo").c_str(), 0600), 0);
    // Devices such as this one never reach an end of file, so they have to be refused by kind
    // before any read.
    fs::create_symlink("/dev/zero", scratch.path("zero.dat"));
    fs::create_symlink("/dev/urandom", scratch.path("random.dat"));
    // Sparse: the size is there, the blocks are not.
    scratch.write("huge.dat", "");
    // Refused from the size alone, without reading 64 GiB.
    fs::resize_file(scratch.path("huge.dat"), uint64_t(64) << 30);
    // One byte over the bound would be rounded to "1 MiB", so the expected reason gives the exact
    // count.
    scratch.write("over.dat", std::string(kBound + 1, 'x'));
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const SocketPath socketPath(scratch.path("socket"));
    sockaddr_un address{};
    ASSERT_TRUE(socketPath.address(address));
    // Binding creates the socket's entry in the folder; nobody needs to listen for the test.
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        const char* name;
        std::string reason;
        int error;
    } cases[] = {
        {"folder", "it is a folder, not a file", EISDIR},
        {"fifo", "it is a FIFO, not a file", EINVAL},
        {"zero.dat", "it is a device, not a file", EINVAL},
        {"random.dat", "it is a device, not a file", EINVAL},
        {"socket", "it is a socket, not a file", EINVAL},
        {"huge.dat", "it holds 64 GiB, more than the 1 MiB a file of its kind can hold", EFBIG},
        {"over.dat", "it holds 1048577 bytes, more than the 1 MiB a file of its kind can hold",
         EFBIG},
        {"missing.dat", std::strerror(ENOENT), ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = readWithDeadline(scratch.path(c.name), kBound);
        // Each refusal must leave no bytes, a reason and a matching errno.
        EXPECT_FALSE(outcome.read);
        EXPECT_TRUE(outcome.bytes.empty());
        EXPECT_EQ(outcome.reason, c.reason);
        EXPECT_EQ(outcome.error, c.error);
    }
    ::close(listening);
}

TEST(RegularFile, OpensForWritingOnlyAFile) {
    Scratch scratch;
    fs::create_directories(scratch.path("folder"));
    ASSERT_EQ(::mkfifo(scratch.path("fifo").c_str(), 0600), 0);
    std::string reason;
    // Opening a folder for writing already fails in open(), so this reason comes from the stat()
    // made afterwards.
    EXPECT_LT(platform::openRegularFile(scratch.path("folder"), kBound, &reason, O_RDWR).fd(), 0);
    EXPECT_EQ(reason, "it is a folder, not a file");
    // A FIFO opened for both reading and writing does open on Linux, so here the check on the
    // descriptor refuses it.
    EXPECT_LT(platform::openRegularFile(scratch.path("fifo"), kBound, &reason, O_RDWR).fd(), 0);
    EXPECT_EQ(reason, "it is a FIFO, not a file");

    const fs::path file = scratch.write("list.dat", "1");
    platform::UniqueFd fd = platform::openRegularFile(file, kBound, &reason, O_RDWR);
    ASSERT_GE(fd.fd(), 0) << reason;
    // Writing through the descriptor shows that the access mode was passed on to open().
    EXPECT_EQ(::pwrite(fd.fd(), "2", 1, 0), 1);
    // Reads and writes block again as usual, and the descriptor does not reach started programs.
    EXPECT_EQ(::fcntl(fd.fd(), F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fd.fd(), F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(Scratch::read(file), "2");
}

// The rows cover the singular, the last count given in bytes, a decimal that is kept, ".0"
// dropped, and sizes one byte above a round number, which are rounded down.
TEST(RegularFile, ByteCountsForMessages) {
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {1, "1 byte"},
        {1023, "1023 bytes"},
        {64 << 20, "64 MiB"},
        {uint64_t(5) << 29, "2.5 GiB"},
        {uint64_t(4) << 30, "4 GiB"},
        {(uint64_t(300) << 20) + 1, "300 MiB"},
        {(uint64_t(1) << 20) + 1, "1 MiB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::byteCountText(c.bytes), c.text) << c.bytes;
}
