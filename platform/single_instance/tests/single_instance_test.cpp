#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <QDataStream>
#include <QIODevice>
#include <QStringList>

#include <cstddef>
#include <cstring>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/single_instance.h"
#include "testing/child.h"
#include "testing/scratch.h"
#include "testing/wait.h"

using testing_support::Child;
using testing_support::Scratch;
using testing_support::waitUntil;
using namespace std::chrono_literals;

namespace {

std::unique_ptr<Child> startHelper(const std::vector<std::string>& args) {
    return std::make_unique<Child>(INSTANCE_HELPER, args);
}

int waitExit(Child& child) {
    return child.wait(10s).value_or(-2);
}

// The log's lines, sorted: the processes write them in no fixed order.
std::vector<std::string> lines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    std::sort(out.begin(), out.end());
    return out;
}

size_t count(const std::vector<std::string>& list, const std::string& prefix) {
    return std::count_if(list.begin(), list.end(),
                         [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

std::string uniqueName(const char* what) {
    return testing_support::uniqueName(std::string("instance-test-") + what + "-");
}

// The first start, once it runs.
std::unique_ptr<Child> startRunningCopy(const std::string& name, const std::string& mode,
                                        const std::filesystem::path& log) {
    auto first = startHelper({name, mode, log.string()});
    EXPECT_TRUE(waitUntil([&] { return count(lines(log), "running") == 1; }));
    return first;
}

// Ends the running copy through a start that hands over "quit".
void quitRunningCopy(const std::string& name, const std::filesystem::path& log, Child& first) {
    EXPECT_EQ(waitExit(*startHelper({name, "1", log.string(), "quit"})), 0);
    EXPECT_EQ(waitExit(first), 0);
}

// The running copy's address, as any local program could reach it.
sockaddr_un socketAddress(const std::string& name, socklen_t& length) {
    const QByteArray socketName =
        platform::SingleInstance(QString::fromStdString(name), 1).serverName().toUtf8();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, socketName.constData(), size_t(socketName.size()));
    length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + socketName.size());
    return address;
}

int connectRaw(const std::string& name) {
    socklen_t length = 0;
    const sockaddr_un address = socketAddress(name, length);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void sendAll(int fd, const std::string& bytes) {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
}

// Up to `size` bytes, read until they are all in, the peer closes or the deadline passes.
std::string receive(int fd, size_t size, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string out;
    while (out.size() < size) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd entry{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&entry, 1, int(left.count())) <= 0) break;
        char buffer[256];
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, size - out.size()));
        if (got <= 0) break;
        out.append(buffer, size_t(got));
    }
    return out;
}

// The bytes a start hands over, written out by hand rather than through QDataStream, so that a
// change of them shows: they are what copies of other builds send and expect.
// For the command line "a", "ä": the message's size, the number of strings, and per string
// its size in bytes and its UTF-16 big-endian characters.
const std::string kWireMessage(
    "\0\0\0\x10"
    "\0\0\0\x02"
    "\0\0\0\x02\0a"
    "\0\0\0\x02\0\xE4",
    20);
// Mode 0 hands over an empty list.
const std::string kWireMessageModeZero("\0\0\0\x04\0\0\0\0", 8);

}  // namespace

// Eight simultaneous starts: exactly one becomes the running copy, seven hand over.
TEST(SingleInstance, SimultaneousStartsElectOneRunningCopy) {
    Scratch scratch;
    auto log = scratch.path("log.txt");
    const std::string name = uniqueName("race");
    std::vector<std::unique_ptr<Child>> helpers;
    for (int i = 0; i < 8; ++i)
        helpers.push_back(startHelper({name, "1", log.string(), "n" + std::to_string(i)}));
    waitUntil(
        [&] { return count(lines(log), "received") >= 7 && count(lines(log), "handed") >= 7; });
    auto all = lines(log);
    EXPECT_EQ(count(all, "running"), 1u);
    EXPECT_EQ(count(all, "handed"), 7u);
    EXPECT_EQ(count(all, "received n"), 7u);
    EXPECT_EQ(waitExit(*startHelper({name, "1", log.string(), "quit"})), 0);
    for (auto& helper : helpers)
        EXPECT_EQ(waitExit(*helper), 0);
}

TEST(SingleInstance, CommandLineReachesTheRunningCopyIntact) {
    Scratch scratch;
    auto log = scratch.path("log.txt");
    const std::string name = uniqueName("args");
    auto first = startRunningCopy(name, "1", log);
    auto second =
        startHelper({name, "1", log.string(), "file with space.txt", "--flag", "\xC3\xA4"});
    EXPECT_EQ(waitExit(*second), 0);
    ASSERT_TRUE(waitUntil([&] { return count(lines(log), "received") == 1; }));
    EXPECT_EQ(lines(log),
              (std::vector<std::string>{"handed", "received file with space.txt|--flag|\xC3\xA4",
                                        "running"}));
    quitRunningCopy(name, log, *first);
}

// Mode 0: the later start ends silently; the running copy only learns that it happened.
TEST(SingleInstance, ModeZeroHandsNothingOver) {
    Scratch scratch;
    auto log = scratch.path("log.txt");
    const std::string name = uniqueName("zero");
    auto first = startRunningCopy(name, "0", log);
    EXPECT_EQ(waitExit(*startHelper({name, "0", log.string(), "secret.txt"})), 0);
    ASSERT_TRUE(waitUntil([&] { return count(lines(log), "received") == 1; }));
    EXPECT_EQ(lines(log), (std::vector<std::string>{"handed", "received ", "running"}));
    first->stop();
    // A copy that died leaves nothing behind: the next start runs.
    auto next = startHelper({name, "0", log.string()});
    EXPECT_TRUE(waitUntil([&] { return count(lines(log), "running") == 2; }));
}

