// A test peer that owns real top-level windows and records what reaches them.
//
//   window_peer LOG CLASS:CAPTION[:hidden][:child=CHILDCLASS]... ...
//
// Each argument after LOG is one window with that class name and caption; each "child=" part
// gives it a button in a native child window of that class name. Every
// line written to LOG is flushed at once:
//   ready                       all shown windows have been exposed
//   close CLASS                 the window's close handler ran (the close is accepted)
//   key CLASS HEX / keyup CLASS HEX     a key press / release with its Qt key code
//   activate CLASS              the window became the active window
//   ontop CLASS 0|1             a stay-on-top change was applied and the window shown again
//   click CHILDCLASS            the child window's button was clicked
// Commands, one per line on standard input: "ontop CLASS 0|1", "hide CLASS", "show CLASS",
// "quit". End of input ends the peer too.

#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWidget>
#include <map>
#include <memory>

#include "platform/desktop.h"
#include "platform/window_class.h"

namespace {

QFile* logFile = nullptr;

void log(const QString& line) {
    logFile->write((line + '\n').toUtf8());
    logFile->flush();
}

class PeerWindow : public QWidget {
public:
    explicit PeerWindow(const QString& className) : className_(className) {
        platform::desktop::setFormClassName(this, className);
    }
    bool exposed = false;
    std::function<void()> onExposed;

protected:
    void closeEvent(QCloseEvent* event) override {
        log("close " + className_);
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override {
        log("key " + className_ + " " + QString::number(event->key(), 16));
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        log("keyup " + className_ + " " + QString::number(event->key(), 16));
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) log("activate " + className_);
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override {
        if (!exposed) {
            exposed = true;
            if (onExposed) onExposed();
        }
    }

private:
    QString className_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: window_peer LOG CLASS:CAPTION[:hidden] ...\n";
        return 2;
    }
    QFile file(args[1]);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return 2;
    logFile = &file;

    std::map<QString, std::unique_ptr<PeerWindow>> windows;
    int waiting = 0;
    auto exposedOne = [&] {
        if (--waiting == 0) log("ready");
    };
    int offset = 0;
    for (int i = 2; i < args.size(); ++i) {
        QStringList parts = args[i].split(':');
        const QString className = parts.value(0);
        auto window = std::make_unique<PeerWindow>(className);
        window->setWindowTitle(parts.value(1));
        window->setGeometry(60 + offset, 60 + offset, 320, 200);
        offset += 90;
        int childTop = 10;
        for (const QString& part : parts.mid(2)) {
            if (!part.startsWith("child=")) continue;
            const QString childClass = part.mid(6);
            auto* button = new QPushButton(childClass, window.get());
            button->setAttribute(Qt::WA_NativeWindow);
            button->setGeometry(10, childTop, 120, 30);
            childTop += 40;
            platform::desktop::setWindowClass(uint32_t(button->winId()),
                                              childClass.toLower().toStdString(),
                                              childClass.toStdString());
            QObject::connect(button, &QPushButton::clicked,
                             [childClass] { log("click " + childClass); });
        }
        if (parts.value(2) != "hidden") {
            ++waiting;
            window->onExposed = exposedOne;
            window->show();
        }
        windows[className] = std::move(window);
    }
    if (waiting == 0) log("ready");

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[512];
        ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, n);
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            QStringList words = QString::fromUtf8(pending.left(end)).split(' ');
            pending.remove(0, end + 1);
            const QString command = words.value(0);
            if (command == "quit") {
                app.quit();
                return;
            }
            auto found = windows.find(words.value(1));
            if (found == windows.end()) continue;
            PeerWindow* w = found->second.get();
            if (command == "ontop") {
                const bool on = words.value(2) == "1";
                w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
                w->show();
                log("ontop " + words.value(1) + " " + words.value(2));
            } else if (command == "hide") {
                w->hide();
            } else if (command == "show") {
                w->show();
            }
        }
    });
    return app.exec();
}
