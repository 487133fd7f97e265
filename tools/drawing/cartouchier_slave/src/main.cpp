// Cartouchier_slave: the title-block dialog that the title-block macro starts and waits for.

#include "cartouchier_form.h"
#include "title_block.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, cartouchier::parameters(),
        [](const QStringList& args) { return std::make_unique<cartouchier::OptionFormTB>(args); });
}
