#pragma once
// The status client of the toolbar server: one line "address;user;PID<id>;status" plus CR LF over
// TCP, one line of reply. Every wait is bounded, and the asynchronous form never blocks its
// caller, so a silent server cannot freeze the bar.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace launcher {

inline constexpr const char* StatusToolbarStarted = "Toolbar started";
inline constexpr const char* StatusToolbarRenewed = "Toolbar renewed";
inline constexpr const char* StartedToolPrefix = " started tool: ";
inline constexpr const char* ConnectionFailureMessage = "Connection failure - please check server!";

// The computer's current local IPv4 address (the first interface that is up and not the
// loopback), else "127.0.0.1".
std::string LocalIPv4Address();

// The status line without its line end. Fields are UTF-8.
std::string StatusLine(const std::string& address, const std::string& user, long processId,
                       const std::string& status);

struct StatusReply {
    bool ok = false;
    std::string text;    // the server's reply line (UTF-8, without its line end) or the failure
    std::string detail;  // why it failed, for logs
};

// Connects to host:port (port given as text, as in the settings edit), sends the line and CR LF,
// reads one reply line. Connecting, sending and reading are each bounded by timeout. A reply that
// is not valid UTF-8 is read as Windows-1252; a reply longer than 4096 bytes is cut there.
StatusReply SendStatus(const std::string& host, const std::string& port, const std::string& line,
                       std::chrono::milliseconds timeout = std::chrono::seconds(3));

// Runs SendStatus on a thread of its own and hands the reply to `done` on that thread. The
// caller moves it to its own thread (the form posts it to the user-interface thread).
void SendStatusAsync(std::string host, std::string port, std::string line,
                     std::function<void(StatusReply)> done,
                     std::chrono::milliseconds timeout = std::chrono::seconds(3));

}  // namespace launcher
