// A window of class "TFormToolBar" for tests that need "the launcher is running".

#include <QApplication>
#include <QLabel>

#include "platform/window_class.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel bar("Tessa");
    bar.setWindowTitle("Tessa");
    platform::desktop::setFormClassName(&bar, "TFormToolBar");
    bar.resize(400, 40);
    bar.show();
    return app.exec();
}
