// Struktonrun (also shipped as Struktonview): the options dialog and starter of a
// bill-of-materials run.

#include "struktonrun_form.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, struktonrun::parameters(), [](const QStringList& arguments) {
            return std::make_unique<struktonrun::OptionFormTB>(arguments);
        });
}
