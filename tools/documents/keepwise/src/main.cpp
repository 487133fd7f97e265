// Keepwise_slave: the dialog that the save macro starts before it saves the documents open in
// CATIA, and waits for.

#include "keepwise_form.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, keepwise::parameters(),
        [](const QStringList& args) { return std::make_unique<keepwise::OptionFormTB>(args); });
}
