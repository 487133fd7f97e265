// Monikeron: the option dialog of the macro that names the instances of a product's parts after
// their part numbers.

#include "monikeron_form.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, monikeron::parameters(),
        [](const QStringList& args) { return std::make_unique<monikeron::OptionFormTB>(args); });
}
