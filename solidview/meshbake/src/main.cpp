// Meshbake_slave: the options dialog that the STL export macro starts and waits for.

#include "meshbake_form.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, meshbake::parameters(), [](const QStringList& arguments) {
            return std::make_unique<meshbake::OptionFormTB>(arguments);
        });
}
