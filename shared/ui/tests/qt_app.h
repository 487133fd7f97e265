#pragma once
// One QApplication for a test program (the tests run under Xvfb on the xcb platform). It is never
// destroyed: at exit Qt's own globals may be gone before a static application would be.

#include <QApplication>

#include "myfunctions/key_rule_field.h"

// Its line edits hold one line, as every program's do.
inline QApplication& testApplication() {
    static int argc = 1;
    static char name[] = "myfunctions_ui_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* made = new QApplication(argc, argv);
        MyFunctions::InstallOneLineFields();
        return made;
    }();
    return *app;
}
