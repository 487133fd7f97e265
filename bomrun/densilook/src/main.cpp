// Densilook: the material of one part (argument 1), with its mass (2) and wetted surface (3).

#include <QApplication>

#include "densilook_form.h"
#include "myfunctions/key_rule_field.h"
#include "platform/screens.h"
#include "resources/embedded.h"

int main(int argc, char** argv) {
    // Both variables have to be set before the QApplication is made, which reads them as it
    // starts.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    MyFunctions::InstallOneLineFields();
    QApplication::setApplicationName("densilook");
    platform::desktop::keepWindowsOnScreen();
    QStringList arguments = QApplication::arguments();
    // Drops the program name, so the form finds the part file at index 0.
    arguments.removeFirst();
    const resources::Resource* list =
        resources::findResource(resources::embeddedResources(), "MatList");
    // Without the embedded list the table is empty, and a readable key is then reported as
    // unknown.
    densilook::TForm1 form(
        arguments,
        densilook::MaterialTable(list ? std::string_view(reinterpret_cast<const char*>(list->begin),
                                                         list->bytes().size())
                                      : std::string_view()));
    form.show();
    return app.exec();
}
