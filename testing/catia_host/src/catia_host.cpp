// The CATIA stand-in for tests: a program whose path ends in "code/bin/cnext".
//
//   cnext -macro FILE          records the macro (path and content) it is handed, then ends
//   cnext --register           registers itself as the open command of ".CATScript" files
//   cnext [--state FILE] [--class NAME] [--caption TEXT]
//                              the running CATIA: a main window of class NAME (default
//                              "Afx:400000:8:10003:0:0") whose caption holds "CATIA", a document
//                              window of class "CATDlgDocument", every key they get recorded, and
//                              the automation socket answered from the state in FILE (read anew
//                              for every request)
//
// Records go to catia_host.jsonl in the shared temporary folder (see record.h).

#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "catia_host/automation_state.h"
#include "catia_host/record.h"
#include "platform/catia_automation.h"
#include "platform/codepage.h"
#include "platform/socket_path.h"
#include "platform/window_class.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kStart = Clock::now();

double elapsedMs() {
    return std::chrono::duration<double, std::milli>(Clock::now() - kStart).count();
}

std::filesystem::path ownProgram() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

int recordMacro(const std::string& file, int argc, char** argv) {
    std::filesystem::path path = std::filesystem::absolute(file);
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    QJsonArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QJsonObject event{{"event", "macro"},
                      {"path", QString::fromStdString(path.string())},
                      {"exists", bool(in)},
                      {"content", QString::fromStdString(platform::cp1252ToUtf8(bytes))},
                      {"arguments", arguments}};
    return catia_host::appendEvent(event) ? 0 : 1;
}

// Records the keys that reach any of the host's windows, and the main window's activations.
class Recorder : public QObject {
public:
    explicit Recorder(QWidget* main) : main_(main) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Qt hands one key event to several objects (window, widget): record it once.
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
                catia_host::appendEvent(
                    {{"event", "key"},
                     {"type", event->type() == QEvent::KeyPress ? "down" : "up"},
                     {"key", QKeySequence(key->key()).toString()},
                     {"autoRepeat", key->isAutoRepeat()},
                     {"ms", elapsedMs()}});
            }
        } else if (event->type() == QEvent::WindowActivate && watched == main_) {
            catia_host::appendEvent({{"event", "activated"}, {"ms", elapsedMs()}});
        }
        return false;
    }

private:
    QWidget* main_;
};

void serve(QLocalSocket* socket, const QString& stateFile) {
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, stateFile] {
        while (socket->canReadLine()) {
            QJsonObject request = QJsonDocument::fromJson(socket->readLine()).object();
            QJsonObject state;
            if (!stateFile.isEmpty()) {
                QFile file(stateFile);
                if (file.open(QIODevice::ReadOnly))
                    state = QJsonDocument::fromJson(file.readAll()).object();
            }
            QJsonObject reply = catia_host::answer(state, request.value("get").toString());
            socket->write(QJsonDocument(reply).toJson(QJsonDocument::Compact) + "\n");
            socket->flush();
            catia_host::appendEvent({{"event", "automation"}, {"get", request.value("get")}});
        }
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-macro") return i + 1 < argc ? recordMacro(argv[i + 1], argc, argv) : 2;
        if (arg == "--register")
            return catia_host::registerCatScriptAssociation(ownProgram()) ? 0 : 1;
    }

    QApplication app(argc, argv);
    QString stateFile;
    QString className = "Afx:400000:8:10003:0:0";
    QString caption = "CATIA V5 - [Product1]";
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--state")
            stateFile = args[++i];
        else if (args[i] == "--class")
            className = args[++i];
        else if (args[i] == "--caption")
            caption = args[++i];
    }

    QWidget main;
    main.setWindowTitle(caption);
    platform::desktop::setFormClassName(&main, className);
    auto* layout = new QVBoxLayout(&main);
    layout->addWidget(new QLabel("CATIA stand-in"));
    main.resize(640, 480);

    QWidget document;
    document.setWindowTitle("Product1");
    platform::desktop::setFormClassName(&document, "CATDlgDocument");
    document.resize(320, 200);

    Recorder recorder(&main);
    app.installEventFilter(&recorder);

    QLocalServer server;
    // Reached through the folder's descriptor where $TEMP is deep; kept open while it listens.
    const platform::SocketPath socketFile(platform::catia::automationSocketPath());
    const QString socketPath = QString::fromStdString(socketFile.path());
    QLocalServer::removeServer(socketPath);
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server.listen(socketPath)) {
        std::fprintf(stderr, "cnext: cannot listen on %s\n", qPrintable(socketPath));
        return 1;
    }
    QObject::connect(&server, &QLocalServer::newConnection, [&server, stateFile] {
        while (QLocalSocket* socket = server.nextPendingConnection())
            serve(socket, stateFile);
    });

    document.show();
    main.show();
    QTimer::singleShot(100, [&] {
        catia_host::appendEvent({{"event", "ready"},
                                 {"window", static_cast<qint64>(main.winId())},
                                 {"document", static_cast<qint64>(document.winId())},
                                 {"pid", static_cast<qint64>(::getpid())}});
    });
    return app.exec();
}
