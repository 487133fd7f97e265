// Tintora: the colour picker that stays beside CATIA while its macro colours bodies, surfaces and
// instances there.

#include "tintora_form.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, tintora::parameters(),
        [](const QStringList& args) { return std::make_unique<tintora::OptionFormTB>(args); });
}
