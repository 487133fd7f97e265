// Parcelwing_slave: started by its macro with the exchange folder, the zip output folder and the
// zip base name; one copy runs, a second start brings it to the front.

#include <QApplication>

#include "myfunctions/key_rule_field.h"
#include "myfunctions/messages.h"
#include "platform/process.h"
#include "platform/screens.h"
#include "platform/single_instance.h"
#include "tooldialog/tool_dialog.h"
#include "ui/form_main.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The forms are laid out in pixels, as designed: no scaling by the screen's pixel density.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    platform::desktop::keepWindowsOnScreen();
    MyFunctions::InstallOneLineFields();
    QApplication::setApplicationName("Parcelwing");

    platform::SingleInstance guard(
        QString::fromStdString(platform::process::ownProgramPath().filename().string()), 0);
    if (!guard.start({})) return 0;

    exchange_ui::TForm1 form({}, tooldialog::toolArguments(argc, argv));
    QObject::connect(&guard, &platform::SingleInstance::secondStart, &form,
                     [] { MyFunctions::ForceForeground(); });
    form.show();
    return app.exec();
}
