#include <gtest/gtest.h>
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
    return std::string("instance-test-") + what + "-" + std::to_string(getpid());
}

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
    auto first = startHelper({name, "1", log.string()});
    ASSERT_TRUE(waitUntil([&] { return count(lines(log), "running") == 1; }));
    auto second =
        startHelper({name, "1", log.string(), "file with space.txt", "--flag", "\xC3\xA4"});
    EXPECT_EQ(waitExit(*second), 0);
    ASSERT_TRUE(waitUntil([&] { return count(lines(log), "received") == 1; }));
    EXPECT_EQ(lines(log),
              (std::vector<std::string>{"handed", "received file with space.txt|--flag|\xC3\xA4",
                                        "running"}));
    EXPECT_EQ(waitExit(*startHelper({name, "1", log.string(), "quit"})), 0);
    EXPECT_EQ(waitExit(*first), 0);
}

// Mode 0: the later start ends silently; the running copy only learns that it happened.
TEST(SingleInstance, ModeZeroHandsNothingOver) {
    Scratch scratch;
    auto log = scratch.path("log.txt");
    const std::string name = uniqueName("zero");
    auto first = startHelper({name, "0", log.string()});
    ASSERT_TRUE(waitUntil([&] { return count(lines(log), "running") == 1; }));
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
    auto first = startHelper({name, "1", log.string()});
    ASSERT_TRUE(waitUntil([&] { return count(lines(log), "running") == 1; }));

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
    const QByteArray socketName =
        platform::SingleInstance(QString::fromStdString(name), 1).serverName().toUtf8();
    const pid_t intruder = ::fork();
    if (intruder == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, socketName.constData(), size_t(socketName.size()));
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + socketName.size());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) ::_exit(4);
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
    EXPECT_EQ(waitExit(*startHelper({name, "1", log.string(), "quit"})), 0);
    EXPECT_EQ(waitExit(*first), 0);
}
