/*
 * Sends one status line over TCP and returns the first line of the answer. SendStatus does the
 * whole exchange on the calling thread: check the port, resolve the host, connect, send, read, and
 * turn the reply into UTF-8. Its errors come back as a failed StatusReply with a detail text.
 * SendStatusAsync runs the same exchange on a thread of its own and hands the result to a
 * callback.
 */
#include "launcher/status_client.h"
#include "platform/fd_wait.h"
#include "platform/unique_fd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/codepage.h"

namespace launcher {

using Clock = std::chrono::steady_clock;

// Takes the first IPv4 address of an interface that is up and not loopback, in the order the
// system lists them. The loopback address is the answer when there is none or the list cannot be
// read.
std::string LocalIPv4Address() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return "127.0.0.1";
    std::string found;
    for (ifaddrs* it = list; it && found.empty(); it = it->ifa_next) {
        // An interface without an address has a null ifa_addr, so this test must come before the
        // family is read.
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
        if (!(it->ifa_flags & IFF_UP) || (it->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET_ADDRSTRLEN] = {};
        auto* address = reinterpret_cast<sockaddr_in*>(it->ifa_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) found = text;
    }
    ::freeifaddrs(list);
    return found.empty() ? "127.0.0.1" : found;
}

std::string StatusLine(const std::string& address, const std::string& user, long processId,
                       const std::string& status) {
    return address + ";" + user + ";PID" + std::to_string(processId) + ";" + status;
}

namespace {

StatusReply failure(std::string detail) {
    return {false, ConnectionFailureMessage, std::move(detail)};
}

// A reply without a line end is cut to this length, so a peer that keeps sending cannot hold the
// loop.
constexpr size_t MaxReplyBytes = 4096;

}  // namespace

StatusReply SendStatus(const std::string& host, const std::string& port, const std::string& line,
                       std::chrono::milliseconds timeout) {
    // The port edit holds text: only a whole number from 1 to 65535 is a port.
    long portNumber = 0;
    try {
        size_t used = 0;
        portNumber = std::stol(port, &used);
        // stol stops at the first character that is no digit: "80x" gives 80 with used 2 of 3, and
        // so becomes 0 and fails the range check.
        if (used != port.size()) portNumber = 0;
    } catch (const std::exception&) {
        portNumber = 0;
    }
    if (portNumber < 1 || portNumber > 65535) return failure("port is no number: " + port);

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int rc = ::getaddrinfo(host.c_str(), std::to_string(portNumber).c_str(), &hints, &found);
        rc != 0 || !found)
        return failure("cannot resolve " + host + ": " + ::gai_strerror(rc));
    sockaddr_in address{};
    // The address is copied out because the list is freed before the connect. The AF_INET hint
    // makes the entry a sockaddr_in.
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);

    // One deadline serves connect, send and reply together; a slow connect leaves less time for
    // the rest. Name lookup comes before it.
    const auto deadline = Clock::now() + timeout;
    platform::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0) return failure(std::string("socket: ") + std::strerror(errno));
    if (::connect(socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) return failure(std::string("connect: ") + std::strerror(errno));
        if (!platform::waitForFd(socket.fd(), POLLOUT, deadline))
            return failure("connect: timed out");
        // A socket also turns writable when the connect failed, so only SO_ERROR tells the
        // outcome.
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &soError, &len);
        if (soError != 0) return failure(std::string("connect: ") + std::strerror(soError));
    }

    const std::string message = line + "\r\n";
    size_t sent = 0;
    while (sent < message.size()) {
        if (!platform::waitForFd(socket.fd(), POLLOUT, deadline)) return failure("send: timed out");
        // MSG_NOSIGNAL makes a closed connection an error here instead of a SIGPIPE that would end
        // the process. The call may take only part of the message; sent marks where the next round
        // goes on.
        ssize_t n = ::send(socket.fd(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return failure(std::string("send: ") + std::strerror(errno));
        }
        sent += static_cast<size_t>(n);
    }

    std::string reply;
    for (;;) {
        // A reply that begins with a line end counts as a successful, empty one.
        size_t end = reply.find_first_of("\r\n");
        if (end != std::string::npos) {
            reply.resize(end);
            break;
        }
        if (reply.size() >= MaxReplyBytes) {
            reply.resize(MaxReplyBytes);
            break;
        }
        if (!platform::waitForFd(socket.fd(), POLLIN, deadline)) return failure("reply: timed out");
        char buffer[1024];
        ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return failure(std::string("reply: ") + std::strerror(errno));
        }
        if (n == 0) {
            // The peer closed: a last line without its end counts, nothing at all is a failure.
            if (reply.empty()) return failure("reply: connection closed");
            break;
        }
        reply.append(buffer, static_cast<size_t>(n));
    }
    // Plain ASCII passes the UTF-8 check unchanged; only bytes that are not valid UTF-8 are read
    // as Windows-1252.
    if (!platform::isValidUtf8(reply)) reply = platform::cp1252ToUtf8(reply);
    return {true, reply, {}};
}

void SendStatusAsync(std::string host, std::string port, std::string line,
                     std::function<void(StatusReply)> done, std::chrono::milliseconds timeout) {
    // The thread owns its strings and callback, since the caller may have returned long before the
    // exchange ends. done runs on this thread, not on the caller's.
    std::thread([host = std::move(host), port = std::move(port), line = std::move(line),
                 done = std::move(done), timeout] {
        StatusReply reply = SendStatus(host, port, line, timeout);
        if (done) done(std::move(reply));
    }).detach();
}

}  // namespace launcher
