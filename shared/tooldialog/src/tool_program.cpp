#include "tooldialog/tool_program.h"

#include <QApplication>
#include <QMessageBox>
#include <algorithm>

#include "myfunctions/scramble.h"
#include "platform/process.h"
#include "platform/single_instance.h"

namespace tooldialog {

int runToolProgram(int argc, char** argv, const ToolParameters& parameters,
                   const DialogFactory& create) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The forms are laid out in pixels, as designed: no scaling by the screen's pixel density.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    const QString title = QString::fromStdString(parameters.displayTitle);
    // The application name only: a display name would be added to every window's caption.
    QApplication::setApplicationName(title);

    MyFunctions::SetPlainMessageHandler([title](const std::string& message) {
        QMessageBox::information(nullptr, title, QString::fromStdString(message));
    });

    const QStringList arguments = toolArguments(argc, argv);
    // One copy per tool: a second start ends at once, handing its command line over (mode 1) or
    // not (mode 0); the running copy then comes to the front. Tools without a guard run side by
    // side.
    const std::string guardName = parameters.singleInstanceName.empty()
                                      ? platform::process::ownProgramPath().filename().string()
                                      : parameters.singleInstanceName;
    platform::SingleInstance guard(QString::fromStdString(guardName),
                                   std::max(parameters.maxNewInstances, 0));
    if (parameters.maxNewInstances != kNoSingleInstanceGuard && !guard.start(arguments)) return 0;

    std::unique_ptr<ToolDialog> dialog = create(arguments);
    if (parameters.maxNewInstances == 1) {
        QObject::connect(&guard, &platform::SingleInstance::secondStart, dialog.get(),
                         [&dialog](const QStringList&) { dialog->newInstanceLoad(); });
    }
    dialog->show();
    return app.exec();
}

}  // namespace tooldialog
