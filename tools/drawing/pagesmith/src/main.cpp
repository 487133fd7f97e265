// Pagesmith: the option dialog of the macro that turns CATIA drawings into PDF files.

#include "pagesmith_form.h"
#include "pagesmith_options.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, pagesmith::parameters(),
        [](const QStringList& args) { return std::make_unique<pagesmith::OptionFormTB>(args); });
}
