// Purgeon: the option dialog of the macro that deletes elements of the chosen kinds from a part.

#include "purgeon_form.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, purgeon::parameters(),
        [](const QStringList& args) { return std::make_unique<purgeon::OptionFormTB>(args); });
}
