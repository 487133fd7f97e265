// Archivon_slave: the dialog that the release macro starts to release and unrelease the documents
// open in CATIA.

#include "archivon_form.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, archivon::parameters(),
        [](const QStringList& args) { return std::make_unique<archivon::OptionFormTB>(args); });
}
