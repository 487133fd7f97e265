/*
 * Copies the help PDF built into the program to the data folder and opens that copy with the
 * platform's shell, because an outside viewer cannot read a Qt resource.
 */
#include "bom_ui/help.h"

#include <QFile>

#include "bom/start_up.h"
#include "bom/text_file.h"
#include "platform/shell.h"

namespace strukton {

std::filesystem::path helpFile() {
    return bom::struktonDataFolder() / "OnePager.pdf";
}

bool openHelp(std::string* error) {
    QFile resource(":/strukton/OnePager.pdf");
    if (!resource.open(QIODevice::ReadOnly)) {
        if (error) *error = "The help document is missing from the program.";
        return false;
    }
    const QByteArray bytes = resource.readAll();
    const std::filesystem::path file = helpFile();
    std::error_code ec;
    // The error code is not looked at here; a folder that could not be made shows up as a failed
    // write below.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!bom::writeFileAtomically(file, std::string_view(bytes.constData(), bytes.size()), error))
        return false;
    return platform::shell::open(file.string(), {}, {}, error);
}

}  // namespace strukton
