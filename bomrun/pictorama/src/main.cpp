// Pictorama: shows one part picture of the bill of materials (argument 1).

#include <QApplication>

#include "myfunctions/key_rule_field.h"
#include "pictorama_form.h"
#include "platform/screens.h"
#include "platform/window_class.h"

// Shows the picture named by the first argument: a missing file ends with a message and exit code
// 0, an unreadable one with 1, otherwise the event loop runs.
int main(int argc, char** argv) {
    // Qt reads both variables while QApplication is constructed, so they must be set before it.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    platform::desktop::keepWindowsOnScreen();
    MyFunctions::InstallOneLineFields();
    QApplication::setApplicationName("Pictorama");
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!pictorama::TForm1::pictureFound(arguments.value(0))) {
        pictorama::TForm1::showPictureNotFound();
        return 0;
    }
    pictorama::TForm1 form(arguments);
    if (!form.FormShow()) return 1;
    form.show();
    return app.exec();
}
