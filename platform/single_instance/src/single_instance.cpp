#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDataStream>
#include <QIODevice>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

#include "platform/fd_wait.h"
#include "platform/registry.h"
#include "platform/unique_fd.h"

// Plain sockets rather than QLocalServer/QLocalSocket: Qt's network module and the libraries
// behind it would otherwise be loaded by every program at its start, for these few bytes.
//
// The bytes on the wire are those QLocalSocket carried in earlier builds, so that copies of an
// older and a newer build still talk: the start sends its message's size (32 bits, big-endian)
// and the message (its command line as QDataStream writes a QStringList); the running copy
// answers "OK" once it has taken the message.

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kTimeout{2000};
// A running copy may be busy for a while (a long load) before it reads a hand-over; once
// connected, a second start waits this long rather than become a second running copy.
constexpr std::chrono::milliseconds kAcknowledgeTimeout{60000};
// A start writes its whole message right after connecting: a connection that has not done so by
// then is a stray client and is dropped.
constexpr int kReceiveDeadlineMs = 10000;
constexpr char kAcknowledge[] = {'O', 'K'};
constexpr qsizetype kSizeFieldBytes = sizeof(quint32);
// No command line is that long: a longer message is a stray client's.
constexpr quint32 kMaxMessageBytes = 1 << 20;

// The guard is per program, user and settings store: copies that work on different stores
// (a test's own store beside the user's) never see each other as the running copy.
QString instanceName(const QString& programName) {
    const std::string store = registry::Registry::defaultFile().string();
    const size_t storeHash = std::hash<std::string>{}(store);
    return QStringLiteral("tessa-%1-%2-%3")
        .arg(::getuid())
        .arg(static_cast<qulonglong>(storeHash), 16, 16, QLatin1Char('0'))
        .arg(programName);
}

// The name in Linux's abstract namespace: a zero byte, then the name without a terminator (the
// address's length ends it), as QLocalServer named it.
struct AbstractAddress {
    sockaddr_un address{};
    socklen_t length = 0;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address); }
};

std::optional<AbstractAddress> abstractAddress(const QString& name) {
    const QByteArray bytes = name.toUtf8();
    AbstractAddress result;
    if (size_t(bytes.size()) + 1 > sizeof result.address.sun_path) return std::nullopt;
    result.address.sun_family = AF_UNIX;
    std::memcpy(result.address.sun_path + 1, bytes.constData(), size_t(bytes.size()));
    result.length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(bytes.size()));
    return result;
}

// The abstract namespace has no file permissions: any user could take a name or connect to it.
// Only a peer of the same user is talked to.
bool peerIsSameUser(int descriptor) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    return credentials.uid == ::getuid();
}

// Moves `size` bytes through a non-blocking socket in as many parts as it takes: `step(done)`
// sends or receives the part after the first `done` bytes, returning what send/recv return.
template <typename Step>
bool transferAll(int descriptor, size_t size, short readiness, Clock::time_point deadline,
                 Step step) {
    size_t done = 0;
    while (done < size) {
        const ssize_t moved = step(done);
        if (moved > 0) {
            done += size_t(moved);
        } else if (moved < 0 && errno == EINTR) {
            continue;
        } else if (moved < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                   platform::waitForFd(descriptor, readiness, deadline)) {
            continue;
        } else {
            return false;  // an error, or the peer closed first
        }
    }
    return true;
}

bool writeAll(int descriptor, const char* data, size_t size, Clock::time_point deadline) {
    return transferAll(descriptor, size, POLLOUT, deadline, [&](size_t done) {
        return ::send(descriptor, data + done, size - done, MSG_NOSIGNAL);
    });
}

bool readExactly(int descriptor, char* data, size_t size, Clock::time_point deadline) {
    return transferAll(descriptor, size, POLLIN, deadline, [&](size_t done) {
        return ::recv(descriptor, data + done, size - done, 0);
    });
}

QByteArray encodeMessage(const QStringList& arguments) {
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out << arguments;
    QByteArray message(kSizeFieldBytes, '\0');
    qToBigEndian(quint32(body.size()), message.data());
    return message + body;
}

// The command line in a message's body; nothing for bytes that are not exactly one string list.
std::optional<QStringList> decodeArguments(const QByteArray& body) {
    // Every string takes at least its 4-byte length: a larger count is garbage, and reading it
    // would reserve room for that many strings first.
    if (body.size() < kSizeFieldBytes ||
        qFromBigEndian<quint32>(body.constData()) > quint32(body.size() / kSizeFieldBytes))
        return std::nullopt;
    QDataStream in(body);
    QStringList arguments;
    in >> arguments;
    if (in.status() != QDataStream::Ok || !in.atEnd()) return std::nullopt;
    return arguments;
}

// One connection to the running copy, until its message is in, it fails or its time is up.
class HandOverConnection : public QObject {
public:
    using Receiver = std::function<void(const QStringList&)>;

