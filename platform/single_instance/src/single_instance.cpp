#include "platform/single_instance.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringList>
#include <QThread>
#include <QVariant>
#include <QtEndian>

#include "platform/registry.h"

namespace platform {
namespace {

constexpr int kTimeoutMs = 2000;
// A running copy may be busy for a while (a long load) before it reads a hand-over; once
// connected, a second start waits this long rather than become a second running copy.
constexpr int kAcknowledgeTimeoutMs = 60000;
const QByteArray kAcknowledge = "OK";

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

// The abstract namespace has no file permissions: any user could take a name or connect to it.
// Only a peer of the same user is talked to.
bool peerIsSameUser(qintptr descriptor) {
    struct ucred credentials {};
    socklen_t size = sizeof credentials;
    if (descriptor < 0 ||
        ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
}

}  // namespace

SingleInstance::SingleInstance(const QString& programName, int maxNewInstances, QObject* parent)
    : QObject(parent), name_(instanceName(programName)), maxNewInstances_(maxNewInstances) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::start(const QStringList& arguments) {
    if (server_) return true;
    // Hand over to a running copy; else try to become it. Losing the race for the name means
    // another start has just become the running copy: hand over to that one.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (handOver(arguments)) return false;
        auto* server = new QLocalServer(this);
        server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
        if (server->listen(name_)) {
            server_ = server;
            acceptConnections();
            return true;
        }
        delete server;
        QThread::msleep(10 + 10 * attempt);
    }
    // Neither reachable nor free: rather run than refuse to start at all.
    return true;
}

bool SingleInstance::handOver(const QStringList& arguments) {
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kTimeoutMs)) return false;
    if (!peerIsSameUser(socket.socketDescriptor())) return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << (maxNewInstances_ >= 1 ? arguments : QStringList());
    QDataStream(&socket) << quint32(message.size());
    socket.write(message);
    if (!socket.waitForBytesWritten(kTimeoutMs)) return false;
    while (socket.bytesAvailable() < kAcknowledge.size())
        if (!socket.waitForReadyRead(kAcknowledgeTimeoutMs)) return false;
    return socket.read(kAcknowledge.size()) == kAcknowledge;
}

void SingleInstance::acceptConnections() {
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            if (!peerIsSameUser(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->property("done").toBool()) return;
                QDataStream in(socket);
                quint32 size = 0;
                if (socket->bytesAvailable() < qint64(sizeof size)) return;
                socket->peek(reinterpret_cast<char*>(&size), sizeof size);
                size = qFromBigEndian(size);
                if (size > 1 << 20) {  // no command line is that long: a stray client
                    socket->abort();
                    return;
                }
                if (socket->bytesAvailable() < qint64(sizeof size + size)) return;
                in >> size;
                QByteArray message = socket->read(size);
                QStringList arguments;
                QDataStream stream(message);
                stream >> arguments;
                socket->setProperty("done", true);
                socket->write(kAcknowledge);
                socket->flush();
                emit secondStart(arguments);
            });
        }
    });
}

}  // namespace platform
