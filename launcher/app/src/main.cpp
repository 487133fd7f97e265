// Tessa: the launcher bar of the suite.

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>

#include "form_toolbar.h"
#include "myfunctions/key_rule_field.h"
#include "platform/screens.h"
#include "platform/single_instance.h"

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// The end of the session, Ctrl+C and a plain kill close the bar as its close button does, so
// that the group, the order and the place are stored.
void closeOnTerminationSignals(QWidget* bar) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, bar);
    QObject::connect(notifier, &QSocketNotifier::activated, bar, [bar] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
        bar->close();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // The suite's forms are X11 windows that other programs find by class name.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    platform::desktop::keepWindowsOnScreen();
    MyFunctions::InstallOneLineFields();
    QApplication::setApplicationName("Tessarix");
    // The bar is a tool window; the program ends through the bar's own close.
    QApplication::setQuitOnLastWindowClosed(false);

    // A second start ends at once and silently; the running bar is not disturbed.
    platform::SingleInstance guard("Tessa", 0);
    if (!guard.start(app.arguments())) return 0;

    tessa_app::ToolBarOptions options;
    // Only the first argument is read: "-nointro" (exact case) leaves the start picture out.
    options.intro = app.arguments().value(1) != "-nointro";
    tessa_app::TFormToolBar bar(options);
    QObject::connect(&bar, &tessa_app::TFormToolBar::barClosed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    closeOnTerminationSignals(&bar);
    // The start runs inside the event loop: a message it shows (the scale warning, for one) may
    // still be open when the session ends, and only a running loop can be quit.
    QTimer::singleShot(0, &bar, [&bar] { bar.startUp(); });
    return app.exec();
}
