// Tessa: the launcher bar of the suite.

#include <QApplication>

#include "form_toolbar.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
    // The suite's forms are X11 windows that other programs find by class name.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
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
    bar.startUp();
    return app.exec();
}
