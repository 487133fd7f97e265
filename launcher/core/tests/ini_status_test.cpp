/*
 * Checks the client ini reader and writer against scratch files, and the status client against a
 * small loopback server that runs on its own thread. A Peer listens on a port chosen by the
 * kernel; its thread reads one line per connection, records it under a mutex and hands it to the
 * lambda given by the test. What the lambda returns decides between a reply, an immediate close
 * and silence. The line is recorded before the answer goes out, so a test that holds its reply can
 * call received() at once.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "launcher/ini_file.h"
#include "launcher/status_client.h"
#include "testing/scratch.h"

using namespace launcher;
using testing_support::Scratch;
using namespace std::chrono_literals;

TEST(ClientIni, DefaultsAndRoundTrip) {
    Scratch scratch;
    // Nothing has written none.ini: a missing file has to give the defaults, not an error.
    ClientSettings missing = ReadClientIni(scratch.path("none.ini"));
    EXPECT_EQ(missing.Port, "5000");
    EXPECT_EQ(missing.Host, "Localhost");
    EXPECT_FALSE(missing.TalkToServer);

    // The shipped text is parsed like any other file, which keeps it in step with the built-in
    // defaults checked above.
    scratch.write("shipped.ini", DefaultClientIniText());
    ClientSettings shipped = ReadClientIni(scratch.path("shipped.ini"));
    EXPECT_EQ(shipped.Port, "5000");
    EXPECT_EQ(shipped.Host, "Localhost");
    EXPECT_FALSE(shipped.TalkToServer);

    // Other sections and keys survive; names in other case are the same keys.
    scratch.write("c.ini",
                  "; note\r\n[other]\r\nx=1\r\n\r\n[SERVER]\r\nport = 7000\r\nExtra=e\r\n");
    ClientSettings read = ReadClientIni(scratch.path("c.ini"));
    EXPECT_EQ(read.Port, "7000");
    read.Host = "";  // cleared host edit: stored as Localhost
    read.TalkToServer = true;
    read.Port = "not a number";  // stored unchecked
    ASSERT_TRUE(WriteClientIni(scratch.path("c.ini"), read));
    // Compared byte for byte: "port = 7000" is replaced where it stands and becomes "Port=", while
    // [SERVER] keeps its spelling. The keys the section lacked are added at its end, after Extra.
    EXPECT_EQ(Scratch::read(scratch.path("c.ini")),
              "; note\r\n[other]\r\nx=1\r\n\r\n[SERVER]\r\nPort=not a number\r\nExtra=e\r\n"
              "Host=Localhost\r\nTalkToServer=1\r\n");
    ClientSettings again = ReadClientIni(scratch.path("c.ini"));
    EXPECT_EQ(again.Host, "Localhost");
    EXPECT_TRUE(again.TalkToServer);

    // The flag is read as a number: 2 counts as on, while the word yes and an empty value count as
    // off.
    struct Case {
        const char* text;
        bool talk;
    } cases[] = {{"0", false}, {"1", true}, {"2", true}, {"yes", false}, {"", false}};
    for (const Case& c : cases) {
        scratch.write("t.ini", std::string("[Server]\r\nTalkToServer=") + c.text + "\r\n");
        EXPECT_EQ(ReadClientIni(scratch.path("t.ini")).TalkToServer, c.talk) << c.text;
    }
}

namespace {

// A toolbar-server peer on 127.0.0.1: accepts one connection at a time, reads one line and
// answers with whatever `answer` returns (nothing when it returns an empty optional: it then
// keeps the connection open without a word).
class Peer {
public:
    explicit Peer(std::function<std::optional<std::string>(const std::string&)> answer)
        : answer_(std::move(answer)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so sin_port is 0 and bind() picks a free port; getsockname() then reads back
        // which one.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        ::listen(fd_, 4);
        // Started in the body, once every member exists: mutex_ and received_ are declared after
        // thread_, so a start in the initialiser list would let run() use them too early. The
        // socket already listens, so clients can connect before the first accept().
        thread_ = std::thread([this] { run(); });
    }
    ~Peer() {
        // The flag comes first, then the shutdown wakes a thread blocked in accept(), and only
        // then can join() return. A connection still being served is finished first, which for a
        // silent one can take up to a second.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string port() const { return std::to_string(port_); }
    // Hands out a copy made under the lock, because run() appends from the other thread.
    std::vector<std::string> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    void run() {
        while (!stop_) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string line;
            char ch;
            // Reads byte by byte to stop exactly at the line feed. A close or an error ends the
            // loop too, and what came so far counts as the line.
            while (::recv(c, &ch, 1, 0) == 1) {
                line += ch;
                if (ch == '\n') break;
            }
            {
                std::lock_guard lock(mutex_);
                received_.push_back(line);
            }
            auto reply = answer_(line);
            // An empty string is still a reply: zero bytes are sent and the connection closes at
            // once. Only an empty optional leads to the silent branch.
            if (reply) {
                ::send(c, reply->data(), reply->size(), MSG_NOSIGNAL);
            } else {
                // A silent server: holds the connection until the client gives up (or a second
                // passes).
                pollfd peer{c, POLLIN, 0};
                ::poll(&peer, 1, 1000);
            }
            ::close(c);
        }
    }
    std::function<std::optional<std::string>(const std::string&)> answer_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> received_;
};

// Binds to port 0, notes the number the kernel chose and closes the socket again, which leaves a
// port without a listener.
int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace

TEST(StatusClient, SendsOneLineAndReadsTheReply) {
    Peer peer([](const std::string&) { return std::string("OK <b>noted</b>\r\nsecond line\r\n"); });
    const std::string line = StatusLine("10.0.0.5", "anna", 4242, " started tool: Slotmark");
    EXPECT_EQ(line, "10.0.0.5;anna;PID4242; started tool: Slotmark");
    StatusReply reply = SendStatus("127.0.0.1", peer.port(), line);
    ASSERT_TRUE(reply.ok) << reply.detail;
    // The reply ends at the first line break: CR LF is cut off and the second line is dropped.
    EXPECT_EQ(reply.text, "OK <b>noted</b>");  // as it came: the form shows it as plain text
    ASSERT_EQ(peer.received().size(), 1u);
    EXPECT_EQ(peer.received()[0], line + "\r\n");
}

TEST(StatusClient, ResolvesLocalhostByName) {
    Peer peer([](const std::string&) { return std::string("hi\n"); });
    StatusReply reply = SendStatus("Localhost", peer.port(), "x");
    ASSERT_TRUE(reply.ok) << reply.detail;
    EXPECT_EQ(reply.text, "hi");
}

TEST(StatusClient, FailuresAreConnectionFailures) {
    struct Case {
        std::string host, port;
    } cases[] = {
        {"127.0.0.1", std::to_string(freePort())},  // nobody listens
        {"127.0.0.1", "50x0"},                      // the port is no number
        {"127.0.0.1", "70000"},
        {"no-such-host.invalid", "5000"},
    };
    // 70000 is above 65535, the highest TCP port, and .invalid is reserved so that it does not
    // resolve. Whatever the cause, the reply carries the same fixed text.
    for (const Case& c : cases) {
        StatusReply reply = SendStatus(c.host, c.port, "x", 2s);
        EXPECT_FALSE(reply.ok) << c.host << ":" << c.port;
        EXPECT_EQ(reply.text, ConnectionFailureMessage);
    }
    // A peer that closes without a word.
    Peer mute([](const std::string&) { return std::string(); });
    // The stream ends before any byte came, which counts as a failure and not as an empty reply.
    EXPECT_FALSE(SendStatus("127.0.0.1", mute.port(), "x").ok);
}

TEST(StatusClient, SilentServerIsBoundedAndAsyncDoesNotBlock) {
    Peer silent([](const std::string&) { return std::nullopt; });
    auto begin = std::chrono::steady_clock::now();
    StatusReply reply = SendStatus("127.0.0.1", silent.port(), "x", 300ms);
    EXPECT_FALSE(reply.ok);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 3s);

    std::mutex m;
    std::condition_variable cv;
    std::optional<StatusReply> result;
    // The callback holds m, cv and result by reference, so it has to run before the test leaves
    // this scope; the wait below sees to that.
    SendStatusAsync(
        "127.0.0.1", silent.port(), "y",
        [&](StatusReply r) {
            std::lock_guard lock(m);
            result = std::move(r);
            cv.notify_one();
        },
        300ms);
    std::unique_lock lock(m);
    EXPECT_FALSE(result.has_value());  // returned before the reply could come
    ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return result.has_value(); }));
    EXPECT_FALSE(result->ok);
}

TEST(StatusClient, ReplyInWindows1252) {
    Peer peer([](const std::string&) {
        // The literal is split because a hex escape takes every hex digit that follows: joined up,
        // \xDF and the e would be read as one escape.
        return std::string(
            "Gr\xFC\xDF"
            "e\r\n");
    });
    StatusReply reply = SendStatus("127.0.0.1", peer.port(), "x");
    ASSERT_TRUE(reply.ok);
    // FC and DF are ü and ß in Windows-1252; the client hands them on as UTF-8, two bytes each.
    EXPECT_EQ(reply.text,
              "Gr\xC3\xBC\xC3\x9F"
              "e");
}
