// Slotmark: the option dialog of the macro that creates the centre point of an elongated hole.

#include "option_form.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, slotmark::parameters(),
        [](const QStringList& args) { return std::make_unique<slotmark::OptionFormTB>(args); });
}
