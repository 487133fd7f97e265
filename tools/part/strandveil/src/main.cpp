// Strandveil: the option dialog of the macro that hides the auxiliary geometry of a part or
// product.

#include "strandveil_form.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, strandveil::parameters(),
        [](const QStringList& args) { return std::make_unique<strandveil::OptionFormTB>(args); });
}
