// Swapwell_slave: the dialog that the search-and-rename macro starts to ask which elements it may
// rename, and waits for.

#include "swapwell_form.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, swapwell::parameters(),
        [](const QStringList& args) { return std::make_unique<swapwell::OptionFormTB>(args); });
}
