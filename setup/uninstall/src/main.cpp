// uninstall: removes the installation described by the uninstall.log beside it.
#include <QApplication>
#include <QScreen>

#include "form1.h"
#include "myfunctions/key_rule_field.h"
#include "myfunctions/process.h"
#include "platform/process.h"
#include "platform/screens.h"

int main(int argc, char** argv) {
    // Both variables must be set before the QApplication is constructed, since Qt reads them while
    // starting up.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    platform::desktop::keepWindowsOnScreen();
    MyFunctions::InstallOneLineFields();
    QApplication::setApplicationName("Unistall");
    uninstaller::TForm1 form(platform::process::ownProgramPath(),
                             [] { MyFunctions::SelfDelete(); });
    if (!form.FormShow()) return 0;
    form.adjustSize();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Subtracting the form's own centre gives its top left corner: on a 1920 by 1040 area at the
    // origin, a 420 by 200 form goes to (959 - 209, 519 - 99) = (750, 420). The size must be final
    // by then.
    form.move(screen.center() - form.rect().center());
    form.show();
    return app.exec();
}
