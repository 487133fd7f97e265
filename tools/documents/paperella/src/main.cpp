// Paperella: the designation dialog that the document macros start and wait for.

#include "form_main.h"
#include "paperella_settings.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, paperella::dialogParameters(),
        [](const QStringList& args) { return std::make_unique<paperella::TForm1>(args); });
}
