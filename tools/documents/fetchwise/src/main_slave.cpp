// Fetchwise_slave: the older build of the document browser, which hands its macros to the older
// launcher.

#include "fetchwise_form.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, fetchwise::parameters(), [](const QStringList& args) {
            return std::make_unique<fetchwise::OptionFormTB>(fetchwise::Build::Slave, args);
        });
}
