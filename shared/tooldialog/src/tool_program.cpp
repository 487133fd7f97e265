#include "tooldialog/tool_program.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScopeGuard>
#include <algorithm>
#include <future>
#include <thread>

#include "logo.h"
#include "myfunctions/key_rule_field.h"
#include "myfunctions/scramble.h"
#include "platform/process.h"
#include "platform/screens.h"
#include "platform/single_instance.h"

namespace tooldialog {
namespace {

// Fonts are the longest step before a dialog can be laid out: fontconfig reads its configuration
// and caches, and Qt lists every family and looks up the fallbacks of the dialog's font. A thread
// of its own does that beside the start of the application and the building of the dialog:
// fontconfig at once, Qt's font database (safe to use from any thread) once the application
// exists. The dialog finds it ready, or waits for it where it first measures text.
class FontWarmUp {
public:
    FontWarmUp()
        : thread_([this] {
              FcInit();
              fontconfig_.set_value();
              if (!applicationReady_.get()) return;
              QFontMetrics(dialogFont()).height();
          }) {}
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;
    ~FontWarmUp() { finish(); }

    void applicationReady() { tell(true); }
    // Called before the first text is measured: fontconfig loads its configuration once per
    // process, but two threads that ask for it at the same moment would both load it.
    void waitForFontconfig() { fontconfigLoaded_.wait(); }
    // Waits for the thread; called before the application ends.
    void finish() {
        tell(false);
        if (thread_.joinable()) thread_.join();
    }

private:
    void tell(bool ready) {
        if (told_) return;
        told_ = true;
        application_.set_value(ready);
    }

    std::promise<void> fontconfig_;
    std::future<void> fontconfigLoaded_ = fontconfig_.get_future();
    std::promise<bool> application_;
    std::future<bool> applicationReady_ = application_.get_future();
    bool told_ = false;
    std::thread thread_;  // last: it starts once the members above exist
};

}  // namespace

int runToolProgram(int argc, char** argv, const ToolParameters& parameters,
                   const DialogFactory& create) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The forms are laid out in pixels, as designed: no scaling by the screen's pixel density.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    FontWarmUp fonts;
    QApplication app(argc, argv);
    platform::desktop::keepWindowsOnScreen();
    MyFunctions::InstallOneLineFields();
    fonts.applicationReady();
    startReadingLogo();
    const auto warmUpsDone = qScopeGuard([&] {  // before the application
        fonts.finish();
        finishReadingLogo();
    });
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

    fonts.waitForFontconfig();
    std::unique_ptr<ToolDialog> dialog = create(arguments);
    if (parameters.maxNewInstances == 1) {
        QObject::connect(&guard, &platform::SingleInstance::secondStart, dialog.get(),
                         [&dialog](const QStringList&) { dialog->newInstanceLoad(); });
    }
    dialog->show();
    return app.exec();
}

}  // namespace tooldialog
