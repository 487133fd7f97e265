// Sheetbinder: the option dialog of the macro that relinks the views of the active drawing to
// another part or product.

#include "sheetbinder_form.h"
#include "sheetbinder_options.h"
#include "tooldialog/tool_program.h"

int main(int argc, char** argv) {
    return tooldialog::runToolProgram(
        argc, argv, sheetbinder::parameters(),
        [](const QStringList& args) { return std::make_unique<sheetbinder::OptionFormTB>(args); });
}
