// TessaSetup: installs the suite it carries.
#include <QApplication>

#include "myfunctions/key_rule_field.h"
#include "platform/screens.h"
#include "wizard.h"

// Sets Qt's platform and scaling variables before QApplication reads them, then shows the setup
// form centred on the screen and runs the event loop until Setup ends it.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    platform::desktop::keepWindowsOnScreen();
    MyFunctions::InstallOneLineFields();
    QApplication::setApplicationName("TessaSetup");
    tessasetup::TFormMain form(tessasetup::Configuration{}, resources::embeddedResources());
    form.centreOnScreen();
    form.show();
    return app.exec();
}
