// Substrofan_slave: the material sync dialog that its macro starts with the parts of a product.

#include "substrofan_form.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, substrofan::parameters(),
        [](const QStringList& args) { return std::make_unique<substrofan::Form1>(args); });
}
