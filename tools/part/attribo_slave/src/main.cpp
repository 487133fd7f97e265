// Attribo_slave: the part-parameter dialog that the part-parameter macro starts and waits for.

#include "attribo_form.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, attribo::parameters(),
        [](const QStringList& args) { return std::make_unique<attribo::OptionFormTB>(args); });
}
