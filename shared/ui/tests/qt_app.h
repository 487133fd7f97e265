#pragma once
// One QApplication for a test program (the tests run under Xvfb on the xcb platform). It is never
// destroyed: at exit Qt's own globals may be gone before a static application would be.

#include <QApplication>

inline QApplication& testApplication() {
    static int argc = 1;
    static char name[] = "myfunctions_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
