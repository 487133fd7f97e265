#pragma once
// One running copy per program and user (and settings store, so that a copy working on a test's
// own store never hands over to the user's running copy).
//
// The first copy listens on a local socket in Linux's abstract namespace, named after the program,
// the user id and the store: nothing stays behind when a copy dies, and only one of several
// simultaneous starts can take the name. A later start connects to it and hands over its command
// line (or, with MaxNewInstances 0, only the news that it was started) and then ends.

#include <QObject>
#include <QStringList>

class QSocketNotifier;

namespace platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // maxNewInstances: 0 = a second start ends silently; 1 = it hands its command line to the
    // running copy. Needs a running QCoreApplication for the running copy to receive anything.
    SingleInstance(const QString& programName, int maxNewInstances, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the running copy from now on; false when another copy runs and has
    // been told (the caller then ends). `arguments` are handed over in mode 1.
    bool start(const QStringList& arguments);
    bool isRunningCopy() const { return listener_ >= 0; }
    QString serverName() const { return name_; }

signals:
    // In the running copy: another start happened (its command line in mode 1, else empty).
    void secondStart(const QStringList& arguments);

private:
    bool handOver(const QStringList& arguments);
    bool listen();
    void acceptConnections();

    QString name_;
    int maxNewInstances_;
    int listener_ = -1;  // the listening socket, in the running copy only
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace platform
