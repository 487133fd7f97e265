/*
 * Checks a socket path wrapper against real Unix sockets in a scratch folder: paths that fit a
 * socket address, folders too deep for one, and paths that cannot be reached. The helper binds
 * through one object and connects through a second, so a shallow and a deep folder go through the
 * same steps.
 */
#include "platform/socket_path.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "platform/unique_fd.h"
#include "testing/scratch.h"

namespace fs = std::filesystem;
using platform::SocketPath;
using platform::UniqueFd;

namespace {

// Binds a socket at the path and connects to it; the socket file is then in its folder.
void expectBindsAndConnects(const fs::path& socket) {
    SCOPED_TRACE(socket.string());
    UniqueFd listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    {
        // This object ends with the block, before the file check and the connect, so neither can
        // lean on it: the second object has to reach the socket by itself.
        const SocketPath path(socket);
        sockaddr_un address{};
        ASSERT_TRUE(path.address(address));
        ASSERT_EQ(::bind(listening.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listening.fd(), 1), 0);
    }
    EXPECT_TRUE(fs::is_socket(socket));
    const SocketPath path(socket);
    sockaddr_un address{};
    ASSERT_TRUE(path.address(address));
    UniqueFd client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_EQ(::connect(client.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
}

}  // namespace

TEST(SocketPath, ASocketInAFolderOfAnyDepthIsReached) {
    testing_support::Scratch scratch;
    expectBindsAndConnects(scratch.path("s"));
    // Deeper than a socket address can name.
    const fs::path deep = scratch.path(std::string(120, 'd') + "/" + std::string(60, 'e'));
    fs::create_directories(deep);
    expectBindsAndConnects(deep / "CATIA.Application");
}

TEST(SocketPath, ShortPathsStayAndUnreachableOnesAreEmpty) {
    testing_support::Scratch scratch;
    const fs::path shortPath = "/tmp/s";
    EXPECT_EQ(SocketPath(shortPath).path(), shortPath.string());
    const fs::path deep = scratch.path(std::string(120, 'd'));
    EXPECT_EQ(SocketPath(deep / "missing" / "s").path(), "");  // its folder is not there
    fs::create_directories(deep);
    // Linux leaves 108 bytes for the path in sockaddr_un, so a name of 120 characters cannot fit,
    // whatever folder it is in.
    EXPECT_EQ(SocketPath(deep / std::string(120, 'n')).path(), "");  // the name alone is too long
    sockaddr_un address{};
    EXPECT_FALSE(SocketPath(deep / std::string(120, 'n')).address(address));
}