// Another user's process reaches the abstract socket's name, but the running copy does not take
// its command line.
TEST(SingleInstance, AnotherUsersHandOverIsRefused) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    Scratch scratch;
    auto log = scratch.path("log.txt");
    const std::string name = uniqueName("peer");
    auto first = startRunningCopy(name, "1", log);

    // The message a start hands over, written by a process that has become "nobody".
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out << QStringList{"intruder"};
    }
    QByteArray frame;
    {
        QDataStream out(&frame, QIODevice::WriteOnly);
        out << quint32(message.size());
    }
    frame += message;
    socklen_t length = 0;
    const sockaddr_un address = socketAddress(name, length);
    const pid_t intruder = ::fork();
    if (intruder == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) ::_exit(4);
        // The running copy may close before the whole frame is written: that, too, is a refusal.
        if (::send(fd, frame.constData(), size_t(frame.size()), MSG_NOSIGNAL) != frame.size())
            ::_exit(errno == EPIPE || errno == ECONNRESET ? 0 : 5);
        char answer[2];
        // Closed (or reset) without an answer.
        ::_exit(::read(fd, answer, sizeof answer) > 0 ? 6 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(intruder, &status, 0), intruder);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // A start of the same user afterwards is taken: whatever the intruder sent would be logged
    // by then.
    EXPECT_EQ(waitExit(*startHelper({name, "1", log.string(), "sentinel"})), 0);
    ASSERT_TRUE(waitUntil([&] { return count(lines(log), "received sentinel") == 1; }));
    EXPECT_EQ(count(lines(log), "received intruder"), 0u);
    quitRunningCopy(name, log, *first);
}

// A hand-over written byte by byte (as a copy of another build may send it) is taken whole and
// answered "OK".
TEST(SingleInstance, RunningCopyReadsTheWireFormatInParts) {
    Scratch scratch;
    auto log = scratch.path("log.txt");
    const std::string name = uniqueName("wire-in");
    auto first = startRunningCopy(name, "1", log);
    const int fd = connectRaw(name);
    ASSERT_GE(fd, 0);
    for (char byte : kWireMessage)
        sendAll(fd, std::string(1, byte));
    EXPECT_EQ(receive(fd, 2), "OK");
    ::close(fd);
    ASSERT_TRUE(waitUntil([&] { return count(lines(log), "received") == 1; }));
    EXPECT_EQ(count(lines(log), "received a|\xC3\xA4"), 1u);
    quitRunningCopy(name, log, *first);
}

// A later start writes exactly those bytes, in both modes, and ends once it reads "OK".
TEST(SingleInstance, LaterStartWritesTheWireFormat) {
    Scratch scratch;
    auto log = scratch.path("log.txt");
    const std::string name = uniqueName("wire-out");
    socklen_t length = 0;
    const sockaddr_un address = socketAddress(name, length);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    const struct {
        std::string mode;
        std::string expected;
    } cases[] = {{"1", kWireMessage}, {"0", kWireMessageModeZero}};
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + c.mode);
        auto later = startHelper({name, c.mode, log.string(), "a", "\xC3\xA4"});
        pollfd entry{listener, POLLIN, 0};
        ASSERT_EQ(::poll(&entry, 1, 10000), 1);
        const int fd = ::accept(listener, nullptr, nullptr);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(receive(fd, c.expected.size()), c.expected);
        sendAll(fd, "OK");
        EXPECT_EQ(waitExit(*later), 0);
        ::close(fd);
    }
    ::close(listener);
    EXPECT_EQ(lines(log), (std::vector<std::string>{"handed", "handed"}));
}

// Clients that send nothing, too much, garbage or half a message neither stop the running copy
// nor get an answer; a real start afterwards is still taken.
TEST(SingleInstance, StrayClientsAreDroppedWithoutAnAnswer) {
    Scratch scratch;
    auto log = scratch.path("log.txt");
    const std::string name = uniqueName("stray");
    auto first = startRunningCopy(name, "1", log);

    const int silent = connectRaw(name);
    ASSERT_GE(silent, 0);
    const struct {
        const char* what;
        std::string bytes;
    } strays[] = {
        {"oversized", std::string("\xFF\xFF\xFF\xFF", 4)},
        {"huge count", std::string("\0\0\0\x04\xFF\xFF\xFF\xFF", 8)},
        {"string past its end", std::string("\0\0\0\x08\0\0\0\x01\0\0\x10\0", 12)},
        {"bytes after the list", std::string("\0\0\0\x06\0\0\0\0xy", 10)},
    };
    for (const auto& stray : strays) {
        SCOPED_TRACE(stray.what);
        const int fd = connectRaw(name);
        ASSERT_GE(fd, 0);
        sendAll(fd, stray.bytes);
        // Closed without an answer.
        EXPECT_EQ(receive(fd, 2), "");
        ::close(fd);
    }
    const int halfway = connectRaw(name);
    ASSERT_GE(halfway, 0);
    sendAll(halfway, kWireMessage.substr(0, 7));
    ::close(halfway);

    EXPECT_EQ(waitExit(*startHelper({name, "1", log.string(), "sentinel"})), 0);
    ASSERT_TRUE(waitUntil([&] { return count(lines(log), "received sentinel") == 1; }));
    EXPECT_EQ(lines(log), (std::vector<std::string>{"handed", "received sentinel", "running"}));
    ::close(silent);
    quitRunningCopy(name, log, *first);
}