    HandOverConnection(int descriptor, Receiver receiver, QObject* parent)
        : QObject(parent),
          socket_(descriptor),
          receiver_(std::move(receiver)),
          notifier_(descriptor, QSocketNotifier::Read) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { readAvailable(); });
        // At the deadline whatever has arrived is read first: a copy that was busy longer than
        // the deadline still takes a message that is waiting.
        QTimer::singleShot(kReceiveDeadlineMs, this, [this] {
            if (readAvailable()) return;
            finish();
        });
    }

private:
    // True when the connection is done with (its message taken, or it failed).
    bool readAvailable() {
        if (done_) return true;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::recv(socket_.fd(), chunk, sizeof chunk, 0);
            if (got > 0) {
                received_.append(chunk, got);
                if (messageComplete()) return true;
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return false;  // the rest comes later
            } else {
                finish();  // closed before its message was complete
                return true;
            }
        }
    }

    // Takes the message once all of it is in; true when the connection is done with.
    bool messageComplete() {
        if (received_.size() < kSizeFieldBytes) return false;
        const quint32 size = qFromBigEndian<quint32>(received_.constData());
        if (size > kMaxMessageBytes) {
            finish();
            return true;
        }
        if (received_.size() < kSizeFieldBytes + qsizetype(size)) return false;
        const std::optional<QStringList> arguments =
            decodeArguments(received_.mid(kSizeFieldBytes, size));
        // Told only once the start knows it was heard: else it might go on to run as well.
        const bool acknowledged =
            arguments && writeAll(socket_.fd(), kAcknowledge, sizeof kAcknowledge, Clock::now());
        const Receiver receiver = receiver_;
        finish();
        if (acknowledged) receiver(*arguments);
        return true;
    }

    void finish() {
        done_ = true;
        notifier_.setEnabled(false);
        deleteLater();
    }

    UniqueFd socket_;
    Receiver receiver_;
    QSocketNotifier notifier_;  // after the descriptor: stops watching it before it is closed
    QByteArray received_;
    bool done_ = false;
};

}  // namespace

SingleInstance::SingleInstance(const QString& programName, int maxNewInstances, QObject* parent)
    : QObject(parent), name_(instanceName(programName)), maxNewInstances_(maxNewInstances) {}

SingleInstance::~SingleInstance() {
    delete notifier_;
    if (listener_ >= 0) ::close(listener_);
}

bool SingleInstance::start(const QStringList& arguments) {
    if (isRunningCopy()) return true;
    // Hand over to a running copy; else try to become it. Losing the race for the name means
    // another start has just become the running copy: hand over to that one.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (handOver(arguments)) return false;
        if (listen()) return true;
        QThread::msleep(10 + 10 * attempt);
    }
    // Neither reachable nor free: rather run than refuse to start at all.
    return true;
}

bool SingleInstance::handOver(const QStringList& arguments) {
    const std::optional<AbstractAddress> address = abstractAddress(name_);
    if (!address) return false;
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0) return false;
    // A running copy with a full backlog makes connect() wait; the send timeout bounds that.
    const timeval connectTimeout{std::chrono::duration_cast<std::chrono::seconds>(kTimeout).count(),
                                 0};
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &connectTimeout, sizeof connectTimeout);
    int connected = 0;
    do {
        connected = ::connect(socket.fd(), address->get(), address->length);
    } while (connected != 0 && errno == EINTR);
    if (connected != 0 || !peerIsSameUser(socket.fd())) return false;
    const int flags = ::fcntl(socket.fd(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.fd(), F_SETFL, flags | O_NONBLOCK) != 0) return false;

    const QByteArray message = encodeMessage(maxNewInstances_ >= 1 ? arguments : QStringList());
    if (!writeAll(socket.fd(), message.constData(), size_t(message.size()),
                  Clock::now() + kTimeout))
        return false;
    char answer[sizeof kAcknowledge];
    return readExactly(socket.fd(), answer, sizeof answer, Clock::now() + kAcknowledgeTimeout) &&
           std::memcmp(answer, kAcknowledge, sizeof answer) == 0;
}

bool SingleInstance::listen() {
    const std::optional<AbstractAddress> address = abstractAddress(name_);
    if (!address) return false;
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd() < 0) return false;
    // Binding elects the running copy: of several simultaneous starts only one takes the name.
    if (::bind(socket.fd(), address->get(), address->length) != 0 ||
        ::listen(socket.fd(), SOMAXCONN) != 0)
        return false;
    listener_ = socket.release();
    notifier_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections() {
    for (;;) {
        const int descriptor = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            // Out of descriptors, say: the waiting starts stay in the backlog. Pause rather than
            // be woken again at once for the same connection.
            notifier_->setEnabled(false);
            QTimer::singleShot(100, this, [this] { notifier_->setEnabled(true); });
            return;
        }
        if (!peerIsSameUser(descriptor)) {
            ::close(descriptor);
            continue;
        }
        new HandOverConnection(
            descriptor, [this](const QStringList& arguments) { emit secondStart(arguments); },
            this);
    }
}

}  // namespace platform
