// Substro_slave: the material dialog that its macro starts with the bodies of a part.

#include "substro_form.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, substro::parameters(),
        [](const QStringList& args) { return std::make_unique<substro::OptionFormTB>(args); });
}
