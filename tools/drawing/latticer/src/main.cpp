// Latticer: the option dialog of the macro that draws a labelled grid on a CATIA drawing.

#include "latticer_form.h"
#include "latticer_options.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, latticer::parameters(),
        [](const QStringList& args) { return std::make_unique<latticer::OptionFormTB>(args); });
}
