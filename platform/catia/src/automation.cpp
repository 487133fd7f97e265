/*
 * Talks to a running CATIA over a Unix stream socket, one JSON line out and one JSON line back for
 * a property read. running() connects and checks the peer before an Application exists, so the
 * object starts with a connected descriptor that it alone owns and closes. The named reads build a
 * property path and go through getString or getNumber; these let call() exchange the lines and
 * valueOf() take the value out of the answer, then check its kind. Failures of the exchange
 * surface as AutomationError.
 */
#include "platform/catia_automation.h"
#include "platform/fd_wait.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/socket_path.h"
#include "platform/temp_folder.h"

namespace platform::catia {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

std::filesystem::path automationSocketPath() {
    std::filesystem::path folder = tempFolder();
    // The empty path stands for "no temporary folder"; running() reports it as CATIA not running.
    if (folder.empty()) return {};
    return folder / "CATIA.Application";
}

Application Application::running(std::chrono::milliseconds timeout) {
    const std::filesystem::path path = automationSocketPath();
    if (path.empty()) throw AutomationError("CATIA does not run (no automation socket)");
    const SocketPath socketPath(path);
    sockaddr_un address{};
    if (!socketPath.address(address))
        throw AutomationError("Cannot reach the automation socket " + path.string());

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw AutomationError(std::string("socket: ") + std::strerror(errno));
    // A socket file that is missing and one that nobody listens on both end here, so the system's
    // error is not passed on. Until the Application takes over fd, a throw has to close it first.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        throw AutomationError("CATIA does not run");
    }
    // Talk only to a CATIA of this user: the folder may be one that $TEMP names.
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid()) {
        ::close(fd);
        throw AutomationError("The automation peer belongs to another user");
    }
    return Application(fd, timeout);
}

Application::Application(int socket, std::chrono::milliseconds timeout)
    : socket_(socket), timeout_(timeout) {}

Application::Application(Application&& other) noexcept
    : socket_(other.socket_), timeout_(other.timeout_) {
    // The source gives up the descriptor, so its destructor does not close the one now held here,
    // and a later call on it throws.
    other.socket_ = -1;
}

Application& Application::operator=(Application&& other) noexcept {
    // Without this test a self-assignment would close the socket it is meant to keep.
    if (this != &other) {
        if (socket_ >= 0) ::close(socket_);
        socket_ = other.socket_;
        timeout_ = other.timeout_;
        other.socket_ = -1;
    }
    return *this;
}

Application::~Application() {
    if (socket_ >= 0) ::close(socket_);
}

// One deadline covers sending and receiving together: with a timeout of 3 s, a request that takes
// 1 s to send leaves 2 s for the answer.
std::string Application::call(std::string_view path) {
    if (socket_ < 0) throw AutomationError("Not connected to CATIA");
    QJsonObject request{
        {"get", QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()))}};
    // Compact JSON holds no line breaks and escapes a newline inside a string, so the one added
    // here is the only one and marks the end of the request.
    std::string line = QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString() + "\n";
    const Clock::time_point deadline = Clock::now() + timeout_;

    size_t sent = 0;
    while (sent < line.size()) {
        if (!platform::waitForFd(socket_, POLLOUT, deadline))
            throw AutomationError("CATIA does not answer");
        // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE, which would by
        // default end the program. A send may take only part of the line, hence the running
        // offset.
        ssize_t n = ::send(socket_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw AutomationError("The connection to CATIA was lost");
        sent += static_cast<size_t>(n);
    }
    std::string answer;
    for (;;) {
        size_t end = answer.find('\n');
        if (end != std::string::npos) return answer.substr(0, end);
        // Reached only while no newline has come, so memory stays bounded: at most 1,048,576 bytes
        // plus one more read of 4096.
        if (answer.size() > (1u << 20)) throw AutomationError("CATIA's answer is too long");
        if (!platform::waitForFd(socket_, POLLIN, deadline))
            throw AutomationError("CATIA does not answer");
        char buffer[4096];
        ssize_t n = ::recv(socket_, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means that the peer closed the connection before ending its line; the partial
        // answer is discarded.
        if (n <= 0) throw AutomationError("The connection to CATIA was lost");
        answer.append(buffer, static_cast<size_t>(n));
    }
}

namespace {

// "error" is looked at before "value", so an answer with both counts as refused. A null value
// passes here and fails the kind check of the caller.
QJsonValue valueOf(const std::string& answer, std::string_view path) {
    QJsonParseError parseError{};
    QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(answer), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw AutomationError("CATIA gave an answer that cannot be read");
    QJsonObject object = document.object();
    if (object.contains("error"))
        throw AutomationError(object.value("error").toString().toStdString());
    if (!object.contains("value"))
        throw AutomationError("CATIA gave no value for " + std::string(path));
    return object.value("value");
}

}  // namespace

std::string Application::getString(std::string_view path) {
    QJsonValue value = valueOf(call(path), path);
    if (!value.isString()) throw AutomationError(std::string(path) + " is not a text");
    return value.toString().toStdString();
}

double Application::getNumber(std::string_view path) {
    QJsonValue value = valueOf(call(path), path);
    if (!value.isDouble()) throw AutomationError(std::string(path) + " is not a number");
    return value.toDouble();
}

int Application::documentCount() {
    double count = getNumber("Documents.Count");
    // JSON numbers arrive as doubles: 2 passes, while -1 and 2.5 are refused. The upper bound also
    // keeps the cast to int in range.
    if (count < 0 || count > 1e6 || std::floor(count) != count)
        throw AutomationError("Documents.Count is not a count");
    return static_cast<int>(count);
}

std::string Application::documentName(int index) {
    return getString("Documents.Item(" + std::to_string(index) + ").Name");
}

std::string Application::documentFullName(int index) {
    return getString("Documents.Item(" + std::to_string(index) + ").FullName");
}

std::string Application::activeDocumentName() {
    return getString("ActiveDocument.Name");
}
std::string Application::activeDocumentFullName() {
    return getString("ActiveDocument.FullName");
}

double Application::activeSheetPaperHeight() {
    return getNumber("ActiveDocument.Sheets.ActiveSheet.GetPaperHeight");
}

double Application::activeSheetPaperWidth() {
    return getNumber("ActiveDocument.Sheets.ActiveSheet.GetPaperWidth");
}

}  // namespace platform::catia
