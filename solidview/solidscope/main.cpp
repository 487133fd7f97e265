// Solidscope: the 3D viewer of one part.
//
//   Solidscope [FILE.vzk3d [PART-NAME [MATERIAL [WEIGHT]]]]

#include <QApplication>
#include <QOpenGLContext>
#include <cstdio>

#include "form_main.h"
#include "gl_view.h"
#include "myfunctions/key_rule_field.h"
#include "myfunctions/messages.h"
#include "platform/process.h"
#include "platform/screens.h"

int main(int argc, char** argv) {
    // The suite's forms are X11 windows that other programs find by class name.
    qputenv("QT_QPA_PLATFORM", "xcb");
    solidscope::useViewSurfaceFormat();
    QApplication app(argc, argv);
    platform::desktop::keepWindowsOnScreen();
    MyFunctions::InstallOneLineFields();
    QApplication::setApplicationName("Solidscope");

    // Without OpenGL there is nothing to show: say so rather than end silently.
    QOpenGLContext probe;
    if (!probe.create() || !probe.isValid()) {
        std::fprintf(stderr, "Solidscope: no OpenGL context could be created on this display\n");
        return 2;
    }

    solidscope::StartOptions options;
    for (int i = 1; i < argc; ++i)
        options.arguments.emplace_back(argv[i]);
    options.programFolder = platform::process::ownProgramFolder();
    solidscope::TForm1 form(options);
    MyFunctions::SetMainForm(&form);
    form.show();
    return app.exec();
}
