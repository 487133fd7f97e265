// Glyphrelief: the option dialog of the macro that puts a text as solid letters on a part.

#include "glyphrelief_form.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, glyphrelief::parameters(),
        [](const QStringList& args) { return std::make_unique<glyphrelief::OptionFormTB>(args); });
}
