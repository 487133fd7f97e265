// Strukton: the bill of materials of the suite.

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>

#include "bom_ui/form_main.h"
#include "bom_ui/help.h"
#include "colorbutton/colorbutton.h"
#include "myfunctions/key_rule_field.h"
#include "myfunctions/messages.h"
#include "platform/process.h"
#include "platform/screens.h"

namespace {

int signalPipe[2] = {-1, -1};

void onEndSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// A logout (SIGTERM, or SIGHUP from the terminal), Ctrl+C and a plain kill end Strukton as its
// close does, without the save question: its temporary folders do not pile up.
void endOnSignals(strukton::TForm1& form) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &form);
    QObject::connect(notifier, &QSocketNotifier::activated, &form, [&form] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[0], &byte, 1);
        form.endWithoutSaving();
    });
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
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
    QApplication::setApplicationName("Strukton");

    strukton::StartOptions options;
    for (int i = 1; i < argc; ++i)
        options.arguments.emplace_back(argv[i]);
    options.programPath = platform::process::ownProgramPath();

    TColorButton::SetApplicationHelp([](QWidget*, int) {
        std::string error;
        strukton::openHelp(&error);
    });
    strukton::TForm1 form(options);
    MyFunctions::SetMainForm(&form);
    // The program ends when the user closes the main window (or Struktonview ends it), not when
    // the last window Qt counts goes: the matrix window stands in for the hidden main window, and
    // a message closed over it would otherwise end the program with the work unsaved.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&form, &strukton::TForm1::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    endOnSignals(form);
    form.show();
    return app.exec();
}
