// Borderfit: the option dialog of the macro that resizes the drawing frame of the active CATIA
// drawing.

#include <QCoreApplication>

#include "borderfit_form.h"
#include "borderfit_options.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, borderfit::parameters(), [](const QStringList& args) {
            // The application's title differs from the form's caption; the caption stays the
            // display title.
            QCoreApplication::setApplicationName(borderfit::kApplicationTitle);
            return std::make_unique<borderfit::OptionFormTB>(args);
        });
}
