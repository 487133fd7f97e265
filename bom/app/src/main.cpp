// Strukton: the bill of materials of the suite.

#include <QApplication>

#include "bom_ui/form_main.h"
#include "bom_ui/help.h"
#include "colorbutton/colorbutton.h"
#include "myfunctions/key_rule_field.h"
#include "myfunctions/messages.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    // The suite's forms are X11 windows that other programs find by class name.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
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
    form.show();
    return app.exec();
}
