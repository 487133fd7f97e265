// One start of a program guarded by SingleInstance, for the tests.
//   instance_helper NAME MODE LOG [ARGS...]
// The running copy logs "running", then "received <args joined by |>" per later start, and ends
// on a start whose first argument is "quit" (or after 20 s). A later start logs "handed".

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include "platform/single_instance.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return 2;
    QFile log(args[3]);
    auto write = [&](const QString& line) {
        if (log.open(QIODevice::Append)) {
            log.write((line + '\n').toUtf8());
            log.close();
        }
    };
    platform::SingleInstance instance(args[1], args[2].toInt());
    if (!instance.start(args.mid(4))) {
        write("handed");
        return 0;
    }
    write("running");
    QObject::connect(&instance, &platform::SingleInstance::secondStart,
                     [&](const QStringList& received) {
                         write("received " + received.join('|'));
                         if (received.value(0) == "quit") app.quit();
                     });
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    return app.exec();
}
