// Fetchwise: the document browser that the launcher starts; it hands load and insert macros to
// CATIA.

#include "fetchwise_form.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, fetchwise::parameters(), [](const QStringList& args) {
            return std::make_unique<fetchwise::OptionFormTB>(fetchwise::Build::Fetchwise, args);
        });
}
